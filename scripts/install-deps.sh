#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Installs the Debian packages Pelmora needs, in parts, and does nothing when they are present.
#   scripts/install-deps.sh           what building, running and packaging need (make run, make package)
#   scripts/install-deps.sh --test    that and what the tests, fuzzing and the benchmark need (make test)
#   scripts/install-deps.sh --test --bench   that and the photographs the benchmark's pictures are
#                                     cut from (make bench); the tests never need them
#   add --check to install nothing and only say, through the exit code, whether all are present.
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  libvips-dev libtiff-dev liblcms2-dev libexif-dev libexiv2-dev zlib1g-dev libcli11-dev libtomlplusplus-dev
  librsvg2-dev
  qt6-base-dev libqt6svg6 libgl-dev libxkbcommon-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  fonts-dejavu-core
  dpkg-dev file
  nlohmann-json3-dev
)

test_packages=(
  libgtest-dev libgmock-dev libpng-dev
  libvips-tools imagemagick netpbm strace python3 libimage-exiftool-perl librsvg2-bin
  xvfb xauth x11-apps x11-utils
  xdotool
  desktop-file-utils appstream man-db lintian
  time hyperfine util-linux
  clang libclang-rt-14-dev
  clang-tidy cppcheck
  slurmctld slurmd slurm-client munge
)

# Wallpapers that are photographs, from which bench/make_bench_pictures cuts its folders.
bench_packages=(
  mate-backgrounds
)

packages=("${build_packages[@]}")
check_only=false
for arg in "$@"; do
  case $arg in
    --test) packages+=("${test_packages[@]}") ;;
    --bench) packages+=("${bench_packages[@]}") ;;
    --check) check_only=true ;;
    *) echo "usage: $0 [--test] [--bench] [--check]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
$check_only && exit 1

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
