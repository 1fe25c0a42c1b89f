#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# slurmJobArray.sh CLI SOURCE_DIR: starts a one-node Slurm cluster of its own (munged, slurmctld
# and slurmd from Debian's packages, as root, in a scratch folder, on ports of its own), submits
# docs/slurm/pelmora-array.sbatch as `sbatch --array=0-3`, and checks that the four shards wrote
# together exactly what one plain run writes, byte for byte. Exits 77 (skipped) with the reason
# where such a cluster cannot be started here (not root, a daemon missing or not starting). Every
# wait is bounded; the daemons it started are stopped, by their process ids, on every way out.
set -euo pipefail
cli=$(realpath "${1:?usage: slurmJobArray.sh CLI SOURCE_DIR}")
source_dir=$(realpath "${2:?usage: slurmJobArray.sh CLI SOURCE_DIR}")

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "starting slurmctld, slurmd and munged needs root"
for tool in munged slurmctld slurmd sbatch sinfo convert timeout; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh --test installs it)"
done

work=$(mktemp -d /tmp/pelmora-slurm-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  # Jobs still running (a wait that ran out) end with our cluster, not after it.
  if [ -n "${SLURM_CONF:-}" ]; then timeout 10 scancel --partition=pelmora >/dev/null 2>&1 || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
within() {
  local limit=$1; shift
  for _ in $(seq $((limit * 5))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}
log_tail() { tail -n 5 "$work/$1" 2>/dev/null | tr '\n' ' '; }

# munged, on its own socket with its own key.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/key" bs=1024 count=1 status=none
chmod 400 "$work/munge/key"
munged --force --key-file="$work/munge/key" --socket="$work/munge/socket" --pid-file="$work/munge/pid" \
  --log-file="$work/munge/log" --seed-file="$work/munge/seed" 2>"$work/munged.err" ||
  skip "munged does not start here: $(tr '\n' ' ' <"$work/munged.err")"
within 10 test -s "$work/munge/pid" || skip "munged wrote no pid file"
pids+=("$(cat "$work/munge/pid")")

# Ports of our own, away from a cluster this machine may run.
port=$((20000 + $$ % 20000))
host=$(hostname -s)
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=pelmoratest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
PlugStackConfig=$work/plugstack.conf
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=pelmora Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
: >"$work/plugstack.conf"
export SLURM_CONF=$work/slurm.conf

slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" >"$work/slurmd.out" 2>&1 &
pids+=($!)
node_idle() { [ "$(sinfo -h -n "$host" -o %t 2>/dev/null)" = idle ]; }
within 60 node_idle ||
  skip "the one-node cluster did not come up within 60 s: slurmctld: $(log_tail slurmctld.log) slurmd: $(log_tail slurmd.log)"

# One folder: copies, a clash of names for --format jpeg, a sub-folder, an entry that is no picture.
make_folder() {
  mkdir -p "$1/sub"
  for i in 0 1 2 3 4 5 6 7 8 9; do
    convert -size "$((20 + i))x16" "xc:rgb($((i * 25)),90,160)" "$1/p$i.jpg"
    convert -size "16x$((12 + i))" "xc:rgb(30,$((i * 25)),60)" "$1/q$i.png"
  done
  cp "$1/p1.jpg" "$1/q1.jpg"
  convert -size 24x24 xc:orange "$1/sub/inner.gif"
  echo "not a picture" >"$1/notes.txt"
}
convert -size 40x20 xc:'rgba(255,255,255,0.5)' "$work/logo.png"
make_folder "$work/fixture"
status=0
for options in "" "--format jpeg --recursive"; do
  mkdir -p "$work/plain" "$work/shared"
  cp -a "$work/fixture" "$work/plain/base"
  cp -a "$work/fixture" "$work/shared/base"
  mkdir -p "$work/plain/out" "$work/shared/out" "$work/reports"
  # shellcheck disable=SC2086
  "$cli" $options "$work/plain/base" "$work/logo.png" "$work/plain/out" >"$work/plain.out" 2>&1 || true
  if ! PELMORA_CLI=$cli PELMORA_OPTIONS=$options PELMORA_BASE=$work/shared/base PELMORA_WATERMARK=$work/logo.png \
    PELMORA_OUTPUT=$work/shared/out PELMORA_REPORTS=$work/reports \
    timeout 180 sbatch --wait --array=0-3 --cpus-per-task=1 --output="$work/task-%a.log" -D "$work" \
    "$source_dir/docs/slurm/pelmora-array.sbatch" >"$work/sbatch.out" 2>&1; then
    echo "FAIL [$options]: the job array failed or took over 180 s: $(tr '\n' ' ' <"$work/sbatch.out")"
    for log in "$work"/task-*.log; do echo "--- $log"; cat "$log"; done
    status=1
  fi
  if diff -r "$work/plain/base" "$work/shared/base" >"$work/diff" && diff -r "$work/plain/out" "$work/shared/out" \
    --exclude='.pelmora-done*' >>"$work/diff"; then
    echo "ok [$options]: 4 array tasks wrote $(find "$work/shared/out" -type f | wc -l) results, as one run"
  else
    echo "FAIL [$options]: the shards' files differ from one run's:"
    cat "$work/diff"
    status=1
  fi
  for k in 0 1 2 3; do
    tail -n 1 "$work/reports/shard-$k.jsonl" | grep -q '"exit_status":0' ||
      { echo "FAIL [$options]: task $k did not end well: $(tail -n 1 "$work/reports/shard-$k.jsonl")"; status=1; }
  done
  rm -rf "$work/plain" "$work/shared" "$work/reports" "$work"/task-*.log
done
exit $status
