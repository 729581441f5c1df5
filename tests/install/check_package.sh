#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from a finished build into a throw-away folder and checks it: its
# control fields, the library dependencies dpkg-shlibdeps computed, its contents.
# usage: check_package.sh BUILD_DIR VERSION WITH_WINDOW(0|1)
set -euo pipefail
build=$1 version=$2 window=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
debs=("$out"/*.deb)
[ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
field() { dpkg-deb --field "$deb" "$1"; }

[ "$(basename "$deb")" = "sonoglyph_${version}_$(dpkg --print-architecture).deb" ] \
  || fail "$(basename "$deb") is not sonoglyph_${version}_<arch>.deb"
[ "$(field Package) $(field Version)" = "sonoglyph $version" ] || fail "control names $(field Package) $(field Version)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or no description"

# Every library the programs link, as a versioned Debian package.
depends=$(field Depends | tr ',' '\n' | awk '{ print $1 }')
libraries=(libc6 libstdc++6 libsndfile1 libmp3lame0 libsoxr0 libvorbisenc2 libsdl2-2.0-0)
[ "$window" = 1 ] && libraries+=(libqt6widgets6)
for package in "${libraries[@]}"; do
  grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done

# The package holds exactly what cmake --install puts under /usr.
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
installed=$(root=$(mktemp -d -p "$out") && DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null \
            && cd "$root" && find . -type f | sort)
diff -u <(echo "$installed") <(echo "$contents") || fail "the package's files differ from the installed tree"
echo "package OK: $(basename "$deb")"
