#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Takes the README's pictures: the window, and its options dialog previewing a photograph. Runs the
# real program under a virtual X server, types into it and clicks as a user would, and grabs its
# windows. Usage: scripts/screenshot.sh [BUILD] [DOCS]   (defaults: build, docs)
# Writes DOCS/window.png (first start), DOCS/window-changed.png (fields filled, options kept from
# an earlier run), DOCS/options.png, DOCS/window-de.png (the window under LANG=de_DE.UTF-8) and
# DOCS/done-details.png (the Done box of a batch with skipped entries, its details shown). The photograph is PELMORA_PHOTO, by default one of
# the MATE desktop's wallpapers.
set -euo pipefail

title="Pelmora by Ostrevin"
dialog_title="Watermark options"
photo=${PELMORA_PHOTO:-/usr/share/backgrounds/mate/nature/Garden.jpg}

# The id of the window named exactly $1, once it is mapped; fails after 10 s.
window_named() {
  local id=""
  for _ in $(seq 100); do
    id=$(xwininfo -name "$1" 2>/dev/null | awk '/Window id:/ {print $4}') || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "screenshot: the window \"$1\" did not appear" >&2
  return 1
}

# Clicks at x y inside window $1, then types $4 when given.
click_and_type() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  [ -n "${4:-}" ] && xdotool type --delay 2 "$4"
  sleep 0.2
}

# Runs inside the virtual display.
grab() {
  local window=$1 docs=$2 scratch=$3 id pid dialog
  # The plain window, with the options as they are on a first start.
  XDG_CONFIG_HOME="$scratch/first-start" QT_QPA_PLATFORM=xcb "$window" &
  pid=$!
  id=$(window_named "$title")
  sleep 1  # let the first paint finish
  import -window "$id" "$docs/window.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  # Options kept from an earlier run: a corner logo at a third of the picture, slightly see-through.
  mkdir -p "$scratch/kept/pelmora"
  printf '[placement]\nsize=35\nposition=bottom-right\nopacity=85\n' >"$scratch/kept/pelmora/pelmora.conf"
  XDG_CONFIG_HOME="$scratch/kept" QT_QPA_PLATFORM=xcb "$window" &
  pid=$!
  id=$(window_named "$title")
  sleep 0.5
  click_and_type "$id" 300 17 "$scratch/photos"
  click_and_type "$id" 300 50 "$scratch/logo.png"
  click_and_type "$id" 300 83 "$scratch/marked"
  import -window "$id" "$docs/window-changed.png"
  click_and_type "$id" 140 122
  dialog=$(window_named "$dialog_title")
  sleep 3  # the photograph is decoded and shrunk once, then watermarked
  import -window "$dialog" "$docs/options.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  # The window in German.
  LANG=de_DE.UTF-8 LC_ALL= LANGUAGE= XDG_CONFIG_HOME="$scratch/first-start" QT_QPA_PLATFORM=xcb "$window" &
  pid=$!
  id=$(window_named "Pelmora von Ostrevin")
  sleep 1
  import -window "$id" "$docs/window-de.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  # A batch with a text file and a cut-off photograph: the Done box, with its details open.
  XDG_CONFIG_HOME="$scratch/first-start" QT_QPA_PLATFORM=xcb "$window" &
  pid=$!
  id=$(window_named "$title")
  sleep 0.5
  click_and_type "$id" 300 17 "$scratch/mixed"
  click_and_type "$id" 300 50 "$scratch/logo.png"
  click_and_type "$id" 300 83 "$scratch/marked"
  click_and_type "$id" 340 122
  dialog=$(window_named "Done!")
  sleep 0.5
  # From OK, Tab reaches "Show Details...".
  xdotool key --window "$dialog" Tab space
  sleep 1
  import -window "$dialog" "$docs/done-details.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

if [ "${1:-}" = "--inside-display" ]; then
  grab "$2" "$3" "$4"
  exit
fi

build=${1:-build}
docs=${2:-docs}
window="$build/pelmora"

[ -x "$window" ] || { echo "screenshot: $window is not built; run 'make build' first" >&2; exit 1; }
[ -r "$photo" ] || { echo "screenshot: no photograph at $photo; set PELMORA_PHOTO" >&2; exit 1; }
for tool in xvfb-run xwininfo xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
mkdir -p "$docs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/photos" "$scratch/marked" "$scratch/mixed"
cp "$photo" "$scratch/photos/"
cp "$photo" "$scratch/mixed/garden.jpg"
head -c 20000 "$photo" >"$scratch/mixed/cut-off.jpg"
echo "prices for the catalogue" >"$scratch/mixed/notes.txt"
# A white word with a dark outline on a clear background: reads on light and dark photographs.
convert -size 900x300 xc:none -font DejaVu-Sans-Bold -pointsize 150 -fill 'rgba(255,255,255,0.9)' \
  -stroke 'rgba(0,0,0,0.6)' -strokewidth 4 -gravity center -annotate 0 'Pelmora' "PNG32:$scratch/logo.png"

xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$0" --inside-display "$window" "$docs" "$scratch"
echo "screenshot: wrote $docs/window.png, $docs/window-changed.png, $docs/options.png, $docs/window-de.png and $docs/done-details.png"
