#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same watermark job side by side: sonoglyph-cli, ffmpeg (adelay + amix) and sox,
# on a 3-minute source with the default schedule (first copy at 1 s, then every 3 s),
# and sonoglyph-cli with --jobs 2 against --jobs 1 over 20 files. Prints the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
CLI=${CLI:-build/sonoglyph-cli}
RUNS=${RUNS:-3}
[ -x "$CLI" ] || { echo "compare_cli: $CLI is not built" >&2; exit 1; }
for tool in ffmpeg sox; do
  command -v "$tool" >/dev/null || { echo "compare_cli: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
q() { "$@" >/dev/null 2>&1; }

# Inputs: a 3-minute stereo source (a chord with some noise), a 2-second watermark.
q sox -n -r 44100 -c 2 -b 16 "$work/src.wav" synth 180 sine 220 sine 277 sine 330 pinknoise vol 0.3
q sox -n -r 44100 -c 2 -b 16 "$work/wm.wav" synth 2 sine 1000 vol 0.4
q ffmpeg -y -i "$work/src.wav" -c:a libmp3lame -b:a 128k "$work/src.mp3"
q ffmpeg -y -i "$work/wm.wav" -c:a libmp3lame -b:a 128k "$work/wm.mp3"

# Insertion times of the default schedule over 180 s: 1, 4, ..., 178.
times=$(seq 1 3 179)
copies=$(echo "$times" | wc -l)

# The median wall time of RUNS runs of a command, in seconds.
timeit() {
  local samples=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s.%N)
    q "$@"
    end=$(date +%s.%N)
    samples+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${samples[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'
}

ffmpeg_job() {  # ext codec-args...
  local ext=$1; shift
  local graph="[1:a]asplit=$copies" labels="" mix="[0:a]" i=0
  for t in $times; do labels+="[w$i]"; i=$((i + 1)); done
  graph+="$labels"
  i=0
  for t in $times; do
    graph+=";[w$i]adelay=delays=$((t * 1000)):all=1[d$i]"
    mix+="[d$i]"; i=$((i + 1))
  done
  graph+=";${mix}amix=inputs=$((copies + 1)):duration=longest:normalize=0"
  ffmpeg -y -i "$work/src.$ext" -i "$work/wm.$ext" -filter_complex "$graph" "$@" "$work/ffmpeg_out.$ext"
}

sox_job() {  # ext output-args...
  local ext=$1; shift
  sox -m -v 1 "$work/src.$ext" -v 1 "|sox $work/wm.$ext -p pad 0 1 repeat $((copies - 1)) pad 1 0" "$@" \
    "$work/sox_out.$ext"
}

cli_job() {  # ext [cli args...]
  local ext=$1; shift
  "$CLI" -q -w "$work/wm.$ext" -o "$work/cli" -j 1 "$@" "$work/src.$ext"
}

mkdir -p "$work/cli"
# Other work on the machine skews every row, the parallel one most: say how busy it was.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-22s %12s %10s %10s %14s %12s\n' "job" "sonoglyph" "ffmpeg" "sox" "ffmpeg/ours" "sox/ours"
row() {  # label cli-time ffmpeg-time sox-time
  printf '%-22s %10s s %8s s %8s s %13.2fx %11.2fx\n' "$1" "$2" "$3" "$4" \
    "$(echo "$3 / $2" | bc -l)" "$(echo "$4 / $2" | bc -l)"
}
row "WAV -> WAV" "$(timeit cli_job wav -f wav)" "$(timeit ffmpeg_job wav -c:a pcm_s16le)" "$(timeit sox_job wav -b 16)"
row "MP3 -> MP3 128 kbps" "$(timeit cli_job mp3 -f mp3 --mp3-bitrate 128)" \
  "$(timeit ffmpeg_job mp3 -c:a libmp3lame -b:a 128k)" "$(timeit sox_job mp3 -C 128)"

# Parallel batch: 20 three-minute MP3 sources to MP3.
mkdir -p "$work/batch" "$work/out1" "$work/out2"
for i in $(seq -w 1 20); do ln -s "$work/src.mp3" "$work/batch/song$i.mp3"; done
batch() { "$CLI" -q -w "$work/wm.mp3" -f mp3 -o "$work/out$1" -j "$1" "$work"/batch/*.mp3; }
one=$(RUNS=1 timeit batch 1)
two=$(RUNS=1 timeit batch 2)
printf '%-22s --jobs 1 %s s, --jobs 2 %s s: %.2fx faster (load average now %s)\n' "20 files MP3 -> MP3" \
  "$one" "$two" "$(echo "$one / $two" | bc -l)" "$(cut -d' ' -f1 /proc/loadavg)"
