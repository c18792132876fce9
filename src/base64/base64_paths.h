// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_PATHS_H
#define TEXT_TRANSFORM_DEMO_BASE64_PATHS_H

// The paths behind Base64Encode and Base64Decode: the scalar reference, and a
// vector path where the build has one. Each is a complete codec with the
// public signature and contract, and all give the same bytes, read from and
// written to the same places, on every input. Internal to the library and its
// tests; never installed.

#include <cstddef>
#include <cstdint>

#include "text_transform_demo/base64.h"

// A vector path exists on x86-64 and on AArch64 unless the build leaves it
// out. On x86-64 whether it runs is decided on the CPU at run time; every
// AArch64 CPU has Advanced SIMD.
#if defined(__x86_64__) && !defined(TEXT_TRANSFORM_DEMO_NO_SIMD)
#define TEXT_TRANSFORM_DEMO_BASE64_AVX2 1
#endif
#if defined(__aarch64__) && !defined(TEXT_TRANSFORM_DEMO_NO_SIMD)
#define TEXT_TRANSFORM_DEMO_BASE64_NEON 1
#endif

namespace text_transform_demo {

enum class Base64Path { kScalar, kAvx2, kNeon };

// The path that Base64Encode and Base64Decode take in this process: kAvx2
// where the AVX2 path is built and the CPU has AVX2, kNeon where the NEON
// path is built, kScalar otherwise.
Base64Path Base64PublicPath();

// The readable reference, and the whole codec on any other CPU.
char* Base64EncodeScalar(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeScalar(char* dest, const char* src, int srcLen);

// How many of the last group's three bytes its pad characters drop: 2 where
// its third character is "=", 1 where only its fourth is, 0 otherwise.
// `lastGroup` MUST point to the text's last whole group.
inline int Base64PaddedBytes(const char* lastGroup) {
    // Both places are read before either is tested, which lets the compilers
    // choose without a branch.
    const bool thirdIsPad = lastGroup[2] == '=';
    const bool fourthIsPad = lastGroup[3] == '=';
    return thirdIsPad ? 2 : static_cast<int>(fourthIsPad);
}

// The decoder's group formulas alone: writes the 3 * `groups` bytes of the
// `groups` whole groups at `src`, with no pad handling and no NUL. Every
// character outside the alphabet counts as the value 64.
void Base64DecodeGroups(unsigned char* dest, const unsigned char* src, int groups);

// The encoders' scalar steps, shared by Base64Encode and Base64EncodeTo on
// every path.

// The character of the low six bits of `bits` in `kAlphabet`, which is a
// template argument so that the compilers see a fixed table in read-only data,
// which no store can change.
template <const char* kAlphabet>
char Base64CharacterOf(std::uint32_t bits) {
    return kAlphabet[bits & 0x3F];
}

// Encodes every whole group of the `length` bytes at `src` that another byte
// follows, into `out`, which it advances, leaving the last one to three bytes;
// returns how many bytes it took. `length` MUST be more than 3. Since a byte
// follows each group, the group is read as the top 24 bits of four bytes in a
// row, which lets the compiler use one wide load; the fourth byte still lies
// inside the source. The four character stores can likewise merge into one.
template <const char* kAlphabet, typename Length>
[[gnu::always_inline]] inline Length Base64EncodeGroupsBeforeTheLast(char*& out,
                                                                     const unsigned char* src,
                                                                     Length length) {
    Length offset = 0;
    for (; offset < length - 3; offset += 3, out += 4) {
        const unsigned char* group = src + offset;
        const std::uint32_t bits =
            ((std::uint32_t{group[0]} << 24) | (std::uint32_t{group[1]} << 16) |
             (std::uint32_t{group[2]} << 8) | std::uint32_t{group[3]}) >>
            8;
        out[0] = Base64CharacterOf<kAlphabet>(bits >> 18);
        out[1] = Base64CharacterOf<kAlphabet>(bits >> 12);
        out[2] = Base64CharacterOf<kAlphabet>(bits >> 6);
        out[3] = Base64CharacterOf<kAlphabet>(bits);
    }
    return offset;
}

// Encodes the last `remaining` (1 to 3) bytes at `src`, missing bytes
// counting as zero bits; a character made of missing bits alone is "=", or is
// left out without `padding`. Returns the end of what it wrote.
template <const char* kAlphabet, typename Length>
[[gnu::always_inline]] inline char* Base64EncodeLastGroup(char* out, const unsigned char* src,
                                                          Length remaining, bool padding) {
    const std::uint32_t bits = (std::uint32_t{src[0]} << 16) |
                               (remaining > 1 ? std::uint32_t{src[1]} << 8 : 0) |
                               (remaining > 2 ? std::uint32_t{src[2]} : 0);
    out[0] = Base64CharacterOf<kAlphabet>(bits >> 18);
    out[1] = Base64CharacterOf<kAlphabet>(bits >> 12);
    if (padding) {
        out[2] = remaining > 1 ? Base64CharacterOf<kAlphabet>(bits >> 6) : '=';
        out[3] = remaining > 2 ? Base64CharacterOf<kAlphabet>(bits) : '=';
        return out + 4;
    }
    if (remaining > 1) out[2] = Base64CharacterOf<kAlphabet>(bits >> 6);
    if (remaining > 2) out[3] = Base64CharacterOf<kAlphabet>(bits);
    return out + remaining + 1;
}

// The codec with options: the same contracts as Base64EncodeTo and
// Base64DecodeTo, with typed pointers. The scalar reference first; each
// vector path has its own beside its other functions.

// The URL- and file-name-safe alphabet, in value order, followed by a NUL.
extern const char kBase64UrlAlphabet[65];

std::size_t Base64EncodeToScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                                 Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToScalar(unsigned char* dest, std::size_t destCapacity,
                                        const char* src, std::size_t srcLen,
                                        Base64Options options) noexcept;

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

// The encoder's block: 24 source bytes become 32 characters. A block also
// reads the 4 bytes after it, so it runs while 28 bytes remain; the last 4 to
// 27 bytes, and every source shorter than 28, go to the scalar code.
constexpr int kAvx2EncodeBlockBytes = 24;
constexpr int kAvx2EncodeMinLength = kAvx2EncodeBlockBytes + 4;
// After the first block, long sources go in counted rounds of this many
// blocks while a whole round and 4 bytes remain; blocks one at a time, and
// the steps above, take the rest.
constexpr int kAvx2EncodeRoundBlocks = 6;

// The decoder's block: 32 characters (8 groups) become 24 bytes, stored with
// 4 more bytes after them that later code overwrites. A block runs while 9
// groups remain, so that store stays within dest[3G] and the last group, with
// its pad test, always goes to the scalar code. A block holding any character
// outside the alphabet is decoded by the scalar formulas.
constexpr int kAvx2DecodeBlockChars = 32;
constexpr int kAvx2DecodeMinGroups = kAvx2DecodeBlockChars / 4 + 1;

// Both MUST run only where Base64PublicPath() is kAvx2; on a CPU without AVX2
// they stop the process with an illegal instruction.
char* Base64EncodeAvx2(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeAvx2(char* dest, const char* src, int srcLen);
std::size_t Base64EncodeToAvx2(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToAvx2(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept;

#endif

#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON

// The encoder's block: 48 source bytes become 64 characters, read and written
// exactly. Blocks run while 48 bytes remain; the rest, and every source
// shorter than 48, go to the scalar code.
constexpr int kNeonEncodeBlockBytes = 48;

// The decoder's block: 64 characters (16 groups) become 48 bytes, written
// exactly. A block runs while 17 groups remain, so that the last group, with
// its pad test, always goes to the scalar code. A block holding any character
// outside the alphabet is decoded by the scalar formulas.
constexpr int kNeonDecodeBlockChars = 64;
constexpr int kNeonDecodeMinGroups = kNeonDecodeBlockChars / 4 + 1;

char* Base64EncodeNeon(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeNeon(char* dest, const char* src, int srcLen);
std::size_t Base64EncodeToNeon(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToNeon(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept;

#endif

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_PATHS_H
