#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Peak memory (and time) of one batch of one large picture, in every output format, against the
# budget of 1.5 GiB: a 16000x16000 16-bit RGBA PNG written PNG, JPEG, WebP and AVIF, and as a
# TIFF kept in its format; a 16383x16383 WebP given its PNG copy; 100 megapixels to AVIF;
# and noise at each format's own limit (engine/saving/savedFormat.hpp), the encoders' worst case.
# A picture beyond a limit is refused beforehand: its line says so. Runs one batch at a time.
# Usage: bench/peakMemory.sh BUILD_DIR [CLI]
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 BUILD_DIR [CLI]" >&2; exit 2; }
build=$(realpath "$1")
cli=$(realpath "${2:-$build/pelmora-cli}")
work="$build/bench-cache/peak-memory"
budget_kib=$((1536 * 1024))
for tool in vips /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: $cli is missing; build it first (make build)" >&2; exit 1; }

# A smooth 16-bit RGBA picture of $1 x $1 pixels written to $2: a gradient of 160x160 grown by
# replication, streamed to the file, so that nothing of its size is ever held.
smooth_rgba16() {
  vips xyz "$work/xy.v" 160 160
  vips extract_band "$work/xy.v" "$work/x.v" 0
  vips extract_band "$work/xy.v" "$work/y.v" 1
  vips bandjoin "$work/x.v $work/y.v $work/x.v $work/y.v" "$work/xyxy.v"
  vips linear "$work/xyxy.v" "$work/scaled.v" "400 300 200 100" 1000
  vips cast "$work/scaled.v" "$work/u.v" ushort
  vips copy "$work/u.v" "$work/small.v" --interpretation rgb16
  vips zoom "$work/small.v" "$2" $(($1 / 160)) $(($1 / 160))
  rm -f "$work"/*.v
}

# Grey noise in colour, $1 x $2 pixels written to $3: what the encoders hold most of.
noise() {
  vips gaussnoise "$work/n.v" "$1" "$2" --mean 128 --sigma 60
  vips cast "$work/n.v" "$work/u.v" uchar
  vips bandjoin "$work/u.v $work/u.v $work/u.v" "$work/n3.v"
  vips copy "$work/n3.v" "$3" --interpretation srgb
  rm -f "$work"/*.v
}

make_case() {
  local folder="$work/$1"
  [ -f "$folder.ready" ] && return
  rm -rf "$folder" && mkdir -p "$folder"
  case $1 in
    rgba16) smooth_rgba16 16000 "$folder/large.png" ;;
    tiff16) smooth_rgba16 16000 "$folder/large.tif[compression=deflate]" ;;
    webp16383) vips black "$folder/large.webp" 16383 16383 --bands 3 ;;
    photo100) noise 10000 10000 "$folder/large.png" ;;
    noise64) noise 8000 8000 "$folder/noise.png" ;;
    noise60gif) noise 7745 7745 "$folder/noise.gif" ;;
    noise36) noise 6000 6000 "$folder/noise.png" ;;
    noise24jxl) noise 4898 4898 "$folder/noise.jxl" ;;
  esac
  touch "$folder.ready"
}

# One batch: its peak resident memory, its time and its last line.
measure() {
  local label=$1 folder=$2
  shift 2
  make_case "$folder"
  rm -rf "$work/out" && mkdir -p "$work/out"
  rm -f "$work/$folder"/*.png.png "$work/$folder"/*.webp.png
  local stats="$work/stats" err="$work/err"
  /usr/bin/time -f "%M %e" -o "$stats" "$cli" "$@" "$work/$folder" "$work/mark.png" "$work/out" >/dev/null 2>"$err" || true
  read -r kib seconds < <(tail -1 "$stats")
  local verdict="within"
  [ "$kib" -le "$budget_kib" ] || { verdict="OVER"; status=1; }
  local said
  said=$(grep -E "^skipped: not watermarked|^skipped: cannot|^pelmora-cli: |pictures? watermarked" "$err" | head -1 |
    sed "s|$work/||g" | cut -c1-170)
  printf '%-34s %6d MiB %7.1f s  %-6s %s\n' "$label" $((kib / 1024)) "$seconds" "$verdict" "$said"
}

mkdir -p "$work"
[ -f "$work/mark.png" ] || vips black "$work/mark.png" 400 200 --bands 4
echo "Peak memory of one picture per batch (budget $((budget_kib / 1024)) MiB):"
status=0
measure "16000^2 RGBA16 -> png" rgba16 --no-copies
measure "16000^2 RGBA16 -> jpeg" rgba16 --format jpeg
measure "16000^2 RGBA16 -> webp" rgba16 --format webp
measure "16000^2 RGBA16 -> avif" rgba16 --format avif
measure "16000^2 RGBA16 TIFF -> same" tiff16 --format same
measure "16383^2 WebP -> its PNG copy" webp16383
measure "100 MP -> avif" photo100 --format avif
measure "100 MP -> avif --max-size 6000" photo100 --format avif --max-size 6000
measure "64 MP noise -> webp" noise64 --format webp
measure "64 MP noise -> jpeg" noise64 --format jpeg
measure "60 MP noise GIF -> same" noise60gif --format same
measure "36 MP noise -> avif" noise36 --format avif
measure "24 MP noise JPEG XL -> same" noise24jxl --format same
exit $status
