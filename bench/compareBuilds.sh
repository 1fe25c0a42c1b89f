#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Runs two builds of pelmora-cli on fresh copies of the same folders with the same options, and
# compares what they did: every file written into OUTPUT and every file in BASE (the sources and
# the copies made beside them) byte for byte, the skip lines on stdout, the exit status, and the
# lines on stderr once sorted (a build may list a folder in another order, and so report its
# pictures in another order). Both builds run at the same paths, since names are in the messages.
# The folders: the benchmark photos, and a mixed folder of every format ImageMagick's convert
# and the vips tools can write here and pelmora-cli reads, with pictures in sub-folders, damaged
# and empty files and a text file; and a small folder whose batch fails before its end. Prints
# one line per folder and option set: "identical", or what differs. Exits 1 when anything differs.
# Usage: bench/compareBuilds.sh OLD_CLI NEW_CLI [BUILD_DIR]   (BUILD_DIR makes the benchmark
# photos and keeps them; default the build folder beside bench/)
set -euo pipefail

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 OLD_CLI NEW_CLI [BUILD_DIR]" >&2; exit 2; }
here=$(realpath "$(dirname "$0")")
for given in "$1" "$2"; do
  [ -x "$given" ] || { echo "compareBuilds: $given is not a program" >&2; exit 2; }
done
old_cli=$(realpath "$1")
new_cli=$(realpath "$2")
build=$(realpath "${3:-$here/../build}")
for tool in convert vips vipsheader cmp; do
  command -v "$tool" >/dev/null || { echo "compareBuilds: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
cache="$build/bench-cache"
pictures="$cache/pictures"
source "$here/pictures.sh"
ensure_bench_pictures
# Its own folder, so that comparisons may run side by side.
work=$(mktemp -d "$cache/compare.XXXXXX")
watermark="$pictures/watermark.png"

option_sets=("" "--format jpeg" "--format same" "--no-copies" "--recursive" "--format webp" "--format avif")

# Makes one file of the mixed folder with the command after the name; says so when it cannot.
made=() unmade=()
make_file() {
  local name=$1
  shift
  if "$@" >/dev/null 2>&1 && [ -e "$mixed/$name" ]; then made+=("$name"); else unmade+=("$name"); rm -f "$mixed/$name"; fi
}

# The mixed folder, cut from one of the photos at 640x400 so that every format stays quick. Names
# differ before the extension, so that every file is written in every format; only grey.jpg and
# grey.png share one, so that their results collide outside --format png.
mixed="$work/mixed"
mkdir -p "$mixed/sub/deeper"
src="$work/source.png"
vips resize "$pictures/base/photo3.jpg" "$src" 0.25
m=$mixed
make_file photo.jpg convert "$src" -quality 90 "$m/photo.jpg"
make_file cmyk.jpg convert "$src" -colorspace CMYK "$m/cmyk.jpg"
make_file rotated.jpg convert "$src" -orient RightTop "$m/rotated.jpg"
make_file grey.jpg convert "$src" -colorspace Gray "$m/grey.jpg"
make_file rgb.png convert "$src" "$m/rgb.png"
make_file alpha.png convert "$src" -alpha set \( -size 640x400 gradient: \) -compose CopyOpacity -composite \
  "PNG32:$m/alpha.png"
make_file deep.png convert "$src" -depth 16 "PNG48:$m/deep.png"
make_file deep-alpha.png convert "$m/alpha.png" -depth 16 "PNG64:$m/deep-alpha.png"
make_file grey.png convert "$src" -colorspace Gray "PNG8:$m/grey.png"
make_file grey-alpha.png convert "$m/alpha.png" -colorspace Gray -type GrayscaleAlpha "$m/grey-alpha.png"
make_file palette.png convert "$src" -colors 200 "PNG8:$m/palette.png"
make_file still.gif convert "$src" -colors 128 "$m/still.gif"
make_file moving.gif convert "$src" \( "$src" -flop \) -loop 0 -colors 128 "$m/moving.gif"
make_file tiff.tif convert "$src" -compress lzw "$m/tiff.tif"
make_file alpha-tiff.tiff convert "$m/alpha.png" "$m/alpha-tiff.tiff"
make_file deep-tiff.tif vips tiffsave "$m/deep.png" "$m/deep-tiff.tif" --compression deflate
make_file webp.webp vips webpsave "$src" "$m/webp.webp" --Q 80
make_file alpha-webp.webp convert "$m/alpha.png" "$m/alpha-webp.webp"
make_file bmp.bmp convert "$src" "$m/bmp.bmp"
make_file alpha-bmp.bmp convert "$m/alpha.png" "BMP3:$m/alpha-bmp.bmp"
make_file ppm.ppm vips ppmsave "$src" "$m/ppm.ppm"
make_file grey-pgm.pgm convert "$src" -colorspace Gray "$m/grey-pgm.pgm"
make_file jp2.jp2 vips jp2ksave "$src" "$m/jp2.jp2"
make_file avif.avif vips heifsave "$src" "$m/avif.avif" --compression av1 --Q 60
make_file jxl.jxl vips jxlsave "$src" "$m/jxl.jxl"
make_file hdr.hdr vips radsave "$src" "$m/hdr.hdr"
make_file vips.v vips copy "$src" "$m/vips.v"
make_file dds.dds convert "$src" "$m/dds.dds"
make_file ico.ico convert "$src" -resize 256x160 "$m/ico.ico"
make_file psd.psd convert "$src" "$m/psd.psd"
make_file sgi.sgi convert "$src" "$m/sgi.sgi"
make_file pcx.pcx convert "$src" "$m/pcx.pcx"
make_file tga.tga convert "$src" "$m/tga.tga"
make_file xpm.xpm convert "$src" -resize 160x100 -colors 16 "$m/xpm.xpm"
make_file xbm.xbm convert "$src" -resize 160x100 "$m/xbm.xbm"
make_file icns.icns convert "$src" -resize 128x128! "$m/icns.icns"
# Names whose byte order and whose listing order may not agree.
make_file "Été.jpg" cp "$m/photo.jpg" "$m/Été.jpg"
make_file "with space.png" cp "$m/rgb.png" "$m/with space.png"
make_file "_first.gif" cp "$m/still.gif" "$m/_first.gif"
make_file sub/inner.jpg convert "$src" -resize 50% "$m/sub/inner.jpg"
make_file sub/inner.png convert "$src" -resize 50% "$m/sub/inner.png"
make_file sub/deeper/inner.gif convert "$src" -resize 25% "$m/sub/deeper/inner.gif"
make_file sub/deeper/inner.webp vips webpsave "$src" "$m/sub/deeper/inner.webp"
# What must be skipped, each with its own line.
make_file notes.txt bash -c "echo 'not a picture' >'$m/notes.txt'"
make_file fake.jpg bash -c "echo 'not a JPEG either' >'$m/fake.jpg'"
make_file empty.jpg touch "$m/empty.jpg"
make_file cut.jpg bash -c "head -c 30000 '$m/photo.jpg' >'$m/cut.jpg'"
make_file sub/notes.txt bash -c "echo 'not a picture' >'$m/sub/notes.txt'"
echo "Mixed folder: ${#made[@]} files (${made[*]})"
[ ${#unmade[@]} -eq 0 ] || echo "  could not make: ${unmade[*]}"

# A batch that fails before its end: an empty PNG stops the watermark pass.
failing="$work/failing"
mkdir -p "$failing"
cp "$m/photo.jpg" "$m/rgb.png" "$m/alpha.png" "$failing/"
touch "$failing/empty.png"

# Runs the CLI $1 with the options $2 on a fresh copy of $3 at the same paths every time, and
# keeps everything it did in $4.
run_build() {
  local cli=$1 opts=$2 folder=$3 kept=$4 run="$work/run" status=0
  rm -rf "$run" && mkdir -p "$run/out" && cp -a "$folder" "$run/base"
  # shellcheck disable=SC2086  # the options are words without spaces
  "$cli" $opts "$run/base" "$watermark" "$run/out" >"$run/stdout" 2>"$run/stderr" </dev/null || status=$?
  echo "$status" >"$run/status"
  rm -rf "$kept" && mv "$run" "$kept"
}

# Prints what differs between the runs kept in $1 and $2, nothing when they did the same.
differences() {
  local a=$1 b=$2 path
  for tree in base out; do
    while IFS= read -r path; do echo "$tree/${path#./} (only the old build's)"; done < <(comm -23 \
      <(cd "$a/$tree" && find . -mindepth 1 | sort) <(cd "$b/$tree" && find . -mindepth 1 | sort))
    while IFS= read -r path; do echo "$tree/${path#./} (only the new build's)"; done < <(comm -13 \
      <(cd "$a/$tree" && find . -mindepth 1 | sort) <(cd "$b/$tree" && find . -mindepth 1 | sort))
    while IFS= read -r path; do
      cmp -s "$a/$tree/$path" "$b/$tree/$path" || echo "$tree/${path#./} (bytes)"
    done < <(comm -12 <(cd "$a/$tree" && find . -type f | sort) <(cd "$b/$tree" && find . -type f | sort))
  done
  if ! cmp -s "$a/stdout" "$b/stdout"; then
    if cmp -s <(sort "$a/stdout") <(sort "$b/stdout"); then
      echo "stdout (the same skip lines in another order)"
    else
      echo "stdout"
    fi
  fi
  # A picture's number, "(3 of 10)", is its place in the listing, which another order moves.
  cmp -s <(sed 's/ ([0-9]* of [0-9]*)$//' "$a/stderr" | sort) <(sed 's/ ([0-9]* of [0-9]*)$//' "$b/stderr" | sort) ||
    echo "stderr"
  cmp -s "$a/status" "$b/status" || echo "exit status ($(cat "$a/status") against $(cat "$b/status"))"
}

echo "Old: $old_cli"
echo "New: $new_cli"
all_same=1
for folder_name in photos mixed failing; do
  case $folder_name in
    photos) folder="$pictures/base" ;;
    mixed) folder=$mixed ;;
    failing) folder=$failing ;;
  esac
  for opts in "${option_sets[@]}"; do
    run_build "$old_cli" "$opts" "$folder" "$work/old"
    run_build "$new_cli" "$opts" "$folder" "$work/new"
    found=$(differences "$work/old" "$work/new")
    label=$(printf '%-7s %-14s' "$folder_name" "${opts:-(none)}")
    if [ -z "$found" ]; then
      echo "  $label identical (exit status $(cat "$work/old/status"), $(find "$work/old/out" -type f | wc -l) results)"
    elif [ "$found" = "stdout (the same skip lines in another order)" ]; then
      echo "  $label identical but for the order of the skip lines on stdout"
    else
      all_same=0
      echo "  $label differ: $(echo "$found" | paste -s -d ',' | sed 's/,/, /g')"
    fi
  done
done
rm -rf "$work"
[ "$all_same" -eq 1 ]
