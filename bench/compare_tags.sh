#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Our outputs' tags as ffprobe reads them: an MP3 with tags and a cover, made by ffmpeg,
# rendered by sonoglyph-cli to MP3, Ogg, WAV and AIFF; each output must show the same
# title, artist, album and date, and the cover as an attached picture. Skipped, with a
# message, without ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
CLI=${CLI:-build/sonoglyph-cli}
[ -x "$CLI" ] || { echo "compare_tags: $CLI is not built" >&2; exit 1; }
for tool in ffmpeg ffprobe; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare_tags: $tool is not installed (Debian package ffmpeg, see scripts/install-deps.sh): check skipped"
    exit 0
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
q() { "$@" >/dev/null 2>&1; }

q ffmpeg -y -f lavfi -i "sine=frequency=220:duration=6" -ac 2 "$work/song.wav"
q ffmpeg -y -f lavfi -i "sine=frequency=1000:duration=1" -ac 2 "$work/wm.wav"
q ffmpeg -y -f lavfi -i "color=c=teal:s=300x300" -frames:v 1 "$work/cover.png"
q ffmpeg -y -i "$work/song.wav" -i "$work/cover.png" -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v copy \
  -id3v2_version 3 -metadata title="Night Drive" -metadata artist="The Testers" -metadata album="Proofs" \
  -metadata date=2026 -metadata:s:v title="Album cover" -metadata:s:v comment="Cover (front)" "$work/song.mp3"

# "key=value" lines of every format and stream tag, keys in lower case.
tags_of() {
  ffprobe -v error -show_entries format_tags:stream_tags -of default=noprint_wrappers=1 "$1" |
    sed -n 's/^TAG:\([^=]*\)=/\1=/p' | awk -F= '{ printf "%s=", tolower($1); sub(/^[^=]*=/, ""); print }'
}
has_picture() {
  ffprobe -v error -show_entries stream_disposition=attached_pic -of default=noprint_wrappers=1 "$1" |
    grep -q '^DISPOSITION:attached_pic=1$'
}

failed=0
printf '%-6s %-8s %s\n' format tags picture
for format in mp3 ogg wav aiff; do
  "$CLI" -q -w "$work/wm.wav" -f "$format" -o "$work/out" "$work/song.mp3"
  out="$work/out/song_WATERMARKED.$format"
  found=$(tags_of "$out")
  missing=""
  for want in "title=Night Drive" "artist=The Testers" "album=Proofs" "date=2026"; do
    grep -qxF "$want" <<<"$found" || missing+=" ${want%%=*}"
  done
  picture=yes
  has_picture "$out" || { picture=no; missing+=" picture"; }
  if [ -n "$missing" ]; then
    printf '%-6s %-8s %s\n' "$format" "missing:$missing" "$picture"
    failed=1
  else
    printf '%-6s %-8s %s\n' "$format" ok "$picture"
  fi
done
[ "$failed" = 0 ] || { echo "compare_tags: ffprobe does not read back every tag" >&2; exit 1; }
