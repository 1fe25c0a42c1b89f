#!/usr/bin/env bash
# Times one batch (PNG copies of the non-PNG pictures, then every PNG watermarked into a folder)
# done by pelmora-cli, by ImageMagick's convert, by the vips command-line tools, and a floor that
# only decodes every input and writes it uncompressed; on all cores and on 2 cores, each several
# times. Prints the median wall time, its ratio to pelmora-cli, peak memory and output bytes.
# Usage: bench/run.sh BUILD_DIR      (BENCH_REPEATS=N sets the runs per tool, default 3)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
repeats=${BENCH_REPEATS:-3}
cache="$build/bench-cache"
pictures="$cache/pictures"
watermark="$pictures/watermark.png"
work="$cache/work"
cli="$build/pelmora-cli"

for tool in convert identify vips vipsheader /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: $cli is missing; build it first (make build)" >&2; exit 1; }
cmake --build "$build" --target make_bench_pictures decode_floor pngwrite_bench >/dev/null

# Bump when make_bench_pictures changes, so that old caches are made again.
pictures_version=1
if [ "$(cat "$pictures/ready" 2>/dev/null)" != "$pictures_version" ]; then
  echo "Making the benchmark pictures in $pictures ..."
  rm -rf "$pictures"
  "$build/bench/make_bench_pictures" "$pictures/base" "$watermark"
  echo "$pictures_version" >"$pictures/ready"
fi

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

bytes_in() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }'; }

# Runs a job once on fresh folders; leaves "seconds peak-KiB output-bytes" in $work/result.
run_once() {
  local job=$1 cpus=$2 base="$work/base" out="$work/out" stats="$work/stats"
  rm -rf "$work" && mkdir -p "$work" "$out" && cp -r "$pictures/base" "$base"
  local before
  before=$(bytes_in "$base")
  # GNU time's peak memory is the largest of the job's processes, children included.
  if ! /usr/bin/time -f '%e %M' -o "$stats" taskset -c "$cpus" bash -c "$job '$base' '$out'" >/dev/null; then
    echo "bench: $job failed" >&2
    exit 1
  fi
  echo "$(cat "$stats") $(( $(bytes_in "$out") + $(bytes_in "$base") - before ))" >"$work.result"
}
export -f job_pelmora job_magick job_vips job_floor
export watermark cli build

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

all_cpus="0-$(( $(nproc) - 1 ))"
echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $repeats runs per tool"
echo "Pictures: $(ls "$pictures/base" | wc -l) in the base folder, $(vipsheader -f width "$watermark")x$(vipsheader -f height "$watermark") watermark"
for f in "$pictures/base"/*; do printf '  %s: %s\n' "$(basename "$f")" "$(vipsheader "$f" | cut -d: -f2)"; done

echo
echo "PNG writer alone, one picture in memory (all cores):"
"$build/bench/pngwrite_bench" --repeats "$repeats" "$pictures/base/scene1.png" | sed 's/^/  /'

for cpus in "$all_cpus" "0,1"; do
  ncpu=$(taskset -c "$cpus" nproc)
  echo
  echo "Batch on $ncpu cores (taskset -c $cpus):"
  printf '  %-14s %10s %14s %10s %14s\n' tool 'median s' 'vs pelmora' 'peak MiB' 'output bytes'
  declare -A seconds=() memory=() bytes=()
  for tool in pelmora magick vips floor; do
    times=() peak=0
    for ((i = 0; i < repeats; i++)); do
      run_once "job_$tool" "$cpus"
      read -r t m b <"$work.result"
      times+=("$t")
      (( m > peak )) && peak=$m
      bytes[$tool]=$b
    done
    seconds[$tool]=$(printf '%s\n' "${times[@]}" | median)
    memory[$tool]=$peak
  done
  for tool in pelmora magick vips floor; do
    awk -v tool="$tool" -v s="${seconds[$tool]}" -v p="${seconds[pelmora]}" -v m="${memory[$tool]}" \
      -v b="${bytes[$tool]}" 'BEGIN { printf "  %-14s %10.2f %13.2fx %10.0f %14d\n", tool, s, s / p, m / 1024, b }'
  done
  awk -v p="${bytes[pelmora]}" -v m="${bytes[magick]}" \
    'BEGIN { printf "  output bytes of pelmora over ImageMagick: %+.2f %%\n", (p / m - 1) * 100 }'
  # The goals, as ratios within this run.
  awk -v all="$([ "$cpus" = "$all_cpus" ] && echo 1 || echo 0)" -v p="${seconds[pelmora]}" \
    -v im="${seconds[magick]}" -v v="${seconds[vips]}" -v f="${seconds[floor]}" \
    -v pm="${memory[pelmora]}" -v vm="${memory[vips]}" -v pb="${bytes[pelmora]}" -v ib="${bytes[magick]}" '
    function goal(name, ok) { printf "    %-44s %s\n", name, ok ? "met" : "NOT met" }
    BEGIN {
      print "  goals:"
      if (all) {
        goal(sprintf("5x faster than ImageMagick (%.2fx)", im / p), im / p >= 5)
        goal(sprintf("3x faster than vips (%.2fx)", v / p), v / p >= 3)
        goal(sprintf("within 3x of the floor (%.2fx)", p / f), p / f <= 3)
      } else {
        goal(sprintf("2x faster than vips (%.2fx)", v / p), v / p >= 2)
      }
      goal(sprintf("bytes at most 5 %% above ImageMagick (%+.2f %%)", (pb / ib - 1) * 100), pb <= ib * 1.05)
      goal(sprintf("peak memory at most vips (%d vs %d MiB)", pm / 1024, vm / 1024), pm <= vm)
    }'
  unset seconds memory bytes
done
rm -rf "$work" "$work.result"
