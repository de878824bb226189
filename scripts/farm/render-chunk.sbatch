#!/bin/sh
#SBATCH --job-name=quorvel
# A Slurm array job that renders a frame range in chunks: array task T renders
# frames FIRST+T*CHUNK to FIRST+T*CHUNK+CHUNK-1 (at most LAST) with one qvhost
# process, so a frame that fails fails its task, and only that task is rerun.
#
# usage: sbatch --array=0-N scripts/farm/render-chunk.sbatch FIRST-LAST CHUNK QVHOST RENDER-OPTIONS...
#   N = (LAST - FIRST) / CHUNK; RENDER-OPTIONS are qvhost render's, --out a frame pattern
#   and without --frames. Nodes need no display (the engine renders through EGL).
set -eu
if [ $# -lt 4 ]; then
    echo "usage: sbatch --array=0-N $0 FIRST-LAST CHUNK QVHOST RENDER-OPTIONS..." >&2
    exit 2
fi
range=$1 chunk=$2 qvhost=$3
shift 3
first=${range%-*} last=${range#*-}
task=${SLURM_ARRAY_TASK_ID:?not an array task: submit with sbatch --array=0-N}
start=$((first + task * chunk))
end=$((start + chunk - 1))
if [ "$end" -gt "$last" ]; then
    end=$last
fi
if [ "$start" -gt "$last" ]; then
    echo "task $task: past the last frame $last: nothing to render"
    exit 0
fi
exec "$qvhost" render "$@" --frames "$start-$end"
