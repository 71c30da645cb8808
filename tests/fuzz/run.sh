#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, from
# seeds the project's writers make plus the kept regression inputs, and
# prints the executions of each. An input that breaks a parser is left in
# BUILD/fuzz-crashes/<target>/: keep it as tests/fuzz/regressions/<target>/<name>.
# Usage: run.sh BUILD_DIR SECONDS
set -uo pipefail
build=$(cd "$1" && pwd) # absolute: each target works in a folder of its own
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
corpus="$build/fuzz-corpus"
rm -rf "$corpus"
"$build/run/fuzz_seeds" "$corpus" || { echo "fuzz: the seeds could not be written"; exit 1; }
status=0
summary=""
for target in catalogue wfdb_header record_files records_index archive_import hxu_card zuz_image datacell_blocks; do
  mkdir -p "$corpus/$target" "$build/fuzz-crashes/$target"
  if [ -d "$here/regressions/$target" ]; then cp "$here/regressions/$target"/* "$corpus/$target/" 2>/dev/null; fi
  log="$build/fuzz-$target.log"
  # Inputs as large as the largest seed; a run that breaks stops at once.
  max=$(find "$corpus/$target" -type f -printf '%s\n' | sort -n | tail -1)
  max=$(( ${max:-4096} > 4096 ? ${max:-4096} : 4096 ))
  "$build/run/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len="$max" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$target/" >"$log" 2>&1
  result=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  rate=$(( ${runs:-0} / (seconds > 0 ? seconds : 1) ))
  line=$(printf '%-16s %10s executions  ~%s/s  %s' "$target" "${runs:-?}" "$rate" "$([ $result -eq 0 ] && echo ok || echo "FAILED: see $log")")
  echo "$line"
  summary+="$line"$'\n'
  [ $result -eq 0 ] || status=1
done
printf '%s' "$summary" >"$build/fuzz-summary.txt"
exit $status
