#!/usr/bin/env bash
# Runs every benchmark program built from bench/, then the check of the same files on any
# number of threads (scripts/threads.sh).
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
echo "== threads"
bash "$(dirname "$0")/threads.sh" "$build"
