#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the instructions that the codec executes under qemu-user, counted by
# the QEMU plugin of a host build: per 24 bytes of one call on 1 MiB (a run
# making two calls, less one making one), and per call at 0 to 64 bytes, for
# the public functions beside the scalar path. Bytes are the encoder's source
# and the decoder's output.
#
# Then the codec with options, per call on 4 KiB and 1 MiB of source (4096
# and 1048576 bytes, so that the text ends in padding): each form with its
# ratio to the call it is measured against, the demo's function on the same
# bytes or text, or the standard form; and the checked decoder on the text
# of every source from 0 to 48 bytes (0 to 64 characters) beside the demo's
# decoder on the same text.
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

# A call of the codec with options: per_call_to VERB PATH FORM... LENGTH
per_call_to() { echo $(($(count "$@" 2) - $(count "$@" 1))); }

echo
echo "codec with options, instructions per call"
printf '%-34s %9s %6s %10s %6s  %s\n' call "4 KiB" ratio "1 MiB" ratio "ratio to"
# row NAME REFERENCE VERB FORM...: one call at both lengths, and its ratio to
# the row named REFERENCE (none for -); remembers its counts under NAME.
declare -A counted
row() {
    local name=$1 reference=$2 verb=$3
    shift 3
    local small large
    small=$(per_call_to "$verb" "$@" 4096)
    large=$(per_call_to "$verb" "$@" 1048576)
    counted[$name:small]=$small
    counted[$name:large]=$large
    if [ "$reference" = - ]; then
        printf '%-34s %9d %6s %10d %6s\n' "$name" "$small" "" "$large" ""
    else
        awk -v n="$name" -v r="$reference" -v s="$small" -v l="$large" \
            -v rs="${counted[$reference:small]}" -v rl="${counted[$reference:large]}" 'BEGIN {
            printf "%-34s %9d %6.3f %10d %6.3f  %s\n", n, s, s / rs, l, l / rl, r }'
    fi
}
row "decode, demo" - decode-to demo strict standard padded clean
row "decode strict" "decode, demo" decode-to public strict standard padded clean
row "decode forgiving" "decode, demo" decode-to public forgiving standard padded clean
row "decode forgiving, MIME" "decode forgiving" decode-to public forgiving standard padded mime
row "decode forgiving, PEM" "decode forgiving" decode-to public forgiving standard padded pem
row "decode strict, URL" "decode strict" decode-to public strict url padded clean
row "decode strict, unpadded" "decode strict" decode-to public strict standard unpadded clean
row "decode strict, URL unpadded" "decode strict" decode-to public strict url unpadded clean
row "decode forgiving, URL" "decode forgiving" decode-to public forgiving url padded clean
row "encode, demo" - encode-to demo standard padded
row "encode" "encode, demo" encode-to public standard padded
row "encode URL" "encode" encode-to public url padded
row "encode unpadded" "encode" encode-to public standard unpadded
row "encode URL unpadded" "encode" encode-to public url unpadded

echo
echo "checked decoder on short texts, instructions per call"
printf '%-6s %-6s %6s %7s %10s %6s\n' source text demo strict forgiving ratio
for length in $(seq 0 48); do
    demo=$(per_call_to decode-to demo strict standard padded clean "$length")
    strict=$(per_call_to decode-to public strict standard padded clean "$length")
    forgiving=$(per_call_to decode-to public forgiving standard padded clean "$length")
    awk -v b="$length" -v d="$demo" -v s="$strict" -v f="$forgiving" 'BEGIN {
        printf "%-6s %-6s %6d %7d %10d %6.3f\n", b " B", 4 * int((b + 2) / 3) " ch", d, s, f,
            (s > f ? s : f) / d }'
done
