#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a public codec function executes more instructions than the path
# it must hand over to allows: the sign of a lost hand-over, which costs only
# speed and so shows in no other test. The counts are deterministic:
# instructions, not time.
#
#   base64_handover_test.sh callgrind VALGRIND PROGRAM
#   base64_handover_test.sh qemu PLUGIN PROGRAM EMULATOR...
#   base64_handover_test.sh ptrace PTRACE_COUNT PROGRAM
#
# With callgrind and the QEMU plugin, at 1 KiB, a quarter of the scalar
# path's instructions is the most a public function may execute. With
# ptrace_count, which single-steps one call, on a CPU with what the AVX-512
# path needs, it is half of the AVX2 path's, at 4 KiB.
#
# PROGRAM is text_transform_demo_base64_calls_bench. Exits 77, which the test
# reports as skipped, where the build and the CPU have no vector path to hand
# over to, or where ptrace is not available.
set -euo pipefail
tool=$1
counter=$2
program=$3
shift 3
emulator=("$@")

# The path the counted program takes: valgrind runs no AVX-512 code, so
# under it the path may differ from the native one.
if [ "$tool" = callgrind ]; then
    path=$("$counter" --tool=none -q "$program" path)
else
    path=$("${emulator[@]}" "$program" path)
fi
if [ "$tool" = ptrace ]; then
    expected=$("$program" expected)
    if [ "$expected" != "AVX-512 VBMI" ]; then
        echo "this CPU lacks one of AVX-512 F, BW, VBMI and BMI2 (it calls for the $expected" \
            "path): nothing to compare with the AVX2 path"
        exit 77
    fi
    peer=avx2 length=4096 most="half" divisor=2
elif [ "$path" = scalar ]; then
    echo "no vector path runs here: nothing to hand over to"
    exit 77
else
    peer=scalar length=1024 most="a quarter" divisor=4
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# instructions ARGS...: what the program executes in all, given ARGS.
instructions() {
    if [ "$tool" = callgrind ]; then
        "$counter" --tool=callgrind --callgrind-out-file="$scratch/out" "$program" "$@" 2>/dev/null
        sed -n 's/^summary: //p' "$scratch/out"
    else
        "${emulator[@]}" -plugin "$counter" -d plugin "$program" "$@" 2>&1 >/dev/null |
            sed -n 's/^instructions: //p'
    fi
}

# per_call CODEC PATH: the instructions of one call at $length bytes.
per_call() {
    if [ "$tool" = ptrace ]; then
        local status=0
        "$counter" "$program" traced "$1" "$2" "$length" >"$scratch/count" || status=$?
        if [ "$status" -eq 77 ]; then
            cat "$scratch/count" >&2 # the reason, past the command substitution
            exit 77
        fi
        [ "$status" -eq 0 ] || exit "$status"
        sed -n 's/^instructions: //p' "$scratch/count"
    else
        echo $(($(instructions "$1" "$2" "$length" 2) - $(instructions "$1" "$2" "$length" 1)))
    fi
}

status=0
for codec in encode decode; do
    public=$(per_call "$codec" public)
    other=$(per_call "$codec" "$peer")
    echo "$codec at $length B: public ($path) $public, $peer $other instructions"
    if [ $((divisor * public)) -gt "$other" ]; then
        echo "  more than $most of the $peer count: the hand-over to the $path path is lost"
        status=1
    fi
done
exit "$status"
