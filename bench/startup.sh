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

# A display that has just been started may not answer yet.
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

times=()
for run in $(seq "$runs"); do
  rm -f "$work/logFile.txt"
  start=$(date +%s%N)
  "$program" --workdir "$work" 2>>"$work/stderr.txt" &
  pid=$!
  limit=$(( start + 10000000000 ))
  # Asking the X server while the toolkit connects can make that connection
  # fail under Xvfb, so wait for the log, which is opened after it.
  until [ -e "$work/logFile.txt" ]; do
    if [ "$(date +%s%N)" -gt "$limit" ]; then break; fi
    sleep 0.001
  done
  until xdotool search --onlyvisible --name '^ Velyra$' >/dev/null 2>&1; do
    if [ "$(date +%s%N)" -gt "$limit" ]; then echo "run $run: the main window did not appear within 10 s" >&2; cat "$work/stderr.txt" >&2; kill "$pid" 2>/dev/null; exit 1; fi
    sleep 0.01
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  times+=($(( (end - start) / 1000000 )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to main window shown (ms), $runs runs: $(echo $sorted)"
echo "median: $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms"
