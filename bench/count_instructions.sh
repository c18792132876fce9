#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the instructions one call of Base64Encode and Base64Decode executes at
# short lengths beside the scalar path, counted by callgrind.
# Usage: bash bench/count_instructions.sh [BUILD_DIR] (default build/gcc-release)
set -euo pipefail
build=${1:-build/gcc-release}
program=$build/bench/text_transform_demo_instruction_count_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$program" 2>/dev/null
# Each dump, numbered in order, names its case in "desc: Trigger: Client
# Request: NAME"; the later dump of a name wins, which skips the warm-up round.
for dump in $(printf '%s\n' "$out"/callgrind.out.* | awk -F . '{ print $NF, $0 }' | sort -n | cut -d ' ' -f 2); do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    total=$(sed -n 's/^summary: //p' "$dump")
    [ -n "$name" ] && echo "$name $total"
done | awk '
    $1 == "baseline" { baseline = $2; next }
    !($3 in seen) { seen[$3] = 1; lengths[++n] = $3 }
    { count[$1 " " $2 " " $3] = $4 }
    END {
        printf "%-7s %6s %8s %8s %6s\n", "codec", "length", "public", "scalar", "ratio"
        split("encode decode", codecs)
        for (c = 1; c <= 2; ++c) for (i = 1; i <= n; ++i) {
            public = count[codecs[c] " public " lengths[i]] - baseline
            scalar = count[codecs[c] " scalar " lengths[i]] - baseline
            printf "%-7s %6d %8d %8d %6.3f\n", codecs[c], lengths[i], public, scalar, public / scalar
        }
    }'
