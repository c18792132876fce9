// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_DEMO_H
#define TEXT_TRANSFORM_DEMO_BASE64_DEMO_H

// The demo's codec as templates: the scalar reference, and with
// kMayUseVectorPath the public functions, which hand long inputs to the vector
// path of this build and CPU. Always inlined, so that the public functions
// run no instruction more than the reference (not even a jump to a shared
// copy); instantiated where they are needed, so that the
// C functions Base64Encode and Base64Decode live in an object of their own,
// which nothing else in the library refers to: a program that defines
// functions of those names and uses only the rest of the library links with
// the static library.

#include <cstddef>

#include "base64_paths.h"

namespace text_transform_demo {

// The scalar encoder. With kMayUseVectorPath it is the public function: a
// source long enough for a vector block is handed on, to the vector path where
// the build and the CPU have one. That test sits behind the group loop's own
// entry test, so a source of up to three bytes runs exactly the scalar
// instructions, and the hand-over is a tail call, so the function needs no
// stack frame of its own.
template <bool kMayUseVectorPath>
[[gnu::always_inline]] inline char* Base64EncodeDemo(char* dest, const unsigned char* src,
                                                     int srcLen) {
    // A negative length would make the remainder below negative; it means the
    // empty source, as it does for the decoder.
    const int length = srcLen > 0 ? srcLen : 0;
    char* out = dest;
    int offset = 0;
    if (length > 3) {
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
        if (kMayUseVectorPath && length >= kAvx2EncodeMinLength) {
            return Base64EncodeLongSource(dest, src, length);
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
// Base64EncodeDemo.
template <bool kMayUseVectorPath>
[[gnu::always_inline]] inline char* Base64DecodeDemo(char* dest, const char* src, int srcLen) {
    // Fewer than four characters, a length of zero or less among them, hold
    // no whole group.
    if (srcLen < 4) {
        *dest = '\0';
        return dest;
    }
    const int groups = srcLen / 4;
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (kMayUseVectorPath && groups >= kAvx2DecodeMinGroups) {
        return Base64DecodeLongText(dest, src, srcLen);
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

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_DEMO_H
