// SPDX-License-Identifier: MIT
#include "text_transform_demo/base64.h"

#include <atomic>
#include <cstddef>

#include "base64_paths.h"

const char Base64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One row per 16 byte values, so a reader can check an entry against the
// alphabet by its position.
// clang-format off
const std::uint8_t Base64DecodeTable[256] = {
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0x00
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0x10
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 62, 64, 64, 64, 63,  // 0x20
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 64, 64, 64, 64, 64, 64,  // 0x30
    64,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14,  // 0x40
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 64, 64, 64, 64, 64,  // 0x50
    64, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  // 0x60
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 64, 64, 64, 64, 64,  // 0x70
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0x80
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0x90
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xA0
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xB0
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xC0
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xD0
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xE0
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 0xF0
};
// clang-format on

namespace text_transform_demo {

namespace {

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
char* EncodeLongSource(char* dest, const unsigned char* src, int srcLen);
char* DecodeLongText(char* dest, const char* src, int srcLen);
#endif

// The scalar encoder. With kMayUseVectorPath it is the public function: a
// source long enough for a vector block is handed on, to the vector path where
// the build and the CPU have one. That test sits behind the group loop's own
// entry test, so a source of up to three bytes runs exactly the scalar
// instructions, and the hand-over is a tail call, so the function needs no
// stack frame of its own.
template <bool kMayUseVectorPath>
char* Encode(char* dest, const unsigned char* src, int srcLen) {
    // A negative length would make the remainder below negative; it means the
    // empty source, as it does for the decoder.
    const int length = srcLen > 0 ? srcLen : 0;
    char* out = dest;
    int offset = 0;
    if (length > 3) {
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
        if (kMayUseVectorPath && length >= kAvx2EncodeMinLength) {
            return EncodeLongSource(dest, src, length);
        }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
        if (kMayUseVectorPath && length >= kNeonEncodeBlockBytes) {
            return Base64EncodeNeon(dest, src, length);
        }
#endif
        offset = Base64EncodeGroupsBeforeTheLast<Base64Alphabet>(out, src, length);
    }
    const int remaining = length - offset;
    if (remaining > 0)
        out = Base64EncodeLastGroup<Base64Alphabet>(out, src + offset, remaining, true);
    *out = '\0';
    return dest;
}

// The scalar decoder; with kMayUseVectorPath, the public function, as for
// Encode.
template <bool kMayUseVectorPath>
char* Decode(char* dest, const char* src, int srcLen) {
    const int groups = srcLen > 0 ? srcLen / 4 : 0;
    if (groups == 0) {
        *dest = '\0';
        return dest;
    }
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (kMayUseVectorPath && groups >= kAvx2DecodeMinGroups) {
        return DecodeLongText(dest, src, srcLen);
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    if (kMayUseVectorPath && groups >= kNeonDecodeMinGroups) {
        return Base64DecodeNeon(dest, src, srcLen);
    }
#endif
    auto* out = reinterpret_cast<unsigned char*>(dest);
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    const int last = groups - 1;
    Base64DecodeGroups(out, in, last);
    Base64DecodeLastGroup(out + std::ptrdiff_t{3} * last, in + std::ptrdiff_t{4} * last);
    return dest;
}

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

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

// Kept out of line, so that the functions that hand over to them stay free of
// calls other than tail calls.
[[gnu::noinline]] char* EncodeLongSource(char* dest, const unsigned char* src, int srcLen) {
    switch (x86Path.load(std::memory_order_relaxed)) {
        case X86Path::kAvx512Vbmi:
            return Base64EncodeAvx512Vbmi(dest, src, srcLen);
        case X86Path::kAvx2:
            return Base64EncodeAvx2(dest, src, srcLen);
        case X86Path::kScalar:
            return Encode<false>(dest, src, srcLen);
        case X86Path::kUnknown:
            break;
    }
    return EncodeChoosingPath(dest, src, srcLen);
}

[[gnu::noinline]] char* DecodeLongText(char* dest, const char* src, int srcLen) {
    switch (x86Path.load(std::memory_order_relaxed)) {
        case X86Path::kAvx512Vbmi:
            return Base64DecodeAvx512Vbmi(dest, src, srcLen);
        case X86Path::kAvx2:
            return Base64DecodeAvx2(dest, src, srcLen);
        case X86Path::kScalar:
            return Decode<false>(dest, src, srcLen);
        case X86Path::kUnknown:
            break;
    }
    return DecodeChoosingPath(dest, src, srcLen);
}

char* EncodeChoosingPath(char* dest, const unsigned char* src, int srcLen) {
    ChooseX86Path();
    return EncodeLongSource(dest, src, srcLen);
}

char* DecodeChoosingPath(char* dest, const char* src, int srcLen) {
    ChooseX86Path();
    return DecodeLongText(dest, src, srcLen);
}

#endif

}  // namespace

// No character is tested: a value of 64 simply shifts its bits out of one
// byte and into the next by the same formulas, which keeps the loop free of
// branches.
void Base64DecodeGroups(unsigned char* dest, const unsigned char* src, int groups) {
    for (int group = 0; group < groups; ++group, src += 4, dest += 3) {
        const unsigned s0 = Base64DecodeTable[src[0]];
        const unsigned s1 = Base64DecodeTable[src[1]];
        const unsigned s2 = Base64DecodeTable[src[2]];
        const unsigned s3 = Base64DecodeTable[src[3]];
        dest[0] = static_cast<unsigned char>((s0 << 2) | (s1 >> 4));
        dest[1] = static_cast<unsigned char>((s1 << 4) | (s2 >> 2));
        dest[2] = static_cast<unsigned char>((s2 << 6) | s3);
    }
}

char* Base64EncodeScalar(char* dest, const unsigned char* src, int srcLen) {
    return Encode<false>(dest, src, srcLen);
}

char* Base64DecodeScalar(char* dest, const char* src, int srcLen) {
    return Decode<false>(dest, src, srcLen);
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

char* Base64Encode(char* dest, const unsigned char* src, int srcLen) noexcept {
    return text_transform_demo::Encode<true>(dest, src, srcLen);
}

char* Base64Decode(char* dest, const char* src, int srcLen) noexcept {
    return text_transform_demo::Decode<true>(dest, src, srcLen);
}
