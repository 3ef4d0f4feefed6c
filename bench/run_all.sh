#!/usr/bin/env bash
# Runs every benchmark against the given build directory and prints figures.
# Benchmarks never fail on speed; they report so changes can be compared.
#   bench/run_all.sh BUILD_DIR [FILTER]
set -euo pipefail
build=${1:?usage: bench/run_all.sh BUILD_DIR [FILTER]}
filter=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

while IFS= read -r exe; do
  name=$(basename "$exe")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  echo "=== $name"
  "$exe" --benchmark_counters_tabular=true
done < <(find "$build/bench" -type f -name '*_bench' -executable | sort)

for script in "$here"/scripts/*.sh; do
  [[ -e "$script" ]] || continue
  name=$(basename "$script" .sh)
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  echo "=== $name"
  "$script" "$build"
done
