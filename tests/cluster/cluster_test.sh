#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue on a real cluster: 200 sources from a manifest rendered as a 4-task Slurm
# job array on a single-node cluster of this machine, then over 3 local GNU parallel slots;
# then a run killed with SIGKILL half-way and resumed. Each must end with exactly the
# outputs of one single-machine run, and the merged reports list every source once.
# Needs root (the Slurm daemons); every wait has a time limit; the daemons stop on exit.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
cli=${SONOGLYPH_CLI:-$root/build/sonoglyph-cli}
work=$(mktemp -d /tmp/sonoglyph-cluster.XXXXXX)
export SLURM_LOCAL_DIR=$work/slurm SONOGLYPH_CLI=$cli

cleanup() {
  scripts/slurm-local.sh stop || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "cluster test: FAIL: $*" >&2
  exit 1
}
step() { echo "cluster test: $*"; }

[ -x "$cli" ] || fail "no $cli: build first (make build)"
scripts/install-deps.sh scripts/cluster/packages.txt

step "making 200 sources"
mkdir -p "$work/in"
sox -n -r 44100 -c 1 "$work/wm.wav" synth 0.2 sine 1000
for i in $(seq -w 1 200); do
  timeout 30 sox -n -r 22050 -c 1 "$work/in/t$i.wav" synth "0.$((10#$i % 7 + 3))" sine "$((200 + 10#$i))"
done
find "$work/in" -name '*.wav' | sort >"$work/list"
settings=(-w "$work/wm.wav" --every 1)

step "one single-machine run"
timeout 600 "$cli" "${settings[@]}" --manifest "$work/list" -o "$work/ref" --quiet --report "$work/ref.jsonl" ||
  fail "the single-machine run failed"

# Outputs of `name` in `out` are byte-identical to the single-machine run, and the merged
# reports of `reports` name every source once, each rendered once.
check_run() {
  local name=$1 out=$2 reports=$3
  diff -r "$work/ref" "$out" >"$work/diff" || fail "$name: outputs differ from the single-machine run: $(head -5 "$work/diff")"
  cat "$reports"/*.jsonl | jq -r 'select(.source) | .source' | sort >"$work/listed"
  diff "$work/list" "$work/listed" >/dev/null || fail "$name: the merged reports do not list every source exactly once"
  cat "$reports"/*.jsonl | jq -r 'select(.status == "rendered") | .source' | sort >"$work/rendered"
  diff "$work/list" "$work/rendered" >/dev/null || fail "$name: not every source was rendered exactly once"
  step "$name: 200 sources rendered once, outputs identical, reports complete"
}

step "starting the local Slurm cluster"
timeout 180 scripts/slurm-local.sh start || fail "the local Slurm cluster did not start (see the logs above)"
export SLURM_CONF=$SLURM_LOCAL_DIR/slurm.conf
job=$(timeout 60 sbatch --parsable --array=1-4 --chdir="$work" --output="$work/slurm-%A_%a.log" \
  scripts/cluster/slurm-array.sh "$work/list" "$work/reports-slurm" "${settings[@]}" -o "$work/out-slurm") ||
  fail "sbatch refused the job array"
step "job array $job submitted"
deadline=$((SECONDS + 600))
while [ -n "$(timeout 30 squeue -h -j "$job" 2>/dev/null)" ]; do
  [ $SECONDS -lt $deadline ] || fail "job array $job still queued or running after 600 s"
  sleep 1
done
for task in 1 2 3 4; do
  tail -n 1 "$work/reports-slurm/shard-$task.jsonl" 2>/dev/null | jq -e .summary >/dev/null ||
    fail "task $task did not finish its report: $(cat "$work"/slurm-"${job}"_"$task".log 2>/dev/null)"
done
check_run "Slurm job array" "$work/out-slurm" "$work/reports-slurm"
scripts/slurm-local.sh stop

step "GNU parallel over 3 local slots"
echo "3/:" >"$work/hosts"
timeout 600 scripts/cluster/parallel-shards.sh "$work/hosts" 6 "$work/list" "$work/reports-parallel" \
  "${settings[@]}" -o "$work/out-parallel" || fail "GNU parallel run failed"
check_run "GNU parallel" "$work/out-parallel" "$work/reports-parallel"

step "a run killed half-way, then resumed"
# Longer sources encoded to MP3, so that each file takes long enough for the kill to land
# between two of them, whatever the machine's speed.
mkdir -p "$work/long"
for i in $(seq -w 1 24); do
  timeout 30 sox -n -r 22050 -c 1 "$work/long/l$i.wav" synth 20 sine "$((300 + 10#$i))"
done
find "$work/long" -name '*.wav' | sort >"$work/long-list"
expected=24
resume=(-w "$work/wm.wav" --every 1 -f mp3 --manifest "$work/long-list" --jobs 1 --quiet)
timeout 600 "$cli" "${resume[@]}" -o "$work/want-resume" || fail "the uninterrupted run failed"
"$cli" "${resume[@]}" -o "$work/out-resume" --report "$work/killed.jsonl" &
pid=$!
deadline=$((SECONDS + 300))
until [ "$(find "$work/out-resume" -name '*_WATERMARKED.mp3' 2>/dev/null | wc -l)" -ge $((expected / 2)) ]; do
  kill -0 "$pid" 2>/dev/null || fail "the run ended before it could be killed half-way"
  [ $SECONDS -lt $deadline ] || fail "the run made no progress in 300 s"
  sleep 0.02
done
kill -KILL "$pid" 2>/dev/null || fail "the run ended before it could be killed half-way"
wait "$pid" 2>/dev/null || true
done_before=$(find "$work/out-resume" -name '*_WATERMARKED.mp3' | wc -l)
[ "$done_before" -lt "$expected" ] || fail "the run had finished before the kill"
timeout 600 "$cli" "${resume[@]}" -o "$work/out-resume" --skip-existing --report "$work/resumed.jsonl" ||
  fail "the resumed run failed"
diff -r "$work/want-resume" "$work/out-resume" >"$work/diff" ||
  fail "the resumed run differs from an uninterrupted one (a killed run must leave nothing half-written): $(head -5 "$work/diff")"
rendered=$(jq -r 'select(.status == "rendered") | .source' "$work/resumed.jsonl" | wc -l)
skipped=$(jq -r 'select(.reason == "output exists") | .source' "$work/resumed.jsonl" | wc -l)
if [ "$((rendered + skipped))" -ne "$expected" ] || [ "$skipped" -ne "$done_before" ]; then
  fail "the resumed report lists $rendered rendered and $skipped existing, not $((expected - done_before)) and $done_before"
fi
step "resume: $done_before kept, $rendered rendered, identical to an uninterrupted run"
step "PASS"
