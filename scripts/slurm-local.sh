#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A single-node Slurm cluster on this machine, for the cluster tests and for trying the
# job-array script: munged, slurmctld and slurmd run as root with everything (key,
# slurm.conf, state, logs) under one folder.
#   scripts/slurm-local.sh start   installs what is missing, starts, waits until the node is idle
#   scripts/slurm-local.sh stop    stops the daemons this script started
# Then point the client commands at it: export SLURM_CONF=$SLURM_LOCAL_DIR/slurm.conf
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${SLURM_LOCAL_DIR:-/tmp/sonoglyph-slurm}
conf=$dir/slurm.conf
socket=$dir/munge/munge.socket

fail() {
  echo "slurm-local: $*" >&2
  exit 1
}

# Sends TERM to the daemon of `pidfile`, then KILL after 10 s; no pid file, nothing to do.
stop_daemon() {
  local pidfile=$1 pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}

stop() {
  stop_daemon "$dir/slurmd.pid"
  stop_daemon "$dir/slurmctld.pid"
  stop_daemon "$dir/munge/munged.pid"
}

# Shows the last lines of every log when the cluster did not come up.
start_failed() {
  for log in "$dir"/*.log "$dir"/munge/*.log; do
    [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; } >&2
  done
  stop
  fail "$1"
}

start() {
  [ "$(id -u)" -eq 0 ] || fail "start needs root: slurmd and munged run as root"
  scripts/install-deps.sh scripts/cluster/packages.txt
  stop
  rm -rf "$dir"
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
  chmod 700 "$dir/munge"

  # A fresh key for each start: only this machine's daemons share it.
  mungekey --create --keyfile="$dir/munge/munge.key" --force
  chmod 600 "$dir/munge/munge.key"
  timeout 30 munged --force --socket="$socket" --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" ||
    start_failed "munged did not start"
  timeout 10 munge --socket="$socket" -n | timeout 10 unmunge --socket="$socket" >/dev/null || start_failed "munge cannot round-trip a credential"

  # The node line as slurmd itself detects this host: its CPUs and memory.
  local node host
  node=$(timeout 30 slurmd -C | head -n 1)
  host=$(hostname -s)
  cat >"$conf" <<CONF
ClusterName=sonoglyph
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=16817
SlurmdPort=16818
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=local Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$conf
  timeout 30 slurmctld -f "$conf" -c || start_failed "slurmctld did not start"
  timeout 30 slurmd -f "$conf" || start_failed "slurmd did not start"
  for _ in $(seq 120); do
    case $(timeout 10 sinfo -h -o %T 2>/dev/null) in
    idle*) echo "slurm-local: up; export SLURM_CONF=$conf"; return 0 ;;
    esac
    sleep 0.5
  done
  start_failed "the node did not become idle within 60 s"
}

case ${1:-} in
start) start ;;
stop) stop ;;
*) fail "usage: $0 start|stop" ;;
esac
