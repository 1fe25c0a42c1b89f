#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Two things a user sees of a running batch, on the benchmark photos (the 10 largest pictures it
# makes) watermarked --format jpeg with the logo at the bottom-right, on all cores:
# - how late the progress lines come: stderr is not a terminal, so pelmora-cli prints
#   "watermarking NAME (k of N)" as it starts each picture. Each line is timestamped on arrival
#   and held against its allowance, k/N of the batch's time plus one picture's time (the batch on
#   one core over N);
# - what a stop keeps: the batch is sent SIGTERM at half its time; the results left in OUTPUT
#   must be whole, at least 40 % of them, and no hidden temporary file may be left.
# Usage: bench/progressAndStop.sh BUILD_DIR [CLI]   (CLI: the pelmora-cli to time, default
# BUILD_DIR/pelmora-cli; BENCH_REPEATS=N sets the runs, default 3)
set -euo pipefail
export LC_ALL=C  # $EPOCHREALTIME and awk with a decimal point

here=$(dirname "$0")
source "$here/measure.sh"
bench_arguments "$@"
logo="$pictures/watermark.png"
work="$cache/progress-work"
options=(--format jpeg --size 20 --position bottom-right)

for tool in vips taskset; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
source "$here/pictures.sh"
ensure_bench_pictures
folder="$pictures/base"
count=$(ls "$folder" | wc -l)

fresh_folders() { rm -rf "$work/base" "$work/out" && mkdir -p "$work/out" && cp -r "$folder" "$work/base"; }

# One batch with the CPUs $1; prints its wall time in seconds.
timed_batch() {
  fresh_folders
  local start=$EPOCHREALTIME
  taskset -c "$1" "$cli" "${options[@]}" "$work/base" "$logo" "$work/out" >/dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", b - a }'
}

# One batch on all cores with each stderr line stamped as it arrives, into $1: "SECONDS LINE",
# seconds from the start, then "SECONDS exit STATUS" once the process has ended.
stamped_batch() {
  fresh_folders
  local start=$EPOCHREALTIME
  { "$cli" "${options[@]}" "$work/base" "$logo" "$work/out" 2>&1 >/dev/null && echo "exit 0" || echo "exit $?"; } |
    while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done |
    awk -v start="$start" '{ t = $1; sub(/^[^ ]+ /, ""); printf "%.3f %s\n", t - start, $0 }' >"$1"
}

mkdir -p "$work"
echo
echo "Progress and stop: $cli --format jpeg on the $count benchmark photos, logo at the bottom-right,"
echo "$repeats runs"

one_core=()
for ((i = 0; i < repeats; i++)); do one_core+=("$(timed_batch 0)"); done
one=$(printf '%s\n' "${one_core[@]}" | median | awk -v n="$count" '{ printf "%.3f", $1 / n }')

# Lateness of each run's lines; the run of median time is shown line by line.
totals=() worst_all=-1e9 lines_ok=1
for ((i = 0; i < repeats; i++)); do
  stamped_batch "$work/stamps-$i"
  total=$(awk '$2 == "exit" { print $1 }' "$work/stamps-$i")
  totals+=("$total $i")
  worst=$(awk -v total="$total" -v one="$one" -v n="$count" '$2 == "watermarking" {
      k = substr($(NF - 2), 2); late = $1 - (k / n * total + one); if (!seen++ || late > w) w = late }
    END { printf "%.3f", seen ? w : 1e9 }' "$work/stamps-$i")
  [ "$(grep -c ' watermarking ' "$work/stamps-$i")" -eq "$count" ] || lines_ok=0
  worst_all=$(awk -v a="$worst_all" -v b="$worst" 'BEGIN { print (b > a) ? b : a }')
done
read -r total shown < <(printf '%s\n' "${totals[@]}" | sort -g | sed -n "$(((repeats + 1) / 2))p")
echo
echo "Progress lines on all cores ($(nproc)): batch ${total} s; one picture's time ${one} s (the batch on 1 core over $count)"
printf '  %-3s %-16s %10s %12s %10s\n' k picture 'arrived s' 'allowance s' 'late s'
awk -v total="$total" -v one="$one" -v n="$count" '$2 == "watermarking" {
    k = substr($(NF - 2), 2); allowance = k / n * total + one
    printf "  %-3d %-16s %10.3f %12.3f %+10.3f\n", k, $3, $1, allowance, $1 - allowance }' "$work/stamps-$shown"
awk -v total="$total" -v one="$one" '$2 == "exit" { printf "  exit status %s at %.3f s\n", $3, $1 }' "$work/stamps-$shown"
echo "  goals:"
goal "one line per picture in each run" "$lines_ok"
goal "no line later than its allowance (worst: $(printf '%+.2f' "$worst_all") s)" "$(at_least 0 "$worst_all")"

# Stops at half the time of the median batch above.
half=$(awk -v t="$total" 'BEGIN { printf "%.3f", t / 2 }')
echo
echo "Stop: SIGTERM at ${half} s, half the batch's time:"
printf '  %-4s %10s %12s %12s %12s\n' run kept 'share kept' 'exit status' 'hidden files'
least=100 statuses_ok=1 hidden_none=1 whole=1
for ((i = 0; i < repeats; i++)); do
  fresh_folders
  "$cli" "${options[@]}" "$work/base" "$logo" "$work/out" >/dev/null 2>&1 &
  pid=$!
  sleep "$half"
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  kept=$(find "$work/out" -type f ! -name '.*' | wc -l)
  hidden=$(find "$work/out" -mindepth 1 -name '.*' | wc -l)
  share=$(awk -v k="$kept" -v n="$count" 'BEGIN { printf "%.0f", k / n * 100 }')
  printf '  %-4d %10d %11d%% %12d %12d\n' $((i + 1)) "$kept" "$share" "$status" "$hidden"
  ((share < least)) && least=$share
  [ "$status" -eq 143 ] || statuses_ok=0
  [ "$hidden" -eq 0 ] || hidden_none=0
  # A result cut short would fail to decode to its end.
  for f in "$work/out"/*; do
    [ -f "$f" ] || continue
    vips avg "${f}[fail_on=truncated]" >/dev/null 2>&1 || { whole=0; echo "  $(basename "$f") is not whole"; }
  done
done
echo "  goals:"
goal "at least 40 % of the results kept (fewest: ${least} %)" "$(at_least "$least" 40)"
goal "exit status 143 (ended by SIGTERM) in each run" "$statuses_ok"
goal "no hidden temporary file left in OUTPUT" "$hidden_none"
goal "every result kept is whole" "$whole"
rm -rf "$work"
