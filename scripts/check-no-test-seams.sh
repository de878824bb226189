#!/bin/sh
# Fails when a built library carries test machinery: a function or type of
# ours (namespace qv) named for a fault or a probe, or a text naming the
# engine's test seams. The simulated faults and the engine probe live in the
# test-only library tests/common, linked by the tests alone.
# Allowed: ProbeUserFolder, which finds the user's folder for the product;
# "default" in a name is no fault.
# usage: check-no-test-seams.sh LIBRARY
set -eu
# Only a symbol's own name counts, not its parameters' types (a product type
# such as NamedUniformFault describes a user's value, not a seam).
symbols=$(nm -C "$1" | sed -e 's/(.*//' -e 's/[Dd]efault//g' | grep -E 'qv::[A-Za-z_:]*([Ff]ault|[Pp]robe)' | grep -v 'qv::ProbeUserFolder' || true)
texts=$(strings -a "$1" | grep -E 'EngineFault|EngineProbe|engine_faults|fault_seam|seamAllocate' || true)
if [ -n "$symbols$texts" ]; then
    echo "test machinery in $1:"
    printf '%s\n%s\n' "$symbols" "$texts" | sort -u | head -40
    exit 1
fi
echo "no fault seams or probes in $1"
