#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a public codec function, at 1 KiB, executes more than a quarter
# of the scalar path's instructions: the sign of a lost hand-over to the
# vector path, which costs only speed and so shows in no other test. The
# counts are deterministic: instructions, not time.
#
#   base64_handover_test.sh callgrind VALGRIND PROGRAM
#   base64_handover_test.sh qemu PLUGIN PROGRAM EMULATOR...
#
# PROGRAM is text_transform_demo_base64_calls_bench. Exits 77, which the test
# reports as skipped, where the build and the CPU have no vector path.
set -euo pipefail
tool=$1
counter=$2
program=$3
shift 3
emulator=("$@")

path=$("${emulator[@]}" "$program" path)
if [ "$path" = scalar ]; then
    echo "no vector path runs here: nothing to hand over to"
    exit 77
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

# per_call CODEC PATH: the instructions of one call at 1 KiB.
per_call() {
    echo $(($(instructions "$1" "$2" 1024 2) - $(instructions "$1" "$2" 1024 1)))
}

status=0
for codec in encode decode; do
    public=$(per_call "$codec" public)
    scalar=$(per_call "$codec" scalar)
    echo "$codec at 1 KiB: public ($path) $public, scalar $scalar instructions"
    if [ $((4 * public)) -gt "$scalar" ]; then
        echo "  more than a quarter of the scalar count: the hand-over to the $path path is lost"
        status=1
    fi
done
exit "$status"
