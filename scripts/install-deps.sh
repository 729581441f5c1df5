#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Sonoglyph needs to build, test (an exFAT image over FUSE is the
# tests' case-folding folder), lint and benchmark; with a file argument, the packages listed
# in it instead (one a line, # for comments).
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang clang-tidy clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsndfile1-dev libmp3lame-dev libvorbis-dev libogg-dev libsoxr-dev libsdl2-dev
  libcli11-dev nlohmann-json3-dev
  libtag1-dev libebur128-dev libaubio-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick ffmpeg sox libsox-fmt-mp3 bc
  fonts-liberation2
  help2man python3 desktop-file-utils appstream man-db bash-completion zsh dpkg-dev
  exfat-fuse exfatprogs
)
if [ $# -gt 0 ]; then
  mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$1")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
