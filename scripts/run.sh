#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the window. On a machine with no sound output at all (a server, a container)
# the preview plays into SDL's silent dummy driver instead, so the window still opens.
set -euo pipefail
cd "$(dirname "$0")/.."
runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
if [ -z "${SDL_AUDIODRIVER:-}" ] && [ ! -e /dev/snd ] && [ -z "${PULSE_SERVER:-}" ] \
   && [ ! -S "$runtime/pulse/native" ] && [ ! -S "$runtime/pipewire-0" ]; then
  echo "no sound output found: the preview will be silent" >&2
  export SDL_AUDIODRIVER=dummy
fi
exec ./build/sonoglyph "$@"
