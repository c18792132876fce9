#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a public codec function, at 1 KiB, executes more than a quarter
# of the scalar path's instructions: the sign of a lost hand-over to the
# vector path, which costs only speed and so shows in no other test. The
# counts are deterministic: instructions, not time. The codec with options is
# counted on clean text and on forgiving decoding of wrapped text (MIME and,
# in the URL alphabet, PEM), whose vector windows check everything they read
# and fall back to the scalar code: windows that never hold cost only speed.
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

# per_call_with_options VERB PATH FORM...: the same for the codec with
# options, in FORM (see the program's usage).
per_call_with_options() {
    local verb=$1 path=$2
    shift 2
    echo $(($(instructions "$verb" "$path" "$@" 1024 2) - $(instructions "$verb" "$path" "$@" 1024 1)))
}

status=0
# expect_handed_over NAME PUBLIC SCALAR
expect_handed_over() {
    echo "$1 at 1 KiB: public ($path) $2, scalar $3 instructions"
    if [ $((4 * $2)) -gt "$3" ]; then
        echo "  more than a quarter of the scalar count: the hand-over to the $path path is lost"
        status=1
    fi
}

for codec in encode decode; do
    expect_handed_over "$codec" "$(per_call "$codec" public)" "$(per_call "$codec" scalar)"
done
for form in "encode-to standard padded" "decode-to strict standard padded clean" \
    "decode-to forgiving standard padded mime" "decode-to forgiving url padded pem"; do
    read -r -a words <<<"$form"
    verb=${words[0]}
    expect_handed_over "$form" "$(per_call_with_options "$verb" public "${words[@]:1}")" \
        "$(per_call_with_options "$verb" scalar "${words[@]:1}")"
done
exit "$status"
