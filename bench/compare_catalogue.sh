#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A catalogue from a manifest: 10,000 one-second sources rendered at --jobs 1 and 2.
# Prints files per second, the per-file overhead (a file's time beyond rendering its
# second of audio, which one 600-second source measures) and what a million tracks
# would take per core. CATALOGUE_FILES changes the count.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${SONOGLYPH_CLI:-$PWD/build/sonoglyph-cli}
count=${CATALOGUE_FILES:-10000}
work=$(mktemp -d /tmp/sonoglyph-catalogue.XXXXXX)
trap 'rm -rf "$work"' EXIT
settings=(-w "$work/wm.wav" --at 0 --every 1 --quiet)

sox -n -r 44100 -c 2 "$work/wm.wav" synth 0.5 sine 1000 vol 0.3
sox -n -r 44100 -c 2 "$work/one.wav" synth 1 sine 440 vol 0.5
sox -n -r 44100 -c 2 "$work/long.wav" synth 600 sine 440 vol 0.5
mkdir "$work/in"
seq -f "$work/in/s%05g.wav" "$count" >"$work/list"
# shellcheck disable=SC2016 # the inner shell expands them
xargs -a "$work/list" -n 500 sh -c 'tee "$@" <"$0" >/dev/null' "$work/one.wav"

now() { date +%s.%N; }
seconds() { # the wall time of the command, in seconds
  local start
  start=$(now)
  "$@"
  echo "$(now) - $start" | bc -l
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
long=$(seconds "$cli" "${settings[@]}" -j 1 -o "$work/out-long" "$work/long.wav")
per_audio_second=$(echo "$long / 600" | bc -l)
printf 'one 600 s source: %.2f s, %.2f ms per second of audio\n' "$long" "$(echo "$per_audio_second * 1000" | bc -l)"
for jobs in 1 2; do
  rm -rf "$work/out"
  t=$(seconds "$cli" "${settings[@]}" -j "$jobs" --manifest "$work/list" -o "$work/out")
  rate=$(echo "$count / $t" | bc -l)
  printf -- '--jobs %d: %d files in %.1f s, %.1f files/s\n' "$jobs" "$count" "$t" "$rate"
  if [ "$jobs" -eq 1 ]; then
    per_file=$(echo "$t / $count" | bc -l)
    overhead=$(echo "($per_file - $per_audio_second) * 1000" | bc -l)
    printf 'per file: %.2f ms, of which %.2f ms overhead beyond its second of audio\n' \
      "$(echo "$per_file * 1000" | bc -l)" "$overhead"
    for track in 1 240; do
      hours=$(echo "1000000 * ($per_file - $per_audio_second + $track * $per_audio_second) / 3600" | bc -l)
      printf 'a million %d-second tracks: %.1f core-hours\n' "$track" "$hours"
    done
  fi
done
