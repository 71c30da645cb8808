#!/usr/bin/env bash
# Time from process start to the main window shown, over several runs.
# usage: bench/startup.sh PATH/TO/velyra [RUNS]   (starts Xvfb when there is no display)
set -euo pipefail
program=$(readlink -f "$1")
runs=${2:-10}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$program")/ZelOptions" "$(dirname "$program")/Languages" "$work/"
echo English > "$work/langChoice.txt"
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory HOME="$work"

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$program" --workdir "$work" 2>/dev/null &
  pid=$!
  limit=$(( start + 10000000000 ))
  until xdotool search --onlyvisible --name '^ Velyra$' >/dev/null 2>&1; do
    if [ "$(date +%s%N)" -gt "$limit" ]; then echo "the main window did not appear within 10 s" >&2; kill "$pid"; exit 1; fi
    sleep 0.002
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  times+=($(( (end - start) / 1000000 )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to main window shown (ms), $runs runs: $(echo $sorted)"
echo "median: $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms"
