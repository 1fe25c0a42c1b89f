#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Peak memory of one batch with a 100-megapixel watermark (10000x10000 RGBA, 8 and 16 bits) on a
# small picture and on a 24-megapixel one, against the target of 1.5 GB.
# Usage: bench/watermark_memory.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
cli="$build/pelmora-cli"
work="$build/bench-cache/watermark-memory"
target_kib=$((1536 * 1024))
for tool in vips /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: $cli is missing; build it first (make build)" >&2; exit 1; }

mkdir -p "$work/small" "$work/large"
if [ ! -f "$work/ready" ]; then
  # Gradients: the file stays a few MB, the decoded pixels are 400 MB (800 MB at 16 bits).
  vips xyz "$work/xy.v" 10000 10000
  vips extract_band "$work/xy.v" "$work/x.v" 0
  vips extract_band "$work/xy.v" "$work/y.v" 1
  vips linear "$work/x.v" "$work/r.v" 0.0255 0 --uchar
  vips linear "$work/y.v" "$work/g.v" 0.0255 0 --uchar
  vips bandjoin "$work/r.v $work/g.v $work/r.v $work/g.v" "$work/rgba.v"
  vips copy "$work/rgba.v" "$work/wm8.png" --interpretation srgb
  vips linear "$work/rgba.v" "$work/rgba16.v" 257 0
  vips cast "$work/rgba16.v" "$work/rgba16u.v" ushort
  vips copy "$work/rgba16u.v" "$work/wm16.png" --interpretation rgb16
  vips black "$work/small/photo.png" 800 500 --bands 3
  vips black "$work/large/photo.png" 6000 4000 --bands 3
  rm -f "$work"/*.v
  touch "$work/ready"
fi

echo "Peak memory of one batch with a 10000x10000 RGBA watermark (target below $((target_kib / 1024)) MiB):"
status=0
for mark in wm8 wm16; do
  for picture in small large; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    peak=$(/usr/bin/time -f %M "$cli" "$work/$picture" "$work/$mark.png" "$work/out" 2>&1 >/dev/null | tail -1)
    verdict=$([ "$peak" -lt "$target_kib" ] && echo "below target" || echo "ABOVE TARGET")
    [ "$peak" -lt "$target_kib" ] || status=1
    printf '  %-5s on the %-5s picture: %5d MiB  (%s)\n' "$mark" "$picture" $((peak / 1024)) "$verdict"
  done
done
exit $status
