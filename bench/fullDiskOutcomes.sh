#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# What a nearly full disk leaves, on 1, 2 and 15 threads: a 5 MiB OUTPUT (a tmpfs of the run's
# own, in a private mount namespace) for a first result of about 4.5 MiB and nine small ones, as
# PNG and as JPEG; and a BASE with room for the large copy alone. Prints, per run, the exit status,
# the files left and the summary: they must be alike whatever the threads.
# Needs root (or user namespaces) for the mount. Usage: bench/fullDiskOutcomes.sh CLI [REPEATS]
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 CLI [REPEATS]" >&2; exit 2; }
cli=$(realpath "$1")
repeats=${2:-3}
for tool in convert unshare mount; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((1250 * 1250 * 3)) /dev/urandom >"$work/noise.rgb"
head -c $((1900 * 1900 * 3)) /dev/urandom >"$work/noise2.rgb"
mkdir -p "$work/png" "$work/jpeg" "$work/copies" "$work/out" "$work/base"
convert -size 1250x1250 -depth 8 "rgb:$work/noise.rgb" "$work/png/a-large.png"
convert -size 1900x1900 -depth 8 "rgb:$work/noise2.rgb" "$work/jpeg/a-large.png"
convert -size 1250x1250 -depth 8 "rgb:$work/noise.rgb" -quality 95 "$work/copies/a-large.jpg"
for i in 1 2 3 4 5 6 7 8 9; do
  convert -size 1250x1250 -depth 8 "rgb:$work/noise.rgb" -crop 110x110+$((i * 10))+0 "$work/png/b$i.png"
  convert -size 1900x1900 -depth 8 "rgb:$work/noise2.rgb" -crop 150x150+$((i * 10))+0 "$work/jpeg/b$i.png"
  convert -size 1250x1250 -depth 8 "rgb:$work/noise.rgb" -crop 110x110+$((i * 10))+0 -quality 95 "$work/copies/b$i.jpg"
done
convert -size 16x16 xc:'rgba(255,0,0,0.5)' "$work/mark.png"

# $1 label, $2 folder of sources, $3 which folder is the small disk (out or base), $4 its size,
# then the options.
run_case() {
  local label=$1 sources=$2 disk=$3 size=$4
  shift 4
  for threads in 1 2 15; do
    for _ in $(seq "$repeats"); do
      rm -rf "${work:?}/out"/* "${work:?}/base"/*
      [ "$disk" = base ] || cp "$sources"/* "$work/base/"
      unshare -m sh -c '
        mount -t tmpfs -o size="$1" bench "$2" || exit 125
        [ "$3" = base ] && cp "$4"/* "$5"/
        shift 5
        "$@" >/dev/null 2>"$0"; status=$?
        echo "exit $status, $(ls "$DISK" | wc -l) files in the small disk"
      ' "$work/err" "$size" "$work/$disk" "$disk" "$sources" "$work/base" \
        "$cli" --threads "$threads" "$@" "$work/base" "$work/mark.png" "$work/out" >"$work/said" || true
      printf '%-12s --threads %-3s %s; %s\n' "$label" "$threads" "$(cat "$work/said")" "$(tail -1 "$work/err" | cut -c1-90)"
    done
  done
}

export DISK
DISK="$work/out"
run_case png "$work/png" out 5m
run_case jpeg "$work/jpeg" out 5m --format jpeg
DISK="$work/base"
run_case copies "$work/copies" base 7990k
