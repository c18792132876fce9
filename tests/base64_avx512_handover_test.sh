#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails where a public codec function, at 4 KiB, executes more than half of
# the AVX2 path's instructions on a CPU with what the AVX-512 VBMI path
# needs: the sign of a lost hand-over to that path, which costs only speed.
# The demo's functions and the codec with options (its encoder, and its
# checked decoder in strict mode, with the default options) are counted
# alike; each takes a third of the AVX2 count or less on that path.
# valgrind runs no AVX-512 code and this machine's guest has no hardware
# counters, so PTRACE_COUNT single-steps one call; the counts are
# deterministic: instructions, not time.
#
#   base64_avx512_handover_test.sh PTRACE_COUNT PROGRAM
#
# PROGRAM is text_transform_demo_base64_calls_bench. Exits 77, which the test
# reports as skipped, where the CPU lacks what the AVX-512 path needs or where
# ptrace is not available.
set -euo pipefail
counter=$1
program=$2
length=4096

expected=$("$program" expected)
if [ "$expected" != "AVX-512 VBMI" ]; then
    echo "this CPU lacks one of AVX-512 F, BW, VBMI and BMI2 (it calls for the $expected" \
        "path): nothing to compare with the AVX2 path"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# per_call CODEC PATH: the instructions of one call at $length bytes.
per_call() {
    local status=0
    "$counter" "$program" traced "$1" "$2" "$length" >"$scratch/count" || status=$?
    if [ "$status" -eq 77 ]; then
        cat "$scratch/count" >&2 # the reason, past the command substitution
        exit 77
    fi
    [ "$status" -eq 0 ] || exit "$status"
    sed -n 's/^instructions: //p' "$scratch/count"
}

status=0
for codec in encode decode encode-to decode-to; do
    public=$(per_call "$codec" public)
    avx2=$(per_call "$codec" avx2)
    echo "$codec at $length B: public (AVX-512 VBMI) $public, AVX2 $avx2 instructions"
    if [ $((2 * public)) -gt "$avx2" ]; then
        echo "  more than half of the AVX2 count: the hand-over to the AVX-512 VBMI path is lost"
        status=1
    fi
done
exit "$status"
