// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_PATHS_H
#define TEXT_TRANSFORM_DEMO_BASE64_PATHS_H

// The paths behind Base64Encode and Base64Decode: the scalar reference, and a
// vector path where the build has one. Each is a complete codec with the
// public signature and contract, and all give the same bytes, read from and
// written to the same places, on every input. Internal to the library and its
// tests; never installed.

#include <cstdint>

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

#endif

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_PATHS_H
