#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and running Pelmora need.
# Does nothing when they are all present. Usage: scripts/install-deps.sh [--gui] [--dev]
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libvips-dev libvips-tools libpng-dev zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libcli11-dev
  qt6-base-dev libgl-dev libxkbcommon-dev
  imagemagick xvfb xauth x11-apps x11-utils fonts-dejavu-core desktop-file-utils
  time hyperfine util-linux
  clang libclang-rt-14-dev python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
