// SPDX-License-Identifier: MIT
// What every path of the demo's codec shares: the scalar reference, its group
// formulas, and the choice of the vector path that the public functions hand
// long inputs to.

#include <atomic>
#include <cstddef>

#include "base64_demo.h"
#include "base64_paths.h"

namespace text_transform_demo {

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

namespace {

// The x86-64 paths, the fastest first.
enum class X86Path : unsigned char { kUnknown, kAvx512Vbmi, kAvx2, kScalar };

// The fastest path this CPU runs. The AVX-512 path needs every feature its
// target attribute names. This relies on the run-time library (libgcc, or
// compiler-rt) reporting an AVX-512 feature only where XGETBV shows that the
// operating system saves the mask and ZMM registers, and AVX2 only where it
// saves the YMM registers, as both do. The explicit initialisation matters
// when a caller's static constructor runs the codec before the run-time
// library has read the CPU's features.
X86Path CpuX86Path() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2")) {
        return X86Path::kAvx512Vbmi;
    }
    return __builtin_cpu_supports("avx2") ? X86Path::kAvx2 : X86Path::kScalar;
}

// The path, read on first use. A plain atomic rather than a function-local
// static: it is constant-initialised, so it needs no guard from the C++
// run-time library, which a C program linking the library does not have.
// Threads that race on the first use all store the same answer.
std::atomic<X86Path> x86Path{X86Path::kUnknown};

void ChooseX86Path() { x86Path.store(CpuX86Path(), std::memory_order_relaxed); }

X86Path ChosenX86Path() {
    if (x86Path.load(std::memory_order_relaxed) == X86Path::kUnknown) ChooseX86Path();
    return x86Path.load(std::memory_order_relaxed);
}

// The first hand-over of either public function: chooses the path, then
// hands over as every later call does. Kept out of line and cold, and reached
// by a tail call, so that the hand-over functions need no stack frame.
[[gnu::noinline, gnu::cold]] char* EncodeChoosingPath(char* dest, const unsigned char* src,
                                                      int srcLen);
[[gnu::noinline, gnu::cold]] char* DecodeChoosingPath(char* dest, const char* src, int srcLen);

}  // namespace

char* Base64EncodeLongSource(char* dest, const unsigned char* src, int srcLen) {
    switch (x86Path.load(std::memory_order_relaxed)) {
        case X86Path::kAvx512Vbmi:
            return Base64EncodeAvx512Vbmi(dest, src, srcLen);
        case X86Path::kAvx2:
            return Base64EncodeAvx2(dest, src, srcLen);
        case X86Path::kScalar:
            return Base64EncodeDemo<false>(dest, src, srcLen);
        case X86Path::kUnknown:
            break;
    }
    return EncodeChoosingPath(dest, src, srcLen);
}

char* Base64DecodeLongText(char* dest, const char* src, int srcLen) {
    switch (x86Path.load(std::memory_order_relaxed)) {
        case X86Path::kAvx512Vbmi:
            return Base64DecodeAvx512Vbmi(dest, src, srcLen);
        case X86Path::kAvx2:
            return Base64DecodeAvx2(dest, src, srcLen);
        case X86Path::kScalar:
            return Base64DecodeDemo<false>(dest, src, srcLen);
        case X86Path::kUnknown:
            break;
    }
    return DecodeChoosingPath(dest, src, srcLen);
}

namespace {

char* EncodeChoosingPath(char* dest, const unsigned char* src, int srcLen) {
    ChooseX86Path();
    return Base64EncodeLongSource(dest, src, srcLen);
}

char* DecodeChoosingPath(char* dest, const char* src, int srcLen) {
    ChooseX86Path();
    return Base64DecodeLongText(dest, src, srcLen);
}

}  // namespace

#endif

char* Base64EncodeScalar(char* dest, const unsigned char* src, int srcLen) {
    return Base64EncodeDemo<false>(dest, src, srcLen);
}

char* Base64DecodeScalar(char* dest, const char* src, int srcLen) {
    return Base64DecodeDemo<false>(dest, src, srcLen);
}

Base64Path Base64PublicPath() {
#if defined(TEXT_TRANSFORM_DEMO_BASE64_AVX2)
    switch (ChosenX86Path()) {
        case X86Path::kAvx512Vbmi:
            return Base64Path::kAvx512Vbmi;
        case X86Path::kAvx2:
            return Base64Path::kAvx2;
        case X86Path::kScalar:
        case X86Path::kUnknown:
            break;
    }
    return Base64Path::kScalar;
#elif defined(TEXT_TRANSFORM_DEMO_BASE64_NEON)
    return Base64Path::kNeon;
#else
    return Base64Path::kScalar;
#endif
}

}  // namespace text_transform_demo
