#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Times the batches users run besides the default one, on the benchmark photos with the
# benchmark's watermark stamped as a logo (--size 20 --position bottom-right): --format jpeg
# (quality 90), --format same and --no-copies. Each is done by pelmora-cli on all cores and on
# one, by the vips command-line tools one picture at a time (thumbnail, composite2, save; all
# cores and one), and by a floor that decodes each picture and encodes it once as its result
# is written, with no watermark: JPEG results by bench/jpeg_floor at Pelmora's settings, PNG
# results written raw by bench/decode_floor (no PNG encoder beats that), one process per picture
# on every core. Prints median wall times and ratios within the run, and checks the goals.
# Usage: bench/outputFormats.sh BUILD_DIR [CLI]   (CLI: the pelmora-cli to time, default
# BUILD_DIR/pelmora-cli; BENCH_REPEATS=N sets the runs per tool, default 3)
set -euo pipefail

here=$(dirname "$0")
source "$here/measure.sh"
bench_arguments "$@"
logo="$pictures/watermark.png"
work="$cache/formats-work"
size=20 margin=3

for tool in vips vipsheader xargs /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
cmake --build "$build" --target jpeg_floor decode_floor >/dev/null
source "$here/pictures.sh"
ensure_bench_pictures
folder="$pictures/base"

# What a batch writes for the source named $1: "jpeg NAME" or "png NAME", as pelmora-cli does.
result_of() {
  case $batch in
    jpeg) echo "jpeg ${1%.*}.jpg" ;;
    same) if [[ $1 == *.png ]]; then echo "png $1"; else echo "jpeg $1"; fi ;;
    no-copies) if [[ $1 == *.png ]]; then echo "png $1"; else echo "png $1.png"; fi ;;
  esac
}

job_pelmora() {
  # shellcheck disable=SC2086  # the options are words without spaces
  "$cli" $cli_options --size "$size" --position bottom-right "$1" "$logo" "$2" >/dev/null 2>&1
}

# What a user of the vips tools would script: the logo sized to 20 % of each picture (in a box of
# 20 % of its width and height, as --size), put over at the bottom-right one margin (3 % of the
# shorter side) from the edges, saved as pelmora-cli saves.
job_vips() {
  local base=$1 out=$2 f kind result width height bands mark_width mark_height gap
  for f in "$base"/*; do
    read -r kind result < <(result_of "$(basename "$f")")
    read -r width height bands < <(vipsheader "$f" | sed -E 's/.*: ([0-9]+)x([0-9]+) [a-z]+, ([0-9]+) band.*/\1 \2 \3/')
    vips thumbnail "$logo" "$out/mark.v" $((width * size / 100)) --height $((height * size / 100))
    read -r mark_width mark_height < <(vipsheader "$out/mark.v" | sed -E 's/.*: ([0-9]+)x([0-9]+) .*/\1 \2/')
    gap=$(((width < height ? width : height) * margin / 100))
    vips composite2 "$f" "$out/mark.v" "$out/over.v" over --x $((width - mark_width - gap)) \
      --y $((height - mark_height - gap))
    if [ "$kind" = jpeg ]; then
      vips flatten "$out/over.v" "$out/flat.v" --background "255 255 255"
      vips jpegsave "$out/flat.v" "$out/$result" --Q 90 --interlace --optimize-coding --subsample-mode off
    else
      # composite2 adds an alpha band; the result keeps the picture's own bands.
      vips extract_band "$out/over.v" "$out/$result" 0 --n "$bands"
    fi
    rm -f "$out/mark.v" "$out/over.v" "$out/flat.v"
  done
}

# One process per picture, as many at once as there are cores.
job_floor() {
  local base=$1 out=$2 f kind result
  for f in "$base"/*; do
    read -r kind result < <(result_of "$(basename "$f")")
    if [ "$kind" = jpeg ]; then
      printf '%s\0%s\0%s\0' "$build/bench/jpeg_floor" "$out" "$f"
    else
      printf '%s\0%s\0%s\0' "$build/bench/decode_floor" "$out" "$f"
    fi
  done | xargs -0 -n 3 -P "$(nproc)" env
}
export -f result_of job_pelmora job_vips job_floor
export cli logo build size margin

# Runs a job once on a fresh copy of the photos; leaves "seconds peak-KiB output-bytes" in
# $work.result and, with $keep set, the written files in $keep.
run_once() {
  local job=$1 cpus=$2 base="$work/base" out="$work/out" stats="$work/stats" before
  rm -rf "$work" && mkdir -p "$work" "$out" && cp -r "$folder" "$base"
  before=$(bytes_in "$base")
  if ! /usr/bin/time -f '%e %M' -o "$stats" taskset -c "$cpus" bash -c "$job '$base' '$out'" >/dev/null; then
    echo "bench: $job failed" >&2
    exit 1
  fi
  echo "$(cat "$stats") $(($(bytes_in "$out") + $(bytes_in "$base") - before))" >"$work.result"
  if [ -n "${keep:-}" ]; then rm -rf "$keep" && mv "$out" "$keep"; fi
}

# Times a job $repeats times with the CPUs $2 under the key $3; fills seconds[], memory[], bytes[].
time_job() {
  local tool=$1 cpus=$2 key=$3 times=() peak=0 t m b i
  for ((i = 0; i < repeats; i++)); do
    keep=""
    [ "$tool" = pelmora ] && [ "$i" -eq 0 ] && keep="$cache/formats-kept-$key"
    run_once "job_$tool" "$cpus"
    read -r t m b <"$work.result"
    times+=("$t")
    ((m > peak)) && peak=$m
    bytes[$key]=$b
  done
  seconds[$key]=$(printf '%s\n' "${times[@]}" | median)
  memory[$key]=$peak
}

all_cpus="0-$(($(nproc) - 1))"
echo
echo "Batches besides the default one: $cli on the $(ls "$folder" | wc -l) benchmark photos, the watermark"
echo "as a logo (--size $size --position bottom-right), $repeats runs per tool; the floor is one process per picture"
for batch in jpeg same no-copies; do
  case $batch in
    no-copies) cli_options="--no-copies" ;;
    *) cli_options="--format $batch" ;;
  esac
  export batch cli_options
  echo
  echo "Photos, $cli_options:"
  declare -A seconds=() memory=() bytes=()
  time_job pelmora "$all_cpus" pelmora-all
  time_job vips "$all_cpus" vips-all
  time_job floor "$all_cpus" floor-all
  time_job pelmora 0 pelmora-1
  time_job vips 0 vips-1
  printf '  %-10s %6s %10s %12s %10s %14s\n' tool cores 'median s' 'vs pelmora' 'peak MiB' 'output bytes'
  for key in pelmora-all vips-all floor-all pelmora-1 vips-1; do
    cores=${key#*-}
    [ "$cores" = all ] && cores=$(nproc)
    tool=${key%-*}
    [ "$tool" = vips ] && tool="vips job"
    awk -v tool="$tool" -v cores="$cores" -v s="${seconds[$key]}" -v p="${seconds[pelmora-${key#*-}]}" \
      -v m="${memory[$key]}" -v b="${bytes[$key]}" \
      'BEGIN { printf "  %-10s %6s %10.2f %11.2fx %10.0f %14d\n", tool, cores, s, s / p, m / 1024, b }'
  done
  p=${seconds[pelmora-all]} p1=${seconds[pelmora-1]}
  echo "  goals:"
  goal "all cores within 1.3x of the floor ($(ratio "$p" "${seconds[floor-all]}")x)" \
    "$(at_least 1.3 "$(ratio "$p" "${seconds[floor-all]}")")"
  goal "all cores 4x faster than the vips job ($(ratio "${seconds[vips-all]}" "$p")x)" \
    "$(at_least "$(ratio "${seconds[vips-all]}" "$p")" 4)"
  goal "1 core 1.5x faster than the vips job ($(ratio "${seconds[vips-1]}" "$p1")x)" \
    "$(at_least "$(ratio "${seconds[vips-1]}" "$p1")" 1.5)"
  identical=1
  diff -r -q "$cache/formats-kept-pelmora-all" "$cache/formats-kept-pelmora-1" >/dev/null || identical=0
  goal "byte-identical on all cores and on 1 core" "$identical"
  unset seconds memory bytes
done
rm -rf "$work" "$work.result" "$cache"/formats-kept-*
