#!/usr/bin/env bash
# The speed table: each figure of the program beside the reference it is held
# against, the two measured by turns (A, B, A, B, ...) in this one run so that
# the load of the machine falls on both alike; medians, and their ratio.
#
# usage: bench/table.sh BUILD_DIR [--full]
#   --full                 the archive figures on 100 ten-minute records (several minutes)
#                          instead of 20
#   BENCH_ROUNDS=N         turns of each pair (default 7; the ECG pair takes 3 N)
#   BENCH_LONG_RECORDS=N   the number of ten-minute records, whatever --full says
# Needs nothing beyond the build and the programs install-deps.sh installs
# (Xvfb, xdotool, zip, unzip); starts Xvfb when there is no display.
set -euo pipefail
build=$(readlink -f "${1:?usage: bench/table.sh BUILD_DIR [--full]}")
full=${2:-}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

rounds=${BENCH_ROUNDS:-7}
long=${BENCH_LONG_RECORDS:-$([ "$full" = "--full" ] && echo 100 || echo 20)}
velyra=$build/run/velyra
cli=$build/run/velyra-cli
bench=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory HOME="$work/home" LC_ALL=C
mkdir -p "$HOME"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

rows=()
# row FIGURE UNIT A REFERENCE B GOAL: the program's figure A beside the reference's B.
row() { rows+=("$1"$'\t'"$2"$'\t'"$3"$'\t'"$4"$'\t'"$5"$'\t'"$6"); }

# ---- start-up and exit, against a bare wxWidgets frame -----------------------
run=$work/run
mkdir -p "$run"
cp -r "$build/run/ZelOptions" "$build/run/Languages" "$run/"
echo English > "$run/langChoice.txt"

# A display that has just been started may not answer yet.
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

# time_window READY_FILE TITLE COMMAND...: start COMMAND, wait for its window;
# prints "START_MS EXIT_MS CONSOLE_BYTES". Asking the X server while the toolkit
# connects can make that connection fail under Xvfb, so the window is looked
# for only once READY_FILE (made just after the connection) is there.
time_window() {
  local ready=$1 title=$2; shift 2
  rm -f "$ready"
  local start end limit pid window closed
  start=$(now)
  "$@" >"$work/console.txt" 2>>"$work/stderr.txt" &
  pid=$!
  limit=$(( start + 20000000000 ))
  until [ -e "$ready" ]; do
    [ "$(now)" -gt "$limit" ] && { echo "no start within 20 s: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    sleep 0.001
  done
  until window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1) && [ -n "$window" ]; do
    [ "$(now)" -gt "$limit" ] && { echo "no window within 20 s: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    sleep 0.005
  done
  end=$(now)
  sleep 0.3 # let the program settle: exit is timed from an idle window
  closed=$("$bench/bench_close_window" "$window")
  wait "$pid" || true
  echo "$(ms "$start" "$end") $(ms "$closed" "$(now)") $(stat -c %s "$work/console.txt")"
}

# velyra turns the toolkit's OpenGL set-up off for itself (GDK_GL=disable);
# the bare frame is timed as it comes and, a second reference, the same way.
startA=(); startB=(); startC=(); exitA=(); exitB=(); console=0
for _ in $(seq "$rounds"); do
  read -r s e c < <(time_window "$run/logFile.txt" '^ Velyra$' "$velyra" --workdir "$run")
  startA+=("$s"); exitA+=("$e"); console=$(( console + c ))
  read -r s e c < <(time_window "$work/bare.ready" '^ Bare frame$' "$bench/bench_bare_frame" --ready "$work/bare.ready")
  startB+=("$s"); exitB+=("$e")
  read -r s e c < <(time_window "$work/bare.ready" '^ Bare frame$' env GDK_GL=disable "$bench/bench_bare_frame" --ready "$work/bare.ready")
  startC+=("$s")
done
row "start to main window shown" ms "$(median "${startA[@]}")" "bare wxWidgets frame" "$(median "${startB[@]}")" "<= 1.25x"
row "start to main window shown" ms "$(median "${startA[@]}")" "bare frame, GDK_GL=disable" "$(median "${startC[@]}")" "(same toolkit set-up)"
row "exit, no reader attached" ms "$(median "${exitA[@]}")" "bare wxWidgets frame" "$(median "${exitB[@]}")" "< 100 ms"
exitConsole=$console

# ---- resident memory viewing a one-hour incident ------------------------------
# bench_view_memory sets the process up as velyra does (no OpenGL, among
# others), so its own share is taken against the bare frame set up alike; the
# bare frame as the toolkit comes is shown too.
memA=(); memB=(); memC=()
kb_to_mb() { awk '/^rss_kb/ { print int($2 / 1024) }'; }
for _ in $(seq 3); do
  memA+=("$(cd "$run" && "$bench/bench_view_memory" "$run" 2>>"$work/stderr.txt" | kb_to_mb)")
  memB+=("$(env GDK_GL=disable "$bench/bench_bare_frame" --rss 2>>"$work/stderr.txt" | kb_to_mb)")
  memC+=("$("$bench/bench_bare_frame" --rss 2>>"$work/stderr.txt" | kb_to_mb)")
done
viewRss=$(median "${memA[@]}")
bareRss=$(median "${memB[@]}")
row "resident, viewing a one-hour incident" MB "$viewRss" "bare frame, GDK_GL=disable" "$bareRss" "< 100 MB; own share <= 30 MB"
row "resident, viewing a one-hour incident" MB "$viewRss" "bare wxWidgets frame" "$(median "${memC[@]}")" "(toolkit as it comes)"

# ---- formatting a one-hour ECG for display -------------------------------------
read -r _ a b < <("$bench/bench_ecg_side_by_side" $(( rounds * 3 )))
row "formatting a one-hour ECG" ms "$a" "plain write of the same bytes" "$b" "<= 1.1x"

# ---- archives ------------------------------------------------------------------
# archive_pair NAME WORKDIR KEY...: export and import against zip -6 and unzip
# of the very files the archive holds.
archive_pair() {
  local name=$1 source=$2; shift 2
  local archive=$work/records.vlr zipfile=$work/tool.zip files=$work/files target=$work/target
  rm -rf "$archive" "$files" && mkdir -p "$files"
  "$cli" --workdir "$source" records export "$archive" "$@" >/dev/null
  unzip -q "$archive" -d "$files"
  local exA=() exB=() imA=() imB=() t
  for _ in $(seq "$rounds"); do
    rm -f "$archive"; t=$(now)
    "$cli" --workdir "$source" records export "$archive" "$@" >/dev/null
    exA+=("$(ms "$t" "$(now)")")
    rm -f "$zipfile"; t=$(now)
    (cd "$files" && zip -6 -q -r "$zipfile" .)
    exB+=("$(ms "$t" "$(now)")")
  done
  for _ in $(seq "$rounds"); do
    rm -rf "$target" && mkdir -p "$target"; t=$(now)
    "$cli" --workdir "$target" records import "$archive" >/dev/null 2>>"$work/stderr.txt"
    imA+=("$(ms "$t" "$(now)")")
    rm -rf "$target" && mkdir -p "$target"; t=$(now)
    unzip -q -o "$archive" -d "$target/Repository"
    imB+=("$(ms "$t" "$(now)")")
  done
  local mb
  mb=$(( $(stat -c %s "$archive") / 1000000 ))
  row "archive export, $name ($mb MB)" ms "$(median "${exA[@]}")" "zip -6 of the same files" "$(median "${exB[@]}")" "<= 0.7x"
  row "archive import, $name" ms "$(median "${imA[@]}")" "unzip of the same archive" "$(median "${imB[@]}")" "<= 0.6x"
}

short=$work/short
mkdir -p "$short"
shortKeys=()
for i in $(seq 0 29); do
  voice=(); [ $(( i % 2 )) -eq 0 ] && voice=(--voice)
  line=$("$cli" --workdir "$short" records save --synth --serial "123456$(printf %02d "$i")" \
           --start "2026-03-01 14:$(printf %02d "$i"):05" "${voice[@]}" --surname Doe 2>/dev/null)
  shortKeys+=("$(cut -f3 <<<"$line")")
done
archive_pair "30 short rescues" "$short" "${shortKeys[@]}"
rm -rf "$short"

longDir=$work/long
mapfile -t longKeys < <("$bench/bench_long_records" "$longDir" "$long")
archive_pair "$long ten-minute records" "$longDir" "${longKeys[@]}"

# ---- the table -------------------------------------------------------------------
printf '\n%-42s %9s   %-30s %9s %7s   %s\n' "figure" "velyra" "reference" "" "ratio" "goal"
for r in "${rows[@]}"; do
  IFS=$'\t' read -r figure unit a ref b goal <<<"$r"
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-42s %6s %-2s   %-30s %6s %-2s %7s   %s\n' "$figure" "$a" "$unit" "$ref" "$b" "$unit" "$ratio" "$goal"
done
echo
echo "Own share of resident memory while viewing: $(( viewRss - bareRss )) MB beside the bare frame set up alike (goal <= 30 MB)."
echo "Console output at exit over $rounds runs: $exitConsole bytes (goal: none)."
echo "Medians of $rounds alternating turns (formatting: $(( rounds * 3 ))); ratio = velyra / reference."
