#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Times one batch (PNG copies of the non-PNG pictures, then every PNG watermarked into a folder)
# done by pelmora-cli, by ImageMagick's convert, by the vips command-line tools, and a floor that
# only decodes every input and writes it uncompressed; on all cores, on 2 and on 1 core, each
# several times. Prints the median wall time, its ratio to pelmora-cli, peak memory and output
# bytes, and checks the goals as ratios within the run. Then the same for a folder of 500 small
# pictures (pelmora-cli on all cores and on one, against the floor). Then the other batches users
# run (bench/outputFormats.sh), and the progress lines' lateness and what a stop keeps
# (bench/progressAndStop.sh).
# The pictures are photographs, cut by bench/make_bench_pictures from the wallpapers of Debian's
# mate-backgrounds: 7 JPEGs of 2560x1600, 2 PNGs of 3840x2160 and an RGBA PNG of 5120x2880
# (60 MP) with a 600x200 watermark, and 500 JPEGs of 640x480.
# Usage: bench/run.sh BUILD_DIR [CLI]   (CLI: the pelmora-cli to time, default
# BUILD_DIR/pelmora-cli; BENCH_REPEATS=N sets the runs per tool, default 3)
set -euo pipefail

here=$(dirname "$0")
source "$here/measure.sh"
bench_arguments "$@"
watermark="$pictures/watermark.png"
work="$cache/work"

for tool in convert identify vips vipsheader /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
cmake --build "$build" --target decode_floor pngwrite_bench >/dev/null

source "$here/pictures.sh"
ensure_bench_pictures

# One job per tool; each takes a fresh copy of the base folder ($1) and an empty output folder ($2).

job_pelmora() {
  "$cli" "$1" "$watermark" "$2" 2>/dev/null
}

job_magick() {
  local base=$1 out=$2 f
  for f in "$base"/*; do
    [[ $f == *.png ]] && continue
    convert "$f" "$f.png" 2>/dev/null || true  # not a picture: skipped
  done
  for f in "$base"/*.png; do
    convert "$f" \( "$watermark" -filter Lanczos -resize "$(identify -format '%wx%h' "$f")!" \) \
      -composite "$out/$(basename "$f")"
  done
}

job_vips() {
  local base=$1 out=$2 f width height bands
  for f in "$base"/*; do
    [[ $f == *.png ]] && continue
    vips copy "$f" "$f.png" 2>/dev/null || true
  done
  for f in "$base"/*.png; do
    width=$(vipsheader -f width "$f")
    height=$(vipsheader -f height "$f")
    bands=$(vipsheader -f bands "$f")
    vips thumbnail "$watermark" "$out/mark.v" "$width" --height "$height" --size force
    vips composite2 "$f" "$out/mark.v" "$out/over.v" over
    # composite2 adds an alpha band; the result keeps the picture's own bands.
    vips extract_band "$out/over.v" "$out/$(basename "$f")" 0 --n "$bands"
    rm -f "$out/mark.v" "$out/over.v"
  done
}

job_floor() {
  "$build/bench/decode_floor" "$2" "$1" "$watermark"
}

# Runs a job once on fresh folders of $folder; leaves "seconds peak-KiB output-bytes" in
# $work.result and, with $keep set, the written files in $keep.
run_once() {
  local job=$1 cpus=$2 base="$work/base" out="$work/out" stats="$work/stats"
  rm -rf "$work" && mkdir -p "$work" "$out" && cp -r "$folder" "$base"
  local before
  before=$(bytes_in "$base")
  # GNU time's peak memory is the largest of the job's processes, children included.
  if ! /usr/bin/time -f '%e %M' -o "$stats" taskset -c "$cpus" bash -c "$job '$base' '$out'" >/dev/null; then
    echo "bench: $job failed" >&2
    exit 1
  fi
  echo "$(cat "$stats") $(( $(bytes_in "$out") + $(bytes_in "$base") - before ))" >"$work.result"
  if [ -n "${keep:-}" ]; then
    rm -rf "$keep" && mkdir -p "$keep"
    mv "$out" "$keep/out"
    # The copies the batch made beside the sources.
    mkdir -p "$keep/copies" && find "$base" -name '*.jpg.png' -exec mv {} "$keep/copies/" \;
  fi
}
export -f job_pelmora job_magick job_vips job_floor
export watermark cli build

# Times each tool $repeats times on $folder with the CPUs $1; fills seconds[], memory[], bytes[].
time_tools() {
  local cpus=$1 tool t m b i
  shift
  for tool in "$@"; do
    local times=() peak=0
    for ((i = 0; i < repeats; i++)); do
      keep=""
      [ "$tool" = pelmora ] && [ "$i" -eq 0 ] && keep="$cache/kept-$folder_name-$(taskset -c "$cpus" nproc)"
      run_once "job_$tool" "$cpus"
      read -r t m b <"$work.result"
      times+=("$t")
      (( m > peak )) && peak=$m
      bytes[$tool]=$b
    done
    seconds[$tool]=$(printf '%s\n' "${times[@]}" | median)
    memory[$tool]=$peak
  done
}

print_tools() {
  local tool
  printf '  %-14s %10s %14s %10s %14s\n' tool 'median s' 'vs pelmora' 'peak MiB' 'output bytes'
  for tool in "$@"; do
    awk -v tool="$tool" -v s="${seconds[$tool]}" -v p="${seconds[pelmora]}" -v m="${memory[$tool]}" \
      -v b="${bytes[$tool]}" 'BEGIN { printf "  %-14s %10.2f %13.2fx %10.0f %14d\n", tool, s, s / p, m / 1024, b }'
  done
}

all_cpus="0-$(( $(nproc) - 1 ))"
echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $repeats runs per tool"
echo "Pictures: $(ls "$pictures/base" | wc -l) in the base folder, $(vipsheader -f width "$watermark")x$(vipsheader -f height "$watermark") watermark"
for f in "$pictures/base"/*; do printf '  %s: %s\n' "$(basename "$f")" "$(vipsheader "$f" | cut -d: -f2)"; done
echo "Small pictures: $(ls "$pictures/small" | wc -l) JPEGs of 640x480"

echo
echo "PNG writer alone, one picture in memory (all cores):"
"$build/bench/pngwrite_bench" --repeats "$repeats" "$pictures/base/scene1.png" | sed 's/^/  /'

folder="$pictures/base" folder_name=photos
for cpus in "$all_cpus" "0,1" "0"; do
  ncpu=$(taskset -c "$cpus" nproc)
  echo
  echo "Photos on $ncpu core(s) (taskset -c $cpus):"
  declare -A seconds=() memory=() bytes=()
  time_tools "$cpus" pelmora magick vips floor
  print_tools pelmora magick vips floor
  p=${seconds[pelmora]} im=${seconds[magick]} v=${seconds[vips]} f=${seconds[floor]}
  echo "  goals:"
  if [ "$cpus" = "$all_cpus" ]; then
    goal "22x faster than ImageMagick ($(ratio "$im" "$p")x)" "$(at_least "$(ratio "$im" "$p")" 22)"
    goal "9x faster than vips ($(ratio "$v" "$p")x)" "$(at_least "$(ratio "$v" "$p")" 9)"
    goal "within 1.5x of the floor ($(ratio "$p" "$f")x)" "$(at_least 1.5 "$(ratio "$p" "$f")")"
  elif [ "$ncpu" -eq 2 ]; then
    goal "6x faster than ImageMagick ($(ratio "$im" "$p")x)" "$(at_least "$(ratio "$im" "$p")" 6)"
    goal "2.5x faster than vips ($(ratio "$v" "$p")x)" "$(at_least "$(ratio "$v" "$p")" 2.5)"
  else
    goal "3.5x faster than ImageMagick ($(ratio "$im" "$p")x)" "$(at_least "$(ratio "$im" "$p")" 3.5)"
    goal "1.9x faster than vips ($(ratio "$v" "$p")x)" "$(at_least "$(ratio "$v" "$p")" 1.9)"
  fi
  goal "peak memory at most vips ($(( memory[pelmora] / 1024 )) vs $(( memory[vips] / 1024 )) MiB)" \
    "$(at_least "${memory[vips]}" "${memory[pelmora]}")"
  unset seconds memory bytes
done

folder="$pictures/small" folder_name=small
declare -A seconds=() memory=() bytes=() small_seconds=()
for cpus in "$all_cpus" "0"; do
  ncpu=$(taskset -c "$cpus" nproc)
  echo
  echo "Small pictures on $ncpu core(s) (taskset -c $cpus):"
  time_tools "$cpus" pelmora floor
  print_tools pelmora floor
  small_seconds[$ncpu]=${seconds[pelmora]}
  [ "$cpus" = "$all_cpus" ] && small_floor=${seconds[floor]} small_memory=${memory[pelmora]}
done
echo "  goals:"
# Most of this batch is its copies pass: made on every core, it stays near decoding alone.
goal "all cores within 2x of the floor ($(ratio "${small_seconds[$(nproc)]}" "$small_floor")x)" \
  "$(at_least 2 "$(ratio "${small_seconds[$(nproc)]}" "$small_floor")")"
goal "all cores 4x faster than one ($(ratio "${small_seconds[1]}" "${small_seconds[$(nproc)]}")x)" \
  "$(at_least "$(ratio "${small_seconds[1]}" "${small_seconds[$(nproc)]}")" 4)"

echo
echo "Results of both folders:"
identical=1
for name in photos small; do
  for kept in "$cache/kept-$name"-*; do
    diff -r -q "$cache/kept-$name-$(nproc)" "$kept" >/dev/null || { identical=0; echo "  $kept differs"; }
  done
done
goal "byte-identical on all cores, 2 cores and 1 core" "$identical"
# The same filtered rows deflated as before libdeflate (zlib 6, its filtered strategy).
read -r files actual reference < <(python3 "$(dirname "$0")/zlibReference.py" "$cache/kept-photos-$(nproc)" \
  "$cache/kept-small-$(nproc)")
awk -v f="$files" -v a="$actual" -v r="$reference" \
  'BEGIN { printf "  %d PNG files written: %d bytes; with zlib 6 alone: %d bytes (%+.2f %%)\n", f, a, r, (a / r - 1) * 100 }'
goal "output bytes no larger than with zlib 6 alone" "$(at_least "$reference" "$actual")"
rm -rf "$work" "$work.result" "$cache"/kept-*

"$here/outputFormats.sh" "$build" "$cli"
"$here/progressAndStop.sh" "$build" "$cli"
