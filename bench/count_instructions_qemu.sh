#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the instructions that the codec executes under qemu-user, counted by
# the QEMU plugin of a host build: per 24 bytes of one call on 1 MiB (a run
# making two calls, less one making one), and per call at 0 to 64 bytes, for
# the public functions beside the scalar path. Bytes are the encoder's source
# and the decoder's output.
# Usage: bash bench/count_instructions_qemu.sh [CROSS_BUILD_DIR [HOST_BUILD_DIR]]
# (defaults build/gcc-aarch64 and build/gcc-release)
set -euo pipefail
cross=${1:-build/gcc-aarch64}
host=${2:-build/gcc-release}
plugin=$host/bench/libtext_transform_demo_qemu_instruction_count_bench.so
program=$cross/tests/text_transform_demo_base64_calls_bench
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cross/CMakeCache.txt")
[ -n "$toolchain" ] || { echo "$cross is not a cross build" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "include($toolchain)
message(\"\${CMAKE_CROSSCOMPILING_EMULATOR}\")" >"$scratch/emulator.cmake"
emulator=$(cmake -P "$scratch/emulator.cmake" 2>&1 | tr ';' ' ')

# count CODEC PATH LENGTH CALLS
count() {
    # shellcheck disable=SC2086 # the emulator is a command with its options
    $emulator -plugin "$plugin" -d plugin "$program" "$@" 2>&1 >/dev/null |
        sed -n 's/^instructions: //p'
}
per_call() { echo $(($(count "$1" "$2" "$3" 2) - $(count "$1" "$2" "$3" 1))); }

echo "public path: $($emulator "$program" path)"
printf '%-7s %-22s %10s %10s %6s\n' codec length public scalar ratio
for codec in encode decode; do
    public=$(per_call $codec public 1048576)
    scalar=$(per_call $codec scalar 1048576)
    awk -v c=$codec -v p="$public" -v s="$scalar" 'BEGIN {
        printf "%-7s %-22s %10.2f %10.2f %6.3f\n", c, "1 MiB, per 24 bytes", p / 43690, s / 43690, p / s }'
    for length in 0 3 6 12 24 33 48 63 64; do
        public=$(per_call $codec public $length)
        scalar=$(per_call $codec scalar $length)
        awk -v c=$codec -v l="$length" -v p="$public" -v s="$scalar" 'BEGIN {
            printf "%-7s %-22s %10d %10d %6.3f\n", c, l " B, one call", p, s, (s ? p / s : 1) }'
    done
done
