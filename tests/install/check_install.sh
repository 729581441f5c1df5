#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a throw-away DESTDIR with prefix /usr and checks the tree:
# exactly the expected files, each valid for the tool that reads it.
# usage: check_install.sh BUILD_DIR VERSION WITH_WINDOW(0|1)
set -euo pipefail
build=$1 version=$2 window=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr

expected=(
  ./usr/bin/sonoglyph-cli
  ./usr/share/bash-completion/completions/sonoglyph-cli
  ./usr/share/doc/sonoglyph/copyright
  ./usr/share/man/man1/sonoglyph-cli.1.gz
  ./usr/share/zsh/vendor-completions/_sonoglyph-cli
)
if [ "$window" = 1 ]; then
  expected+=(
    ./usr/bin/sonoglyph
    ./usr/share/applications/sonoglyph.desktop
    ./usr/share/icons/hicolor/16x16/apps/sonoglyph.png
    ./usr/share/icons/hicolor/32x32/apps/sonoglyph.png
    ./usr/share/icons/hicolor/64x64/apps/sonoglyph.png
    ./usr/share/icons/hicolor/scalable/apps/sonoglyph.svg
    ./usr/share/metainfo/example.sonoglyph.Sonoglyph.metainfo.xml
  )
fi
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f | sort) \
  || fail "the installed tree differs from the expected one (- expected, + installed)"

cli=$usr/bin/sonoglyph-cli
[ -x "$cli" ] || fail "sonoglyph-cli is not executable"
[ "$("$cli" --version)" = "sonoglyph-cli $version" ] || fail "sonoglyph-cli --version does not say $version"

# The man page renders, is of this version and names every option --help names.
page=$(LC_ALL=C MANWIDTH=200 man -l "$usr/share/man/man1/sonoglyph-cli.1.gz" 2>&1) || fail "man -l: $page"
grep -qF "sonoglyph-cli $version" <<<"$page" || fail "the man page is not of version $version"
for option in $("$cli" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u); do
  grep -qF -- "$option" <<<"$page" || fail "the man page lacks $option"
done

# Completions: bash completes an option and a value; zsh's file is valid zsh.
complete_bash() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
           COMP_WORDS=(sonoglyph-cli "$@"); COMP_CWORD=$#; COMP_LINE="${COMP_WORDS[*]}"
           COMP_POINT=${#COMP_LINE}; _sonoglyph_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$usr/share/bash-completion/completions/sonoglyph-cli" "$@"
}
[ "$(complete_bash --waterm | xargs)" = "--watermark --watermark-gain" ] || fail "bash does not complete --waterm to its two options"
[ "$(complete_bash --format '' | xargs)" = "wav mp3 ogg aiff" ] || fail "bash does not offer the formats after --format"
[ -z "$(complete_bash --volume '')" ] || fail "bash offers words for the number after --volume"
zsh -n "$usr/share/zsh/vendor-completions/_sonoglyph-cli" || fail "the zsh completion does not parse"

if [ "$window" = 1 ]; then
  desktop-file-validate "$usr/share/applications/sonoglyph.desktop" || fail "desktop-file-validate"
  grep -qx 'Exec=sonoglyph %F' "$usr/share/applications/sonoglyph.desktop" || fail "the menu entry's Exec line"
  metainfo=$usr/share/metainfo/example.sonoglyph.Sonoglyph.metainfo.xml
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate: $(appstreamcli validate --no-net "$metainfo")"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
  for size in 16 32 64; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/sonoglyph.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
  done
fi
echo "installed tree OK"
