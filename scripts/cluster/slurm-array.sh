#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One shard of a catalogue per task of a Slurm job array; a re-run renders only what is missing.
#   sbatch --array=1-16 scripts/cluster/slurm-array.sh LIST REPORTS -w WATERMARK [sonoglyph-cli options]
# LIST: the sources, one absolute path a line; REPORTS: a folder for one report per shard.
#SBATCH --job-name=sonoglyph
#SBATCH --cpus-per-task=2
#SBATCH --output=sonoglyph-%A_%a.log
set -euo pipefail
list=$1 reports=$2
shift 2
mkdir -p "$reports"
exec "${SONOGLYPH_CLI:-sonoglyph-cli}" --manifest "$list" --shard auto --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --skip-existing --report "$reports/shard-$SLURM_ARRAY_TASK_ID.jsonl" --quiet "$@"
