#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails where the public codec functions hand over to their vector path too
# late, too early or not at all, which costs only speed and so shows in no
# other test. It counts the instructions of one call of the public function
# and of the scalar one, at each length of text_transform_demo_base64_calls_bench
# (the short lengths that bench/count_instructions.sh and
# bench/count_instructions_qemu.sh print, and 1 KiB); the public function
# executes
# - below the shortest length with which its path takes a vector block, at
#   most ALLOWANCE instructions more than the scalar one: short inputs pay
#   next to nothing for the choice of path;
# - from that length on, at most ENCODE_SHARE or DECODE_SHARE percent of the
#   scalar count: the block is taken;
# - at 1 KiB, at most a quarter of it: long inputs stay on the vector path.
# The codec with options is counted at 1 KiB, where it too may execute at
# most a quarter of the scalar count: on clean text, and in forgiving
# decoding of wrapped text (MIME and, in the URL alphabet, PEM), whose vector
# windows check everything they read and fall back to the scalar code, so
# that windows that never hold cost only speed.
# The counts are deterministic: instructions, not time.
#
#   base64_handover_test.sh callgrind VALGRIND PROGRAM LIMITS
#   base64_handover_test.sh qemu PLUGIN PROGRAM LIMITS EMULATOR...
#
# LIMITS is ALLOWANCE ENCODE_SHARE DECODE_SHARE, three arguments. PROGRAM is
# text_transform_demo_base64_calls_bench. Exits 77, which the test reports as
# skipped, where the build and the CPU have no vector path.
set -euo pipefail
tool=$1
counter=$2
program=$3
allowance=$4
encode_share=$5
decode_share=$6
shift 6
emulator=("$@")

path=$("${emulator[@]}" "$program" path)
if [ "$path" = scalar ]; then
    echo "no vector path runs here: nothing to hand over to"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the program's marked calls under the counter, their list going to
# $scratch/calls, and prints the instructions from each mark to the next,
# one a line.
count_marked_calls() {
    if [ "$tool" = callgrind ]; then
        "$counter" --tool=callgrind --dump-before=InstructionCountMark \
            --callgrind-out-file="$scratch/out" "$program" marked >"$scratch/calls" 2>/dev/null
        # Dump N holds what ran from the mark before to the Nth mark; the first
        # one, the program's start.
        local dump
        for ((dump = 2; ; ++dump)); do
            [ -f "$scratch/out.$dump" ] || break
            sed -n 's/^summary: //p' "$scratch/out.$dump"
        done
    else
        "${emulator[@]}" -plugin "$counter" -d plugin "$program" marked 2>"$scratch/marks" \
            >"$scratch/calls"
        sed -n 's/^mark: //p' "$scratch/marks" | awk 'NR > 1 { print $1 - last } { last = $1 }'
    fi
}

status=0
count_marked_calls >"$scratch/counts"
awk -v tool="$tool" -v allowance="$allowance" -v encode_share="$encode_share" \
    -v decode_share="$decode_share" '
    NR == FNR { count[++counted] = $1; next }
    $1 == "path" { printf "public path (under %s): %s\n", tool, $2; next }
    $1 == "baseline" {
        baseline = count[++used]
        printf "%-7s %6s %-6s %7s %7s %7s\n", "codec", "length", "reach", "public", "scalar", "limit"
        next
    }
    {
        public = count[++used] - baseline
        scalar = count[++used] - baseline
        if ($3 == "short") {
            fits = public <= scalar + allowance
            limit = scalar + allowance
        } else if ($3 == "block") {
            share = $1 == "encode" ? encode_share : decode_share
            fits = 100 * public <= share * scalar
            limit = int(share * scalar / 100)
        } else {
            fits = 4 * public <= scalar
            limit = int(scalar / 4)
        }
        printf "%-7s %6d %-6s %7d %7d %7d%s\n", $1, $2, $3, public, scalar, limit, fits ? "" : "  over the limit"
        if (!fits) failed = 1
    }
    END {
        if (used != counted) {
            printf "%d calls, but %d counts from the marks\n", used, counted
            exit 1
        }
        if (failed) {
            print "Over a limit: at a short length the choice of path costs more than " allowance
            print "instructions; from the first block on, or at 1 KiB, the vector path is not taken."
        }
        exit failed
    }' "$scratch/counts" "$scratch/calls" || status=1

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

# per_call VERB PATH FORM...: the instructions of one call of the codec with
# options at 1 KiB, in FORM (see the program's usage).
per_call() {
    local verb=$1 path=$2
    shift 2
    echo $(($(instructions "$verb" "$path" "$@" 1024 2) - $(instructions "$verb" "$path" "$@" 1024 1)))
}

for form in "encode-to standard padded" "decode-to strict standard padded clean" \
    "decode-to forgiving standard padded mime" "decode-to forgiving url padded pem"; do
    read -r -a words <<<"$form"
    public=$(per_call "${words[0]}" public "${words[@]:1}")
    scalar=$(per_call "${words[0]}" scalar "${words[@]:1}")
    echo "$form at 1 KiB: public $public, scalar $scalar instructions"
    if [ $((4 * public)) -gt "$scalar" ]; then
        echo "  more than a quarter of the scalar count: the vector path is not taken"
        status=1
    fi
done
exit "$status"
