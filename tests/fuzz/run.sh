#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs each for SECONDS, one after
# the other on one core. Each target grows its own corpus in the build
# folder, starting from the committed seeds; any folder of plain texts
# given after SECONDS is turned into more starting inputs for the entry
# target (each text under the default settings). A finding (a failed
# check, a crash, a sanitizer report, a leak, an input that takes more
# than the time limit) is saved under BUILD/fuzz-findings/TARGET/; keep
# it as a regression in tests/fuzz/regressions/TARGET/ once it is fixed.
#
# Usage: tests/fuzz/run.sh SECONDS [TEXT_FOLDER ...]
# Environment: KOX_FUZZ_BUILD (default build-fuzz in the source folder),
# KOX_FUZZ_TIMEOUT (seconds per input, default 20: the sanitizers and the
# coverage instrumentation make the targets 20 to 50 times slower than a
# release build, and the entry target runs kox twice per input, so 20 s
# here is less than the one second a release build may take on 64 KB),
# KOX_FUZZ_TARGETS (default all three).
# Exit status 1 when any target found something.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TEXT_FOLDER ...]" >&2
  exit 2
fi
seconds=$1
shift
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOX_FUZZ_BUILD:-$source_dir/build-fuzz}
timeout=${KOX_FUZZ_TIMEOUT:-20}
targets=${KOX_FUZZ_TARGETS:-entry char_set startup}
# The largest input the targets are held to: 64 KB within the time limit.
max_len=65536

CXX=clang++ cmake -S "$source_dir" -B "$build" -DKOX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target $(printf 'kox_fuzz_%s ' $targets)

# Plain texts become entry inputs: no environment, no option words, no
# faults (control bytes and the five fields all empty), then the text.
texts="$build/fuzz-texts"
rm -rf "$texts"
mkdir -p "$texts"
for folder in "$@"; do
  for file in "$folder"/*; do
    [ -f "$file" ] || continue
    {
      printf '\0\0\0\0\0\0\0\0\0'
      head -c $((max_len - 9)) "$file"
    } >"$texts/$(basename "$folder")-$(basename "$file")"
  done
done

found=()
summary=()
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus" "$findings"
  starts=("$source_dir/tests/fuzz/seeds/$target")
  [ "$target" = entry ] && starts+=("$texts")
  echo "== $target: $seconds s"
  status=0
  "$build/tests/fuzz/kox_fuzz_$target" -max_total_time="$seconds" -max_len=$max_len \
    -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "${starts[@]}" >"$log" 2>&1 || status=$?
  # The last coverage line, and the executions and slowest input.
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log")
  summary+=("$target: ${runs:-?} executions, ${coverage:-no coverage line}, slowest input ${slowest:-?} s")
  if [ $status -ne 0 ]; then
    found+=("$target")
    grep -E 'ERROR|SUMMARY|kox fuzz check failed|Test unit written' "$log" >&2 || tail -20 "$log" >&2
  fi
done

printf '%s\n' "${summary[@]}"
if [ ${#found[@]} -gt 0 ]; then
  echo "findings in: ${found[*]} (inputs under $build/fuzz-findings/, logs $build/fuzz-*.log)" >&2
  exit 1
fi
