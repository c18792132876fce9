#!/usr/bin/env bash
# Builds and runs every check of the project, stopping at the first failure:
# formatting; the builds of CMakePresets.json, each with its tests (GCC and
# Clang optimised, GCC with link-time optimisation, Clang with debug
# information under valgrind memcheck, GCC without the codec's vector path,
# Clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer); the
# installed package and the source tree used by outside projects; each
# libFuzzer harness for a bounded time; clang-tidy and cppcheck; one short run
# of the benchmark and the codec's instruction counts at short lengths.
#
# Every tool and library it needs is looked for first. As root on a machine
# with apt-get, the missing Debian packages are installed; otherwise the
# script stops and names them.
#
# FUZZ_SECONDS sets how long each fuzzer runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
fuzz_harnesses=(base64_decode base64_paths base64_roundtrip rc4)

stage() { printf '\n=== %s ===\n' "$*"; }

# Each command the script runs, with the Debian package that provides it.
required_commands=(
    cmake:cmake ctest:cmake git:git g++:g++ clang++:clang clang-format:clang-format
    clang-tidy:clang-tidy cppcheck:cppcheck valgrind:valgrind
)

# compiles COMPILER FLAGS...: whether the program on standard input compiles
# and links with those flags.
compiles() {
    local compiler=$1
    shift
    local scratch
    scratch=$(mktemp -d)
    local status=0
    "$compiler" -x c++ -std=c++17 - -o "$scratch/probe" "$@" >/dev/null 2>&1 || status=1
    rm -rf "$scratch"
    return "$status"
}

# Prints the Debian packages of whatever is missing, one a line. A library
# whose compiler is missing is counted as missing too: it cannot be probed.
missing_packages() {
    local entry
    for entry in "${required_commands[@]}"; do
        command -v "${entry%%:*}" >/dev/null || echo "${entry#*:}"
    done
    command -v g++ >/dev/null &&
        compiles g++ -lgtest_main -lgtest -pthread <<<'#include <gtest/gtest.h>
TEST(Probe, Links) {}' || echo libgtest-dev
    command -v g++ >/dev/null &&
        compiles g++ -lbenchmark -pthread <<<'#include <benchmark/benchmark.h>
int main() { benchmark::Initialize(nullptr, nullptr); }' || echo libbenchmark-dev
    command -v g++ >/dev/null &&
        compiles g++ -lcrypto <<<'#include <openssl/evp.h>
int main() { return EVP_EncodeBlock(nullptr, nullptr, 0); }' || echo libssl-dev
    # The sanitizer runtimes and libFuzzer are libraries, not commands.
    command -v clang++ >/dev/null &&
        compiles clang++ -fsanitize=fuzzer,address,undefined <<<'#include <cstddef>
extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, std::size_t) { return 0; }' ||
        echo libclang-rt-dev
}

require_tools() {
    local -a missing
    mapfile -t missing < <(missing_packages | sort -u)
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them (apt-get install ${missing[*]}) and run this script again." >&2
        exit 1
    fi
    echo "Installing the missing Debian packages: ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    mapfile -t missing < <(missing_packages | sort -u)
    if [ "${#missing[@]}" -ne 0 ]; then
        echo "Still missing after the install: ${missing[*]}" >&2
        exit 1
    fi
}

# build_and_test PRESET: configures, builds and tests one preset under
# build/PRESET. The demo waits for a character, so no test may inherit a
# terminal as standard input.
build_and_test() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" </dev/null
}

# Installs the GCC build, then builds two outside projects against it: one
# finds the installed package, the other adds this source tree beside a
# target of its own named "demo". The second must not see the test tree's
# dependencies nor have its build type changed.
check_consumers() {
    local prefix=$PWD/build/install
    rm -rf "$prefix" build/consumer-package build/consumer-subproject
    cmake --install build/gcc-release --prefix "$prefix" >/dev/null
    find "$prefix" -type f | sed "s|^$prefix/|installed: |" | sort

    cmake -S tests/consumers/package -B build/consumer-package -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    cmake --build build/consumer-package -j "$jobs"
    build/consumer-package/consumer_test

    # The headers also serve C++11 and C++14 callers of the C functions.
    local standard
    for standard in c++11 c++14; do
        g++ -std="$standard" -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I "$prefix/include" \
            tests/consumers/consumer_test.cpp
    done

    cmake -S tests/consumers/subproject -B build/consumer-subproject \
        -DCMAKE_CXX_COMPILER=g++ >/dev/null
    cmake --build build/consumer-subproject -j "$jobs"
    build/consumer-subproject/demo
    local cache=build/consumer-subproject/CMakeCache.txt
    if grep -E '^(GTest_DIR|benchmark_DIR|OPENSSL_|[A-Z_]*VALGRIND)' "$cache"; then
        echo "The subproject looked for the dependencies of its tests (above)." >&2
        return 1
    fi
    if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$cache"; then
        echo "The subproject changed its parent's build type." >&2
        return 1
    fi
}

# Runs each harness for $fuzz_seconds, all at once. New coverage goes to a
# scratch corpus; the committed one only seeds it.
run_fuzzers() {
    local harness status=0
    local findings=build/fuzz-findings
    local -a pids=()
    mkdir -p "$findings"
    for harness in "${fuzz_harnesses[@]}"; do
        mkdir -p "build/fuzz-corpus/$harness"
        "build/clang-sanitizers/tests/fuzz/text_transform_demo_${harness}_fuzz" \
            -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/$harness-" \
            "build/fuzz-corpus/$harness" "tests/fuzz/corpus/$harness" \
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

stage "Tools and libraries"
require_tools
echo "all present"

stage "Formatting"
sources | xargs clang-format --dry-run --Werror

stage "GCC, optimised, with valgrind memcheck"
build_and_test gcc-release

stage "Installed package and source tree in outside projects"
check_consumers

stage "GCC, optimised with link-time optimisation"
build_and_test gcc-lto

stage "Clang, optimised"
build_and_test clang-release

stage "Clang, optimised with debug information, with valgrind memcheck"
build_and_test clang-debuginfo

stage "GCC, optimised, without the vector path"
build_and_test gcc-scalar

stage "Clang with AddressSanitizer and UndefinedBehaviorSanitizer"
build_and_test clang-sanitizers

stage "Fuzzing, ${fuzz_seconds} s per harness"
run_fuzzers

stage "clang-tidy"
git ls-files '*.cpp' ':!tests/consumers' |
    xargs -P "$jobs" -n 1 clang-tidy -p build/clang-release --quiet
git ls-files 'tests/consumers/*.cpp' | xargs clang-tidy -p build/consumer-package --quiet

stage "cppcheck"
cppcheck --library=googletest --enable=warning,style,performance,portability \
    --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
    -I src/rc4/include -I src/base64/include -I src/base64 -I tests/support src tests bench

stage "Benchmark, one short run, and instructions per call at short lengths"
build/gcc-release/bench/text_transform_demo_bench --benchmark_min_time=0.01
bash bench/count_instructions.sh build/gcc-release

stage "All checks passed"
