#!/usr/bin/env bash
# Builds and runs every check of the project, stopping at the first failure:
# formatting; GCC and Clang with warnings as errors, optimised; GCC with
# link-time optimisation; valgrind memcheck; AddressSanitizer and
# UndefinedBehaviorSanitizer over every test; each libFuzzer harness for a
# bounded time; clang-tidy and cppcheck; one short run of the benchmark.
#
# FUZZ_SECONDS sets how long each fuzzer runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
build_root=${BUILD_ROOT:-$PWD/build}
fuzz_seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
fuzz_harnesses=(base64_decode base64_roundtrip rc4)

stage() { printf '\n=== %s ===\n' "$*"; }

# build NAME CMAKE-ARGS...: configures and builds one tree under $build_root.
build() {
    local name=$1
    shift
    cmake -S . -B "$build_root/$name" -DDEMO_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
    cmake --build "$build_root/$name" -j "$jobs"
}

# run_tests NAME CTEST-ARGS...: the demo waits for a character, so no test may
# inherit a terminal as standard input.
run_tests() {
    local name=$1
    shift
    ctest --test-dir "$build_root/$name" --output-on-failure -j "$jobs" "$@" </dev/null
}

# Runs each harness for $fuzz_seconds, all at once. New coverage goes to a
# scratch corpus; the committed one only seeds it.
run_fuzzers() {
    local harness status=0
    local findings=$build_root/fuzz-findings
    local -a pids=()
    mkdir -p "$findings"
    for harness in "${fuzz_harnesses[@]}"; do
        mkdir -p "$build_root/fuzz-corpus/$harness"
        "$build_root/clang-sanitizers/tests/fuzz/fuzz_$harness" \
            -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/$harness-" \
            "$build_root/fuzz-corpus/$harness" "tests/fuzz/corpus/$harness" \
            >"$findings/$harness.log" 2>&1 </dev/null &
        pids+=("$!")
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    for harness in "${fuzz_harnesses[@]}"; do
        tail -n 1 "$findings/$harness.log" | sed "s/^/$harness: /"
    done
    if [ "$status" -ne 0 ]; then
        grep -h -A 20 -E 'ERROR|property broken|deadly signal' "$findings"/*.log || true
        echo "A fuzzer found an input (under $findings); add it to tests/fuzz/corpus/<harness>/"
        echo "so that it is replayed as a test, then fix the fault."
        return 1
    fi
}

sources() { git ls-files '*.cpp' '*.h'; }

stage "Formatting"
sources | xargs clang-format --dry-run --Werror

stage "GCC, optimised, with valgrind memcheck"
build gcc-release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
run_tests gcc-release

stage "GCC, optimised with link-time optimisation"
build gcc-lto -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
run_tests gcc-lto -LE memcheck

stage "Clang, optimised"
build clang-release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
run_tests clang-release -LE memcheck

stage "Clang with AddressSanitizer and UndefinedBehaviorSanitizer"
build clang-sanitizers -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDEMO_FUZZERS=ON
run_tests clang-sanitizers

stage "Fuzzing, ${fuzz_seconds} s per harness"
run_fuzzers

stage "clang-tidy"
git ls-files '*.cpp' | xargs -P "$jobs" -n 1 clang-tidy -p "$build_root/clang-release" --quiet

stage "cppcheck"
cppcheck --library=googletest --enable=warning,style,performance,portability \
    --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
    -I src/rc4 -I src/base64 -I tests/support src tests

stage "Benchmark, one short run"
"$build_root/gcc-release/tests/bench/throughput_bench" --benchmark_min_time=0.01

stage "All checks passed"
