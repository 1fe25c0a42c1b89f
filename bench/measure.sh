# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: the helpers that read times and print goals.

bytes_in() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
goal() { awk -v name="$1" -v ok="$2" 'BEGIN { printf "    %-58s %s\n", name, ok ? "met" : "NOT met" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a >= b) ? 1 : 0 }'; }

# The pelmora-cli to time: $2 when given, else the one in the build folder $1.
cli_of() {
  local cli=${2:-$1/pelmora-cli}
  [ -x "$cli" ] || { echo "bench: $cli is missing; build it first (make build)" >&2; exit 1; }
  realpath "$cli"
}

# The arguments every benchmark script takes, BUILD_DIR [CLI]: sets build, cli (the pelmora-cli to
# time), repeats (BENCH_REPEATS, default 3), cache and pictures.
bench_arguments() {
  [ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 BUILD_DIR [CLI]" >&2; exit 2; }
  build=$(realpath "$1")
  cli=$(cli_of "$build" "${2:-}")
  repeats=${BENCH_REPEATS:-3}
  cache="$build/bench-cache"
  pictures="$cache/pictures"
}
