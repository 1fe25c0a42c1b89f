#!/usr/bin/env bash
# Takes the README's picture of the window: runs the real program under a virtual X server and
# grabs its window. Usage: scripts/screenshot.sh [BUILD] [OUTPUT.png]   (defaults: build, docs/window.png)
set -euo pipefail

title="Pelmora by Ostrevin"

# Runs inside the virtual display: start the window, wait until it is mapped and painted, grab it.
grab() {
  local window=$1 output=$2 id="" pid
  QT_QPA_PLATFORM=xcb "$window" &
  pid=$!
  for _ in $(seq 100); do
    id=$(xwininfo -name "$title" 2>/dev/null | awk '/Window id:/ {print $4}') || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "screenshot: the window did not appear" >&2
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  sleep 1  # let the first paint finish
  import -window "$id" "$output"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

if [ "${1:-}" = "--inside-display" ]; then
  grab "$2" "$3"
  exit
fi

build=${1:-build}
output=${2:-docs/window.png}
window="$build/pelmora"

[ -x "$window" ] || { echo "screenshot: $window is not built; run 'make build' first" >&2; exit 1; }
for tool in xvfb-run xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
mkdir -p "$(dirname "$output")"


xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
  "$0" --inside-display "$window" "$output"
echo "screenshot: wrote $output"
