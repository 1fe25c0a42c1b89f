#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# A folder of JPEG photos watermarked JPEG in, JPEG out: pelmora-cli --format same against the
# vips command-line tools doing the same job (watermark stretched over each photo, JPEG at
# quality 90 with 4:4:4 chroma, progressive), each several times on all cores. Prints the median
# wall time, its ratio to pelmora-cli, peak memory, and the output's size against the sources'.
# Usage: bench/sameFormat.sh BUILD_DIR [PHOTO_FOLDER]   (default: photos made for the purpose;
# BENCH_REPEATS=N sets the runs per tool, default 3)
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 BUILD_DIR [PHOTO_FOLDER]" >&2; exit 2; }
build=$(realpath "$1")
repeats=${BENCH_REPEATS:-3}
cache="$build/bench-cache"
work="$cache/same-work"
cli="$build/pelmora-cli"
for tool in vips vipsheader /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: $cli is missing; build it first (make build)" >&2; exit 1; }

pictures="$cache/pictures"
source "$(dirname "$0")/pictures.sh"
ensure_bench_pictures
watermark="$pictures/watermark.png"
if [ $# -eq 2 ]; then
  photos=$(realpath "$2")
else
  # The benchmark's own photos, only the JPEG ones, as a camera would write them.
  photos="$cache/jpeg-photos"
  # Taken again whenever the pictures have been made anew.
  if [ ! -d "$photos" ] || [ "$pictures/ready" -nt "$photos" ]; then
    rm -rf "$photos" && mkdir -p "$photos"
    for f in "$pictures/base"/*; do
      [ "$(vipsheader -f vips-loader "$f")" = jpegload ] && cp "$f" "$photos/"
    done
  fi
fi

job_pelmora() {
  "$cli" --format same "$1" "$watermark" "$2" >/dev/null 2>&1
}

job_vips() {
  local base=$1 out=$2 f width height
  for f in "$base"/*; do
    width=$(vipsheader -f width "$f")
    height=$(vipsheader -f height "$f")
    vips thumbnail "$watermark" "$out/mark.v" "$width" --height "$height" --size force
    vips composite2 "$f" "$out/mark.v" "$out/over.v" over
    vips extract_band "$out/over.v" "$out/flat.v" 0 --n 3
    vips jpegsave "$out/flat.v" "$out/$(basename "$f")" --Q 90 --interlace --optimize-coding \
      --subsample-mode off
    rm -f "$out/mark.v" "$out/over.v" "$out/flat.v"
  done
}
export -f job_pelmora job_vips
export cli watermark

bytes_in() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

source_bytes=$(bytes_in "$photos")
echo "Photos: $(ls "$photos" | wc -l) JPEG files, $source_bytes bytes, in $photos; $repeats runs per tool"
printf '  %-10s %10s %12s %10s %14s %12s\n' tool 'median s' 'vs pelmora' 'peak MiB' 'output bytes' 'vs sources'
declare -A seconds=()
for tool in pelmora vips; do
  times=() peak=0
  for ((i = 0; i < repeats; i++)); do
    rm -rf "$work" && mkdir -p "$work/out" && cp -r "$photos" "$work/base"
    /usr/bin/time -f '%e %M' -o "$work/stats" bash -c "job_$tool '$work/base' '$work/out'"
    read -r t m <"$work/stats"
    times+=("$t")
    (( m > peak )) && peak=$m
    bytes=$(bytes_in "$work/out")
  done
  seconds[$tool]=$(printf '%s\n' "${times[@]}" | median)
  awk -v tool="$tool" -v s="${seconds[$tool]}" -v p="${seconds[pelmora]}" -v m="$peak" -v b="$bytes" \
    -v src="$source_bytes" 'BEGIN { printf "  %-10s %10.2f %11.2fx %10.0f %14d %11.2fx\n", tool, s, s / p, m / 1024, b, b / src }'
done
rm -rf "$work"
