#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every check of the project, stopping at the first failure:
# formatting; the builds of CMakePresets.json, each with its tests (GCC and
# Clang optimised, GCC with link-time optimisation, Clang with debug
# information under valgrind memcheck, GCC without the codec's vector path,
# GCC with shared libraries, Clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer, and GCC for aarch64, also with
# AddressSanitizer and UndefinedBehaviorSanitizer, s390x and i686 with the
# tests under qemu-user); the installed package and the source
# tree used by outside projects; the GCC build's tests as CPUs without and
# with AVX2 under qemu-x86_64; each libFuzzer harness for a bounded time;
# clang-tidy and cppcheck; one short run of the benchmark and the codec's
# instruction counts.
#
# Every tool and library it needs is looked for first. As root on a machine
# with apt-get, the missing Debian packages are installed (never their
# recommended ones, and never a change to an installed package); otherwise
# the script stops and names them. No binfmt_misc handler is needed or
# registered: foreign programs run through qemu-user explicitly.
#
# FUZZ_SECONDS sets how long each fuzzer runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
fuzz_harnesses=(base64_checked base64_decode base64_paths base64_roundtrip base64_stream rc4)

stage() { printf '\n=== %s ===\n' "$*"; }

# Each command the script runs, with the Debian package that provides it.
required_commands=(
    cmake:cmake ctest:cmake git:git g++:g++ clang++:clang clang-format:clang-format
    clang-tidy:clang-tidy cppcheck:cppcheck valgrind:valgrind make:make pkg-config:pkgconf
    meson:meson ninja:ninja-build nm:binutils
    aarch64-linux-gnu-g++:g++-aarch64-linux-gnu s390x-linux-gnu-g++:g++-s390x-linux-gnu
    i686-linux-gnu-g++:g++-i686-linux-gnu qemu-aarch64:qemu-user qemu-s390x:qemu-user
    qemu-i386:qemu-user qemu-x86_64:qemu-user
)

# The cross builds: Debian architecture, compiler triplet, preset.
cross_targets=(arm64:aarch64-linux-gnu:gcc-aarch64 arm64:aarch64-linux-gnu:gcc-aarch64-sanitizers
    s390x:s390x-linux-gnu:gcc-s390x i386:i686-linux-gnu:gcc-i686)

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
    # GoogleTest for each cross target installs beside the host's.
    local target arch triplet
    for target in "${cross_targets[@]}"; do
        IFS=: read -r arch triplet _ <<<"$target"
        command -v "$triplet-g++" >/dev/null &&
            compiles "$triplet-g++" -lgtest_main -lgtest -pthread <<<'#include <gtest/gtest.h>
TEST(Probe, Links) {}' || echo "libgtest-dev:$arch"
    done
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
    # Packages for other architectures need those architectures known to dpkg.
    local package
    for package in "${missing[@]}"; do
        [[ "$package" == *:* ]] && dpkg --add-architecture "${package#*:}"
    done
    apt-get update -q
    # Recommended packages stay out: qemu-user's would register binfmt_misc
    # handlers, a setting of the whole machine. And nothing already
    # installed may change: a dry run must show new packages only.
    local changes
    changes=$(apt-get -s install --no-install-recommends "${missing[@]}" |
        grep -E '^(Inst [^ ]+ \[|Remv )' || true)
    if [ -n "$changes" ]; then
        echo "Installing them would change installed packages; install them by hand:" >&2
        echo "$changes" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    mapfile -t missing < <(missing_packages | sort -u)
    if [ "${#missing[@]}" -ne 0 ]; then
        echo "Still missing after the install: ${missing[*]}" >&2
        exit 1
    fi
}

# show_skip_reasons BUILD_DIR CTEST_OUTPUT: names each test that the last
# ctest run of BUILD_DIR, whose output is CTEST_OUTPUT, reports skipped, with
# the reason the test printed: a GoogleTest skip's message, or else all it
# printed. ctest shows no output of a skipped test, but keeps it in its log.
show_skip_reasons() {
    local name
    sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$2" | while read -r name; do
        awk -v name="$name" '
            /^[0-9]+\/[0-9]+ Testing: / {
                sub(/^[0-9]+\/[0-9]+ Testing: /, "")
                inTest = $0 == name
            }
            inTest && /^Output:$/ { inOutput = 1; getline; next }
            inOutput && /^<end of output>$/ { inOutput = 0; inTest = 0 }
            inOutput && $0 != "" { lines[++count] = $0 }
            END {
                for (n = 1; n <= count && lines[n] !~ /: Skipped$/; ++n) {}
                first = n < count ? n + 1 : 1
                for (n = first; n <= count && !(first > 1 && lines[n] ~ /^\[/); ++n) {
                    reason = reason (reason == "" ? "" : " / ") lines[n]
                }
                printf "skipped: %s: %s\n", name, reason == "" ? "(it printed no reason)" : reason
            }' "$1/Testing/Temporary/LastTest.log"
    done
}

# build_and_test PRESET: configures, builds and tests one preset under
# build/PRESET, then names the skipped tests with their reasons. The demo
# waits for a character, so no test may inherit a terminal as standard input.
build_and_test() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" </dev/null | tee "build/$preset/ctest-output.log"
    show_skip_reasons "build/$preset" "build/$preset/ctest-output.log"
}

# configure_consumer DIR SOURCE CMAKE_ARGS...: configures an outside CMake
# project with GCC, quietly unless it fails.
configure_consumer() {
    local dir=$1 source=$2
    shift 2
    rm -rf "$dir"
    local log
    if ! log=$(cmake -S "$source" -B "$dir" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc "$@" \
        2>&1); then
        echo "$log" >&2
        return 1
    fi
}

# build_and_run_consumer DIR SOURCE CMAKE_ARGS...: configures and builds an
# outside CMake project, then runs its checks: the program, the one calling
# the project's own shared library, and the C program.
build_and_run_consumer() {
    local dir=$1 program
    configure_consumer "$@"
    cmake --build "$dir" -j "$jobs" >/dev/null
    for program in "$dir"/consumer_test "$dir"/demo "$dir"/shared_consumer_test \
        "$dir"/c_consumer_test; do
        [ -x "$program" ] && "$program"
    done
    return 0
}

# make_consumer PKGCONFIG_DIR: builds and runs the plain Makefile project,
# which knows the libraries only through pkg-config (the command PKG_CONFIG,
# when set in the environment).
make_consumer() {
    local dir=build/consumer-makefile
    rm -rf "$dir" && mkdir -p "$dir"
    PKG_CONFIG_PATH=$1 make -s -C "$dir" -f "$PWD/tests/consumers/makefile/Makefile"
    "$dir/consumer_test"
}

# c_consumer PKGCONFIG_DIR: compiles the C program as strict C99 and links it
# with the C compiler, both with the flags of the Base64 library's own
# pkg-config file alone (the command PKG_CONFIG, when set in the
# environment), then runs it.
c_consumer() {
    local -a flags
    read -r -a flags <<<"$(PKG_CONFIG_PATH=$1 ${PKG_CONFIG:-pkg-config} --cflags --libs \
        text-transform-demo-base64)"
    gcc -std=c99 -pedantic-errors -Wall -Wextra -Werror tests/consumers/c/consumer.c \
        "${flags[@]}" -o build/consumer-c
    build/consumer-c
}

# interposition_consumer LIBRARY_FLAGS...: builds the program with functions
# and, with -DOWN_ALPHABET, a table of the demo's names of its own, as C++11
# and as C++17, against the library that LIBRARY_FLAGS (include folder,
# library file or -L and -l flags) name, and runs it.
interposition_consumer() {
    local standard
    for standard in c++11 c++17; do
        g++ -std="$standard" -Wall -Wextra -Wpedantic -Werror tests/consumers/interposition.cpp \
            "$@" -o build/interposition
        build/interposition
    done
}

# links_to DIR PROGRAM LIBRARY: whether PROGRAM of the CMake build DIR links
# the library file LIBRARY (a file name).
links_to() {
    grep -q "/$3 " "$1/CMakeFiles/$2.dir/link.txt"
}

# check_consumer_configurations PREFIX: a find_package consumer in each build
# type, none included, links the Release libraries, and in Debug the Debug
# ones, from a prefix that holds both.
check_consumer_configurations() {
    local config dir postfix library
    for config in Release Debug RelWithDebInfo MinSizeRel None ''; do
        dir=build/consumer-package-${config:-none}
        build_and_run_consumer "$dir" tests/consumers/package -DCMAKE_PREFIX_PATH="$1" \
            -DCMAKE_BUILD_TYPE="$config" >/dev/null
        postfix=
        [ "$config" = Debug ] && postfix=d
        for library in base64 rc4; do
            links_to "$dir" consumer_test "libtext_transform_demo_$library$postfix.a" || {
                echo "A consumer built as \"$config\" did not link" \
                    "libtext_transform_demo_$library$postfix.a." >&2
                return 1
            }
        done
    done
}

# check_consumer_standard PREFIX: a find_package consumer at C++14 is
# compiled as C++14: the package asks for no later standard.
check_consumer_standard() {
    local dir=build/consumer-package-c++14
    build_and_run_consumer "$dir" tests/consumers/package -DCMAKE_PREFIX_PATH="$1" \
        -DCMAKE_CXX_STANDARD=14 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    if grep -q -E -- '-std=(c|gnu)\+\+(1[7-9z]|2)' "$dir/compile_commands.json" ||
        ! grep -q -E -- '-std=(c|gnu)\+\+14' "$dir/compile_commands.json"; then
        grep -o -E -- '-std=[^ ]+' "$dir/compile_commands.json" | sort | uniq -c >&2
        echo "A consumer with CMAKE_CXX_STANDARD 14 was not compiled as C++14 (above)." >&2
        return 1
    fi
}

# check_version_requests PREFIX: the package, 0.4.0, refuses a request for
# another minor or major version (the other consumers ask for 0.4).
check_version_requests() {
    local version log
    for version in 0.3 0.5 1.0; do
        if log=$(cmake -S tests/consumers/package -B build/consumer-version \
            -DCMAKE_CXX_COMPILER=g++ -DCMAKE_PREFIX_PATH="$1" -DCONSUMER_VERSION="$version" 2>&1); then
            echo "find_package accepted a request for version $version." >&2
            return 1
        fi
        grep -q "compatible with requested version \"$version\"" <<<"$log" || {
            echo "$log" >&2
            echo "find_package refused version $version for another reason (above)." >&2
            return 1
        }
    done
    rm -rf build/consumer-version
}

# The package installed as users take it: Release and Debug in one prefix,
# then found by CMake in every build type, at C++14, with components right
# and wrong, with versions right and wrong, and as CMake 3.22 sees it; by
# pkg-config from a Makefile, from Meson and from a C program, also from a
# moved copy of the prefix. Nothing is installed outside build/.
check_installed_package() {
    local prefix=$PWD/build/install
    rm -rf "$prefix" build/install-moved
    cmake --install build/gcc-release --prefix "$prefix" >/dev/null
    local -a release=("$prefix"/lib/pkgconfig/text-transform-demo*.pc "$prefix/bin/text-transform-demo"
        "$prefix"/bin/ttd-base* "$prefix"/share/man/man1/ttd-base*.1)
    local release_files
    release_files=$(cat "${release[@]}" | sha256sum)

    configure_consumer build/debug-libraries . -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
        -DTEXT_TRANSFORM_DEMO_BENCHMARK=OFF
    cmake --build build/debug-libraries -j "$jobs" >/dev/null
    cmake --install build/debug-libraries --prefix "$prefix" >/dev/null
    [ "$(cat "${release[@]}" | sha256sum)" = "$release_files" ] || {
        echo "The Debug install changed the pkg-config files, the demo or the tools." >&2
        return 1
    }
    check_tools "$prefix"

    check_consumer_configurations "$prefix"
    check_consumer_standard "$prefix"
    check_version_requests "$prefix"

    local components
    for components in base64 rc4 'rc4;base64'; do
        configure_consumer build/consumer-components tests/consumers/package \
            -DCMAKE_PREFIX_PATH="$prefix" -DCONSUMER_COMPONENTS="$components"
    done
    local log
    if log=$(cmake -S tests/consumers/package -B build/consumer-components -DCMAKE_PREFIX_PATH="$prefix" \
        -DCONSUMER_COMPONENTS='base64;nonexistent' 2>&1); then
        echo "find_package accepted the component nonexistent." >&2
        return 1
    fi
    grep -q 'no component "nonexistent"' <<<"$log" || {
        echo "$log" >&2
        echo "The failed find_package did not name the unknown component." >&2
        return 1
    }

    build_and_run_consumer build/consumer-cmake-3.22 tests/consumers/package \
        -DCMAKE_PREFIX_PATH="$prefix" -DCONSUMER_CMAKE_VERSION=3.22.1

    make_consumer "$prefix/lib/pkgconfig"
    c_consumer "$prefix/lib/pkgconfig"
    interposition_consumer -I "$prefix/include" "$prefix/lib/libtext_transform_demo_base64.a"
    rm -rf build/consumer-meson
    PKG_CONFIG_PATH=$prefix/lib/pkgconfig meson setup build/consumer-meson tests/consumers/meson \
        >/dev/null
    meson compile -C build/consumer-meson >/dev/null
    build/consumer-meson/consumer_test

    # The .pc file names its prefix; pkg-config --define-prefix finds a moved
    # lib/pkgconfig one from where the file lies.
    mv "$prefix" build/install-moved
    PKG_CONFIG="pkg-config --define-prefix" make_consumer "$PWD/build/install-moved/lib/pkgconfig"
    PKG_CONFIG="pkg-config --define-prefix" c_consumer "$PWD/build/install-moved/lib/pkgconfig"
    mv build/install-moved "$prefix"

    # The headers also serve C++11 and C++14 callers of the C functions and
    # of the codec with options, with either compiler.
    local standard compiler
    for compiler in g++ clang++; do
        for standard in c++11 c++14; do
            "$compiler" -std="$standard" -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
                -I "$prefix/include" tests/consumers/consumer_checks.cpp
        done
    done
}

# installed_files BUILD [COMPONENT]: the files and links that installing the
# build, or only its COMPONENT, puts under an empty DESTDIR, one a line,
# relative to it.
installed_files() {
    local root=$PWD/build/component-root
    rm -rf "$root" && mkdir -p "$root"
    DESTDIR=$root cmake --install "$1" ${2:+--component "$2"} >/dev/null
    (cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
    rm -rf "$root"
}

# check_components BUILD LIBDIR RUNTIME_LIBRARIES DEVELOPMENT_LIBRARIES
# [DEMO]: of a /usr build, the component Runtime installs the licence, once
# for all components, and the library files RUNTIME_LIBRARIES (names,
# separated by spaces) under LIBDIR; Development the headers, the library
# files DEVELOPMENT_LIBRARIES, and the package files of CMake and pkg-config,
# one of these for each library and one for both; Demo the demo program, or
# with DEMO "none" nothing, where the build leaves the demo out; Tools the
# shell tools and their manual pages; and these make up the whole install.
check_components() {
    local build=$1 libdir=$2 name
    local -a runtime=(usr/share/doc/text-transform-demo/LICENSE) demo=(usr/bin/text-transform-demo)
    [ "${5:-}" = none ] && demo=()
    local -a tools=(usr/bin/ttd-base64 usr/bin/ttd-basenc usr/share/man/man1/ttd-base64.1
        usr/share/man/man1/ttd-basenc.1)
    local -a development=()
    for name in $3; do runtime+=("$libdir/$name"); done
    for name in $4; do development+=("$libdir/$name"); done
    for name in base64 export rc4 ttd_base64 version; do
        development+=("usr/include/text_transform_demo/$name.h")
    done
    for name in '' -base64 -rc4; do
        development+=("$libdir/pkgconfig/text-transform-demo$name.pc")
    done
    for name in Config ConfigVersion Targets Targets-release; do
        development+=("$libdir/cmake/TextTransformDemo/TextTransformDemo$name.cmake")
    done
    local component expected actual
    for component in Runtime Development Demo Tools ''; do
        case "$component" in
        Runtime) expected=$(printf '%s\n' "${runtime[@]}" | sort) ;;
        Development) expected=$(printf '%s\n' "${development[@]}" | sort) ;;
        Demo) expected=$(printf '%s\n' "${demo[@]}" | sort) ;;
        Tools) expected=$(printf '%s\n' "${tools[@]}" | sort) ;;
        *) expected=$(printf '%s\n' "${runtime[@]}" "${development[@]}" "${demo[@]}" "${tools[@]}" |
            sort) ;;
        esac
        actual=$(installed_files "$build" "$component")
        if [ "$actual" != "$expected" ]; then
            diff <(echo "$expected") <(echo "$actual") >&2 || true
            echo "The install${component:+ of the component $component} of $build" \
                "holds other files than expected (> above)." >&2
            return 1
        fi
    done
}

# only_library_flags PKGCONFIG_DIR: whether pkg-config gives the package in
# PKGCONFIG_DIR, installed for /usr, as its two -l flags alone: its include
# and library folders are the system's, which pkg-config leaves out.
only_library_flags() {
    local -a flags
    read -r -a flags <<<"$(PKG_CONFIG_PATH=$1 pkg-config --cflags --libs text-transform-demo)"
    [ "${flags[*]}" = "-ltext_transform_demo_base64 -ltext_transform_demo_rc4" ] || {
        echo "pkg-config gives a /usr install the flags ${flags[*]}, not only its -l flags." >&2
        return 1
    }
}

# multiarch_libdir ROOT: the folder under ROOT/usr/lib that a /usr install put
# its libraries in, which must be the multiarch one.
multiarch_libdir() {
    local libdir
    libdir=$(dirname "$(find "$1" -name 'libtext_transform_demo_base64.*' -print -quit)")
    case "$libdir" in
    "$1"/usr/lib/*-linux-gnu) echo "$libdir" ;;
    *)
        echo "The libraries went to $libdir, not to a multiarch folder under /usr/lib." >&2
        return 1
        ;;
    esac
}

# runpath_is FILE RUNPATH: whether the ELF file FILE has exactly that RUNPATH
# (an empty one: none), and no RPATH.
runpath_is() {
    local actual
    actual=$(readelf -d "$1" | sed -n -E 's/.*\((RUNPATH|RPATH)\).*\[(.*)\]$/\1 \2/p')
    [ "$actual" = "${2:+RUNPATH $2}" ] || {
        echo "$1 has ${actual:-no RUNPATH}, not ${2:+RUNPATH }${2:-none}." >&2
        return 1
    }
}

# The layout a distribution package has: prefix /usr, the multiarch library
# folder, installed under DESTDIR, where pkg-config reaches it through
# PKG_CONFIG_SYSROOT_DIR; its components, built without the demo, which the
# build leaves out altogether.
check_distribution_layout() {
    local root=$PWD/build/distribution-root
    rm -rf "$root"
    configure_consumer build/distribution . -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
        -DTEXT_TRANSFORM_DEMO_BENCHMARK=OFF -DCMAKE_CXX_STANDARD=20 \
        -DTEXT_TRANSFORM_DEMO_BUILD_DEMO=OFF
    cmake --build build/distribution -j "$jobs" >/dev/null
    # A distribution's own choice of standard applies over the libraries' minimum.
    grep -q -- '-std=c++20' build/distribution/compile_commands.json || {
        echo "CMAKE_CXX_STANDARD=20 did not reach the compiler." >&2
        return 1
    }
    DESTDIR=$root cmake --install build/distribution >/dev/null
    local libdir
    libdir=$(multiarch_libdir "$root")
    only_library_flags "$libdir/pkgconfig"
    PKG_CONFIG_SYSROOT_DIR=$root make_consumer "$libdir/pkgconfig"
    PKG_CONFIG_SYSROOT_DIR=$root c_consumer "$libdir/pkgconfig"
    check_components build/distribution "${libdir#"$root"/}" '' \
        'libtext_transform_demo_base64.a libtext_transform_demo_rc4.a' none
    if [ -n "$(find build/distribution -name text-transform-demo -type f)" ]; then
        echo "The build without the demo built it." >&2
        return 1
    fi
}

# Shared libraries installed under DESTDIR as a distribution's (prefix /usr)
# and as an add-on's (prefix /opt/text-transform-demo): the SONAME carries
# the version's first two numbers; the /usr demo and tools have no RUNPATH,
# the /opt ones find the libraries from their own folder; the C program links
# the shared library too, through pkg-config and through find_package, and so
# does the program with functions of the demo's names of its own; the
# components split the files.
check_shared_installs() {
    local root=$PWD/build/shared-usr-root
    rm -rf "$root"
    configure_consumer build/shared-usr . -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON \
        -DBUILD_TESTING=OFF -DTEXT_TRANSFORM_DEMO_BENCHMARK=OFF
    cmake --build build/shared-usr -j "$jobs" >/dev/null
    DESTDIR=$root cmake --install build/shared-usr >/dev/null
    local libdir name
    libdir=$(multiarch_libdir "$root")
    for name in base64 rc4; do
        readelf -d "$libdir/libtext_transform_demo_$name.so.0.4.0" |
            grep -q -F "Library soname: [libtext_transform_demo_$name.so.0.4]" || {
            echo "libtext_transform_demo_$name.so.0.4.0 has not the SONAME ...so.0.4." >&2
            return 1
        }
        runpath_is "$libdir/libtext_transform_demo_$name.so.0.4.0" ''
    done
    for name in text-transform-demo ttd-base64 ttd-basenc; do
        runpath_is "$root/usr/bin/$name" ''
    done
    LD_LIBRARY_PATH=$libdir "$root/usr/bin/text-transform-demo" </dev/null >/dev/null
    LD_LIBRARY_PATH=$libdir "$root/usr/bin/ttd-base64" </dev/null >/dev/null
    only_library_flags "$libdir/pkgconfig"
    PKG_CONFIG_SYSROOT_DIR=$root LD_LIBRARY_PATH=$libdir c_consumer "$libdir/pkgconfig"
    local shared
    shared=$(printf 'libtext_transform_demo_%s.so.0.4 libtext_transform_demo_%s.so.0.4.0 ' \
        base64 base64 rc4 rc4)
    check_components build/shared-usr "${libdir#"$root"/}" "$shared" \
        'libtext_transform_demo_base64.so libtext_transform_demo_rc4.so'

    root=$PWD/build/shared-opt-root
    rm -rf "$root"
    configure_consumer build/shared-opt . -DCMAKE_INSTALL_PREFIX=/opt/text-transform-demo \
        -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DTEXT_TRANSFORM_DEMO_BENCHMARK=OFF
    cmake --build build/shared-opt -j "$jobs" >/dev/null
    DESTDIR=$root cmake --install build/shared-opt >/dev/null
    local demo=$root/opt/text-transform-demo/bin/text-transform-demo
    runpath_is "$demo" "\$ORIGIN/../lib"
    env -u LD_LIBRARY_PATH "$demo" </dev/null >/dev/null
    for name in ttd-base64 ttd-basenc; do
        runpath_is "${demo%/*}/$name" "\$ORIGIN/../lib"
        env -u LD_LIBRARY_PATH "${demo%/*}/$name" --version >/dev/null
    done
    local prefix=$root/opt/text-transform-demo
    build_and_run_consumer build/consumer-package-shared tests/consumers/package \
        -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    interposition_consumer -DOWN_ALPHABET -I "$prefix/include" -L "$prefix/lib" \
        -ltext_transform_demo_base64 -Wl,-rpath,"$prefix/lib"
}

# The source tree added to outside projects: one with a target named "demo"
# of its own, which must not see the test tree's dependencies nor have its
# build type changed; then one that builds shared libraries with hidden
# visibility by default.
check_subproject() {
    build_and_run_consumer build/consumer-subproject tests/consumers/subproject
    local cache=build/consumer-subproject/CMakeCache.txt
    if grep -E '^(GTest_DIR|benchmark_DIR|OPENSSL_|[A-Z_]*VALGRIND)' "$cache"; then
        echo "The subproject looked for the dependencies of its tests (above)." >&2
        return 1
    fi
    if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$cache"; then
        echo "The subproject changed its parent's build type." >&2
        return 1
    fi
    build_and_run_consumer build/consumer-subproject-shared tests/consumers/subproject \
        -DBUILD_SHARED_LIBS=ON -DCMAKE_CXX_VISIBILITY_PRESET=hidden
}

# The shared libraries export the public API and nothing else.
check_shared_libraries() {
    local expected actual
    local string='std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&'
    local bytes='std::vector<unsigned char, std::allocator<unsigned char> >&'
    local stdbytes='std::vector<std::byte, std::allocator<std::byte> >&'
    local options=text_transform_demo::Base64Options
    local form container
    local -a container_forms=()
    for form in EncodeAppend DecodeAppend; do
        for container in "$string" "$bytes" "$stdbytes"; do
            container_forms+=("text_transform_demo::Base64$form($container, void const*, unsigned long, $options)")
        done
    done
    expected=$(printf '%s\n' 'Base64Alphabet' 'Base64DecodeTable' \
        'Base64Decode' 'Base64Encode' "${container_forms[@]}" \
        "text_transform_demo::Base64DecodeToStringUnchecked[abi:cxx11](void const*, unsigned long)" \
        "text_transform_demo::Base64EncodedLength(unsigned long, $options)" \
        'text_transform_demo::Base64DecodedLengthMax(unsigned long)' \
        "text_transform_demo::Base64EncodeTo(char*, void const*, unsigned long, $options)" \
        "text_transform_demo::Base64DecodeTo(void*, unsigned long, void const*, unsigned long, $options)" \
        'text_transform_demo::Base64StatusText(text_transform_demo::Base64Status)' \
        "text_transform_demo::Base64DescribeError(char*, unsigned long, text_transform_demo::Base64DecodeResult, void const*, unsigned long, $options)" \
        "text_transform_demo::Base64DecodeError::Base64DecodeError(text_transform_demo::Base64DecodeResult, void const*, unsigned long, $options)" \
        'text_transform_demo::Base64DecodeError::~Base64DecodeError()' \
        'typeinfo for text_transform_demo::Base64DecodeError' \
        'typeinfo name for text_transform_demo::Base64DecodeError' \
        'vtable for text_transform_demo::Base64DecodeError' \
        "text_transform_demo::Base64Encoder::Base64Encoder($options)" \
        'text_transform_demo::Base64Encoder::Update(char*, unsigned long, void const*, unsigned long)' \
        'text_transform_demo::Base64Encoder::Finish(char*, unsigned long)' \
        "text_transform_demo::Base64Decoder::Base64Decoder($options)" \
        'text_transform_demo::Base64Decoder::Update(void*, unsigned long, void const*, unsigned long)' \
        'text_transform_demo::Base64Decoder::Finish(void*, unsigned long)' \
        'text_transform_demo::Base64Decoder::LeadingBytes(unsigned char (&) [2]) const' \
        'text_transform_demo::Base64Decoder::DescribeError(char*, unsigned long) const' \
        ttd_base64_decode ttd_base64_decoded_length_max ttd_base64_describe ttd_base64_encode \
        ttd_base64_encoded_length ttd_base64_status_text ttd_base64_forgiving ttd_base64_standard \
        ttd_base64_standard_unpadded ttd_base64_url ttd_base64_url_unpadded \
        ttd_base64_encoder_init ttd_base64_encoder_update ttd_base64_encoder_finish \
        ttd_base64_decoder_init ttd_base64_decoder_update ttd_base64_decoder_finish \
        ttd_base64_decoder_leading_bytes ttd_base64_decoder_describe \
        'CRC4::CRC4()' 'CRC4::Crypt(char*, char const*)' 'CRC4::~CRC4()' \
        'typeinfo for CRC4' 'typeinfo name for CRC4' 'vtable for CRC4' | sort)
    actual=$(nm -D --defined-only -C build/gcc-shared/src/base64/libtext_transform_demo_base64.so \
        build/gcc-shared/src/rc4/libtext_transform_demo_rc4.so | awk 'NF > 2 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u)
    if [ "$actual" != "$expected" ]; then
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        echo "The shared libraries export other symbols than the public API (> above)." >&2
        return 1
    fi
}

# Builds and tests every cross preset under qemu-user, each with the target's
# OpenSSL unpacked under build/.
check_cross_builds() {
    local target arch triplet preset
    for target in "${cross_targets[@]}"; do
        IFS=: read -r arch triplet preset <<<"$target"
        bash scripts/cross_openssl.sh "$arch" "$triplet"
        echo "--- $preset"
        build_and_test "$preset"
    done
}

# check_tools PREFIX: the installed tools run, and their manual pages and
# --help say what differs from coreutils: the pages format without a warning,
# with the name line that whatis and apropos read.
check_tools() {
    local tool page
    local -a encoding
    for tool in base64 basenc; do
        page=$1/share/man/man1/ttd-$tool.1
        encoding=()
        [ "$tool" = basenc ] && encoding=(--base64url)
        [ "$(printf 'ABCD' | "$1/bin/ttd-$tool" "${encoding[@]}" |
            "$1/bin/ttd-$tool" "${encoding[@]}" -d)" = ABCD ] || {
            echo "The installed ttd-$tool does not give its input back." >&2
            return 1
        }
        if [ -n "$(LC_ALL=C groff -man -ww -z "$page" 2>&1)" ] ||
            ! lexgrog "$page" | grep -q -F "\"ttd-$tool - " ||
            ! grep -q '^\.SH DIFFERENCES FROM COREUTILS$' "$page" ||
            ! "$1/bin/ttd-$tool" --help | grep -q 'beyond coreutils'; then
            echo "ttd-$tool's manual page or --help is not as expected." >&2
            return 1
        fi
    done
    # basenc's fault that ttd-basenc does not copy is told in both.
    "$1/bin/ttd-basenc" --help | grep -q -F -- '--base64url -d meets "+" or "/"' &&
        grep -q -F 'basenc \-\-base64url \-d' "$1/share/man/man1/ttd-basenc.1" || {
        echo "ttd-basenc's --help or manual page does not tell what it does not copy." >&2
        return 1
    }
}

# Runs the GCC build's unit tests and fuzz replays under qemu-x86_64 as a CPU
# without AVX2 and as one with it, checking which path the codec takes. The
# GCC build is a host build, so this needs an x86-64 host.
check_x86_cpus() {
    local cpu expected program name
    if [ "$(uname -m)" != x86_64 ]; then
        echo "skipped: the host is $(uname -m), and the GCC build's programs are not x86-64 ones"
        return 0
    fi
    for cpu in Nehalem:scalar max:AVX2; do
        expected=${cpu#*:}
        cpu=${cpu%%:*}
        echo "--- qemu-x86_64 -cpu $cpu"
        for program in build/gcc-release/tests/text_transform_demo_*_test; do
            [[ "$program" == *_large_test ]] && continue
            qemu-x86_64 -cpu "$cpu" "$program" --gtest_brief=1 >"build/cpu-$cpu.log" 2>&1 || {
                cat "build/cpu-$cpu.log"
                return 1
            }
        done
        qemu-x86_64 -cpu "$cpu" build/gcc-release/tests/text_transform_demo_base64_paths_test \
            --gtest_filter='Base64PublicPathTest.*' | grep -F "take the $expected path"
        for program in build/gcc-release/tests/fuzz/text_transform_demo_*_fuzz_replay; do
            name=${program##*/text_transform_demo_}
            qemu-x86_64 -cpu "$cpu" "$program" "tests/fuzz/corpus/${name%_fuzz_replay}" >/dev/null
        done
    done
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

# Drops clang-tidy's "N warnings generated." lines from its standard error.
without_warning_counts() { sed -E '/^[0-9]+ warnings? generated\.$/d'; }

stage "Tools and libraries"
require_tools
echo "all present"

stage "Formatting"
sources | xargs clang-format --dry-run --Werror

stage "GCC, optimised, with valgrind memcheck"
build_and_test gcc-release

stage "Installed package: CMake, pkg-config, Meson and C consumers; Debug beside Release; /usr and /opt"
check_installed_package
check_distribution_layout
check_shared_installs

stage "Source tree in outside projects"
check_subproject

stage "GCC, optimised, with shared libraries"
build_and_test gcc-shared
check_shared_libraries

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

stage "Cross builds for aarch64 (NEON; also with ASan and UBSan), s390x and i686, tests under qemu-user"
check_cross_builds

stage "GCC build's unit tests and fuzz replays as CPUs without and with AVX2 (qemu-x86_64)"
check_x86_cpus

stage "Fuzzing, ${fuzz_seconds} s per harness"
run_fuzzers

stage "clang-tidy"
# For each file, clang-tidy counts on standard error the warnings it does not
# show (those in headers outside the project, say); its findings go to
# standard output. Only the counts are dropped.
{
    git ls-files '*.cpp' ':!tests/consumers' |
        xargs -P "$jobs" -n 1 clang-tidy -p build/clang-release --quiet 2>&1 1>&3 |
        without_warning_counts >&2
    mapfile -t consumer_sources < <(git ls-files 'tests/consumers/*.cpp')
    clang-tidy --quiet "${consumer_sources[@]}" -- -std=c++17 -I src/base64/include \
        -I src/rc4/include -I src/common/include -I build/gcc-release/src/common/include \
        2>&1 1>&3 | without_warning_counts >&2
} 3>&1

stage "cppcheck"
cppcheck --library=googletest --enable=warning,style,performance,portability \
    --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
    -I src/rc4/include -I src/base64/include -I src/base64 -I src/common/include -I tests/support \
    src tests bench

stage "Benchmark, one short run, and instructions per call at short lengths"
build/gcc-release/bench/text_transform_demo_bench --benchmark_min_time=0.01
bash bench/count_instructions.sh build/gcc-release
bash bench/count_instructions_qemu.sh build/gcc-aarch64 build/gcc-release

stage "All checks passed"
