#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the instructions one call of Base64Encode and Base64Decode executes at
# short lengths beside the scalar path, then those of the checked decoder
# (Base64DecodeTo) on short texts of each form beside the demo's decoder on
# the standard padded text of the same bytes, then those of encoding 4 KiB in
# lines beside encoding it without, counted by callgrind.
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
done >"$out/counts"
awk '
    $1 == "baseline" { baseline = $2; next }
    $1 == "checked" || $1 == "lines" { next }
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
    }' "$out/counts"
# The checked rows: "checked FORM BYTES CHARACTERS COUNT", the demo's as FORM "demo".
echo
awk '
    $1 == "baseline" { baseline = $2; next }
    $1 != "checked" { next }
    $2 == "demo" { demo[$3] = $5 - baseline; demoChars[$3] = $4; next }
    !(($2 " " $3) in seen) { seen[$2 " " $3] = 1; rows[++n] = $2 " " $3; chars[$2 " " $3] = $4 }
    { count[$2 " " $3] = $5 - baseline }
    END {
        printf "%-26s %5s %5s %5s %7s %5s\n", "checked form", "bytes", "chars", "demo", "checked", "ratio"
        for (i = 1; i <= n; ++i) {
            split(rows[i], key, " ")
            printf "%-26s %5d %5d %5d %7d %5.2f\n", key[1], key[2], chars[rows[i]], demo[key[2]],
                count[rows[i]], count[rows[i]] / demo[key[2]]
        }
    }' "$out/counts"
# The rows of encoding in lines: "lines FORM BYTES COUNT", and the ratio of
# the instructions without lines to those in lines.
echo
awk '
    $1 == "baseline" { baseline = $2; next }
    $1 != "lines" { next }
    !($2 in seen) { seen[$2] = 1; forms[++n] = $2 }
    { count[$2] = $4 - baseline; bytes = $3 }
    END {
        printf "%-10s %5s %7s %5s\n", "encode", "bytes", "public", "ratio"
        for (i = 1; i <= n; ++i) {
            printf "%-10s %5d %7d %5.3f\n", forms[i], bytes, count[forms[i]],
                count["unwrapped"] / count[forms[i]]
        }
    }' "$out/counts"
# Valgrind runs no AVX-512 code: where the CPU has what that path needs, the
# same rows once more, single-stepped with ptrace (the calls program's traced
# calls, which count the setting up of the call's arguments too).
calls=$build/tests/text_transform_demo_base64_calls_bench
counter=$build/tests/text_transform_demo_ptrace_count
[ -x "$counter" ] && [ "$("$calls" expected)" = "AVX-512 VBMI" ] || exit 0
traced() {
    "$counter" "$calls" decode-to "$@" traced | sed -n 's/^instructions: //p'
}
echo
printf "%-26s %5s %5s %5s %7s %5s  (AVX-512, ptrace)\n" "checked form" bytes chars demo checked ratio
for bytes in 6 7 8 9 12 16 24 27 32 36 40 45 47 48; do
    demo=$(traced demo strict standard padded clean "$bytes")
    for form in strict/standard/padded strict/standard/unpadded strict/url/padded \
        strict/url/unpadded forgiving/standard/padded forgiving/url/unpadded; do
        IFS=/ read -r mode variant padding <<<"$form"
        count=$(traced public "$mode" "$variant" "$padding" clean "$bytes")
        chars=$(((bytes + 2) / 3 * 4))
        [ "$padding" = unpadded ] && chars=$(((4 * bytes + 2) / 3))
        awk -v f="$form" -v b="$bytes" -v c="$chars" -v d="$demo" -v n="$count" \
            'BEGIN { printf "%-26s %5d %5d %5d %7d %5.2f\n", f, b, c, d, n, n / d }'
    done
done
