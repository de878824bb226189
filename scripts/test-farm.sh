#!/bin/sh
# Renders the aurora example on a one-node Slurm cluster as an array job (no
# display on the node) and checks every frame against a single-process
# render: PNG byte for byte, EXR by pixels (idiff; its header carries a date).
# A job whose code fails must fail its tasks. The cluster lives in a scratch
# folder, on loopback ports chosen free, with the daemons in the foreground;
# every process started here is stopped on exit, failed or not.
# usage: scripts/test-farm.sh [BUILD]   (a Linux build folder, default build/)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "test-farm: run as root: slurmd starts each job as its user" >&2
    exit 2
fi
scripts/install-deps.sh farm
started=$(date +%s)

scratch=$(mktemp -d /tmp/qv-farm-XXXXXX)
# From here on every Slurm command, scancel in the clean-up too, talks to this
# cluster only, never to one the machine belongs to.
export SLURM_CONF="$scratch/slurm.conf"
pids=""
cleanup() {
    status=$?
    trap - EXIT INT TERM
    if [ -n "$pids" ]; then
        scancel --full --quiet --user="$(id -u)" 2>/dev/null || true
        wait_for "no job left" 30 "[ -z \"\$(squeue -h 2>/dev/null)\" ]" || true
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null || true
        for pid in $pids; do
            wait_for "process $pid to end" 30 "! kill -0 $pid 2>/dev/null" || kill -9 "$pid" 2>/dev/null || true
        done
        wait 2>/dev/null || true
    fi
    if [ "$status" -ne 0 ]; then
        for log in "$scratch"/*.log "$scratch"/jobs/*.log; do
            [ -f "$log" ] && { echo "--- $log"; tail -n 25 "$log"; }
        done
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Polls CONDITION (a shell test) every 0.2 s for at most SECONDS.
wait_for() {
    what=$1 tries=$(($2 * 5))
    while ! eval "$3"; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            echo "test-farm: gave up waiting for $what" >&2
            return 1
        fi
        sleep 0.2
    done
}

# Two free loopback ports: the controller's and the node daemon's.
set -- $(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
ctld_port=$1 slurmd_port=$2

munge_socket=$scratch/munge.socket
mungekey --create --keyfile="$scratch/munge.key"
chmod 600 "$scratch/munge.key"
munged --foreground --force --socket="$munge_socket" --key-file="$scratch/munge.key" \
    --pid-file="$scratch/munged.pid" --log-file="$scratch/munged.log" --seed-file="$scratch/munge.seed" \
    2>>"$scratch/munged.log" &
pids="$pids $!"
wait_for munged 60 "munge -n -S '$munge_socket' 2>/dev/null | unmunge -S '$munge_socket' >/dev/null 2>&1"

mkdir -p "$scratch/state" "$scratch/spool" "$scratch/jobs" "$scratch/farm" "$scratch/single"
cat >"$SLURM_CONF" <<CONF
ClusterName=qvfarm
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$munge_socket
CredType=cred/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=qvnode NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$(nproc) State=UNKNOWN
PartitionName=render Nodes=qvnode Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -D -i 2>"$scratch/slurmctld.err" &
pids="$pids $!"
slurmd -D -N qvnode 2>"$scratch/slurmd.err" &
pids="$pids $!"
wait_for "the node to be idle" 60 "sinfo -h -n qvnode -o %T 2>/dev/null | grep -qx idle"

first=0 last=7 chunk=3
frames=$first-$last
render="--code $root/examples/aurora.shadertoy.glsl --language shadertoy --size 160x90 --fps 24"
tasks=$(((last - first) / chunk))
# Submits an array job over the frames; its exit status is the worst task's.
submit() {
    name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY sbatch --wait --quiet --array="0-$tasks" --chdir="$scratch" \
        --output="$scratch/jobs/%x-%a.log" --job-name="$name" "$root/scripts/farm/render-chunk.sbatch" \
        "$frames" "$chunk" "$build/qvhost" "$@"
}

for type in png exr; do
    # shellcheck disable=SC2086
    "$build/qvhost" render $render --frames "$frames" --out "$scratch/single/aurora-####.$type" >/dev/null
    shift $#
    # shellcheck disable=SC2086
    set -- "aurora-$type" $render --out "$scratch/farm/aurora-####.$type"
    submit "$@" || { echo "test-farm: the $type array job failed (status $?)" >&2; exit 1; }
done

for f in $(seq -f %04g "$first" "$last"); do
    cmp "$scratch/single/aurora-$f.png" "$scratch/farm/aurora-$f.png"
    idiff -fail 0 -warn 0 "$scratch/single/aurora-$f.exr" "$scratch/farm/aurora-$f.exr" >/dev/null ||
        { echo "test-farm: frame $f of the EXR job differs from the single render" >&2; exit 1; }
done

printf 'void main(){ outColor = vec4(1.0) oops }\n' >"$scratch/bad.glsl"
if submit bad --code "$scratch/bad.glsl" --size 16x16 --out "$scratch/farm/bad-####.png" 2>/dev/null; then
    echo "test-farm: an array job whose code does not compile succeeded" >&2
    exit 1
fi
grep -q "ERROR::SHADER" "$scratch/jobs/bad-0.log" ||
    { echo "test-farm: the failed task's log lacks the compile error" >&2; exit 1; }

echo "test-farm: $((last - first + 1)) frames as a $((tasks + 1))-task array job equal the single render (PNG and EXR)," \
    "failures fail the tasks ($(($(date +%s) - started)) s)"
