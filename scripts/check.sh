#!/usr/bin/env bash
# Builds and runs every test of the project: GCC and Clang with warnings as
# errors, GCC with link-time optimisation. Any failure stops the run with a
# non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
build_root=${BUILD_ROOT:-$PWD/build}
jobs=$(nproc)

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

stage "GCC, optimised"
build gcc-release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
run_tests gcc-release

stage "GCC, optimised with link-time optimisation"
build gcc-lto -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
run_tests gcc-lto

stage "Clang, optimised"
build clang-release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
run_tests clang-release

stage "All checks passed"
