#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `make lint`: clang-tidy (the checks in .clang-tidy) over the project's own sources in the
# build's compile_commands.json, and a clang-format check of every .h and .cpp; any finding
# fails. The build tree's generated sources (moc, resources) are left out.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${LINT_JOBS:-$(nproc)}
root=$(pwd)
status=0

echo "clang-format: every tracked .h and .cpp"
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror || status=1

echo "clang-tidy: the sources in $build/compile_commands.json"
run-clang-tidy -quiet -p "$build" -j "$jobs" \
  "^$root/(audio|files|settings|engine|filelist|batch|shell|cli|bench|packaging|tests)/" || status=1

[ $status -eq 0 ] && echo "lint: clean" || echo "lint: findings above"
exit $status
