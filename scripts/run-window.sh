#!/usr/bin/env bash
# Opens Pelmora's window. Without a display it says so and points to the command line instead.
# Usage: scripts/run-window.sh [BUILD/pelmora]
set -euo pipefail

window=${1:-build/pelmora}
cli="$(dirname "$window")/pelmora-cli"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<EOF2
pelmora: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
This happens over ssh without X forwarding, in a container or on a text console.
The command line runs exactly the batch that "Watermark!" runs:

    $cli BASE WATERMARK OUTPUT

for example: $cli ~/Pictures ~/logo.png ~/Marked
EOF2
  exit 1
fi

if [ ! -x "$window" ]; then
  echo "pelmora: $window is not built yet; run 'make build' first." >&2
  exit 1
fi

exec "$window"
