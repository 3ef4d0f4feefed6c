#!/usr/bin/env bash
# Runs every libFuzzer binary of a build folder for SECONDS each, one after the
# other, and prints executions and coverage per target.
#   fuzz/run_all.sh BUILD_DIR SECONDS
# Seeds come from fuzz/corpus/<name>/ (read only); what libFuzzer learns goes to
# BUILD_DIR/fuzz-corpus/<name>/, a crashing input to BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:?usage: fuzz/run_all.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run_all.sh BUILD_DIR SECONDS}

mapfile -t fuzzers < <(find "$build_dir/fuzz" -type f -name '*_fuzzer' -perm -u+x | sort)
if [[ ${#fuzzers[@]} -eq 0 ]]; then
  echo "fuzz: no *_fuzzer binaries under $build_dir/fuzz (build the \"fuzz\" preset's fuzzers target)" >&2
  exit 1
fi

failed=()
summary=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzzer)
  seeds="fuzz/corpus/$name"
  if [[ ! -d "$seeds" ]]; then
    echo "fuzz: $name has no seed corpus at $seeds" >&2
    exit 1
  fi
  corpus="$build_dir/fuzz-corpus/$name"
  artifacts="$build_dir/fuzz-artifacts/$name"
  log="$build_dir/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "fuzz: $name for ${seconds}s (log $log)"
  status=0
  "$fuzzer" "$corpus" "$seeds" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  corp=$(grep -o 'corp: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  summary+=("$(printf '%-10s %12s execs %8s/s  cov %6s  features %7s  corpus %6s' \
    "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}")")
  if [[ $status -ne 0 ]]; then
    failed+=("$name")
    echo "fuzz: $name FAILED (exit $status); input kept in $artifacts, last lines of $log:" >&2
    tail -n 30 "$log" >&2
  fi
done

echo
echo "target        executions      rate  coverage (edges, features, corpus)"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
