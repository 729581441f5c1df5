#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A catalogue in SHARDS shards over the ssh hosts of HOSTS with GNU parallel (a line "4/host"
# gives host 4 slots, ":" is this machine); a re-run renders only what is missing.
#   scripts/cluster/parallel-shards.sh HOSTS SHARDS LIST REPORTS -w WATERMARK [sonoglyph-cli options]
# Every host must see LIST, the sources and REPORTS under the same paths (a shared file system).
set -euo pipefail
hosts=$1 shards=$2 list=$3 reports=$4
shift 4
mkdir -p "$reports"
seq "$shards" | parallel --sshloginfile "$hosts" --workdir "$PWD" --quote \
  "${SONOGLYPH_CLI:-sonoglyph-cli}" --manifest "$list" --shard "{}/$shards" --jobs 1 \
  --skip-existing --report "$reports/shard-{}.jsonl" --quiet "$@"
