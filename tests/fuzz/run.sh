#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, one
# after another, from seeds the project's writers make plus the kept
# regression inputs, and prints each target's executions, their rate per
# second of the clock and per second of processor time (the figure that
# holds on a busy machine), and the coverage reached. An input that breaks a
# parser is left in BUILD/fuzz-crashes/<target>/: keep it as
# tests/fuzz/regressions/<target>/<name>.
# Usage: run.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail
build=$(cd "$1" && pwd) # absolute: each target works in a folder of its own
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
corpus="$build/fuzz-corpus"
rm -rf "$corpus"
"$build/run/fuzz_seeds" "$corpus" || { echo "fuzz: the seeds could not be written"; exit 1; }
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(catalogue wfdb_header record_files event_file records_index archive_import hxu_card zuz_image datacell_blocks)
status=0
summary=$(printf '%-16s %11s %8s %9s %9s  %s' target executions "exec/s" "cpu s" "exec/cpu-s" "coverage (edges, features, corpus)")$'\n'
printf '%s' "$summary"
TIMEFORMAT='%U %S'
# A smaller quarantine and no fill of fresh allocations: the parsers allocate
# many small strings per input, and with the defaults the run spends most of
# its time faulting in new pages (use after free is still found within 16 MB).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}"
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target" "$build/fuzz-crashes/$target"
  if [ -d "$here/regressions/$target" ]; then cp "$here/regressions/$target"/* "$corpus/$target/" 2>/dev/null; fi
  log="$build/fuzz-$target.log"
  # Inputs as large as the largest seed; a run that breaks stops at once.
  max=$(find "$corpus/$target" -type f -printf '%s\n' | sort -n | tail -1)
  max=$(( ${max:-4096} > 4096 ? ${max:-4096} : 4096 ))
  # A catalogue is lines that each parse alone: 8 KiB holds every kind of line,
  # and whole 30 KiB files only slow each run down.
  [ "$target" != catalogue ] || max=8192
  cpu=$( { time "$build/run/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len="$max" \
             -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$target/" \
             >"$log" 2>&1; } 2>&1 )
  result=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cpus=$(awk '{printf "%.1f", $1 + $2}' <<<"$cpu")
  rate=$(( ${runs:-0} / (seconds > 0 ? seconds : 1) ))
  cpurate=$(awk -v r="${runs:-0}" -v c="$cpus" 'BEGIN { printf "%d", (c > 0 ? r / c : 0) }')
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1)
  line=$(printf '%-16s %11s %8s %9s %9s  %s%s' "$target" "${runs:-?}" "$rate" "$cpus" "$cpurate" "$coverage" \
         "$([ "$result" -eq 0 ] || echo "  FAILED: see $log")")
  echo "$line"
  summary+="$line"$'\n'
  [ "$result" -eq 0 ] || status=1
done
printf '%s' "$summary" >"$build/fuzz-summary.txt"
exit $status
