# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: makes the benchmark pictures in $pictures once, and again
# whenever make_bench_pictures changes. Needs $build and $pictures set.

# Bump when make_bench_pictures changes, so that old caches are made again.
pictures_version=3

ensure_bench_pictures() {
  cmake --build "$build" --target make_bench_pictures >/dev/null
  if [ "$(cat "$pictures/ready" 2>/dev/null)" != "$pictures_version" ]; then
    echo "Making the benchmark pictures in $pictures ..."
    rm -rf "$pictures"
    "$build/bench/make_bench_pictures" "$pictures/base" "$pictures/watermark.png" "$pictures/small"
    echo "$pictures_version" >"$pictures/ready"
  fi
}
