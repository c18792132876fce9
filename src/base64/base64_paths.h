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

// Vector paths exist on x86-64 (AVX2 and AVX-512 VBMI) and on AArch64 unless
// the build leaves them out. On x86-64 which one runs is decided on the CPU at
// run time; every AArch64 CPU has Advanced SIMD.
#if defined(__x86_64__) && !defined(TEXT_TRANSFORM_DEMO_NO_SIMD)
#define TEXT_TRANSFORM_DEMO_BASE64_AVX2 1
#define TEXT_TRANSFORM_DEMO_BASE64_AVX512 1
#endif
#if defined(__aarch64__) && !defined(TEXT_TRANSFORM_DEMO_NO_SIMD)
#define TEXT_TRANSFORM_DEMO_BASE64_NEON 1
#endif

namespace text_transform_demo {

enum class Base64Path { kScalar, kAvx2, kNeon, kAvx512Vbmi };

// Whether the mode reads groups after one ended by padding (concatenated
// encodings), as line breaks and ignoring garbage do; those modes also need
// the padding of a short last group.
constexpr bool Base64GroupsFollowPadding(Base64DecodeMode mode) {
    return mode == Base64DecodeMode::kLineBreaks || mode == Base64DecodeMode::kIgnoreGarbage;
}

// Whether a text given to the checked decoder is the whole text, or its part
// that later input continues. A continued text decodes its whole groups and
// stops before the characters that only later input can settle: a group
// that its end cuts short and, where no group may follow padding (strict and
// forgiving mode), a group ended by padding. It then reports kOk with
// `position` where those characters start, and none of their bytes
// written; its errors are the whole text's.
enum class Base64TextEnd { kEnds, kContinues };

// The path that Base64Encode and Base64Decode take in this process: where
// the x86-64 paths are built, kAvx512Vbmi if the CPU has what that path
// needs, else kAvx2 if it has AVX2; kNeon where the NEON path is built;
// kScalar otherwise.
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
// character outside the alphabet counts as the value 64. No character is
// tested: a value of 64 simply shifts its bits out of one byte and into the
// next by the same formulas, which keeps the loop free of branches. Inline,
// so that the demo's public decoder runs exactly the scalar instructions.
inline void Base64DecodeGroups(unsigned char* dest, const unsigned char* src, int groups) {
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

// The value 0..63 of the character `c` in the alphabet whose characters for
// 62 and 63 are given, or -1 outside it: what every path's look-up tables
// for the codec with options are built from.
constexpr int Base64ValueIn(int c, char valueOf62, char valueOf63) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return 26 + c - 'a';
    if (c >= '0' && c <= '9') return 52 + c - '0';
    if (c == valueOf62) return 62;
    if (c == valueOf63) return 63;
    return -1;
}

std::size_t Base64EncodeToScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                                 Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToScalar(unsigned char* dest, std::size_t destCapacity,
                                        const char* src, std::size_t srcLen,
                                        Base64Options options) noexcept;
Base64DecodeResult Base64DecodeContinuedScalar(unsigned char* dest, std::size_t destCapacity,
                                               const char* src, std::size_t srcLen,
                                               Base64Options options) noexcept;
// Base64DecodeTo on a text that later input continues, on the fastest path
// that handles one: never the AVX-512 path.
Base64DecodeResult Base64DecodeContinued(void* dest, std::size_t destCapacity, const void* text,
                                         std::size_t srcLen, Base64Options options) noexcept;

// The scalar steps of text in lines, where a vector path's blocks stop:
// writes the text of the `srcLen` bytes at `src` (a whole number of groups
// into the source) in lines of options.lineLength (1 or more), the first of
// which already holds `column` characters (0 to options.lineLength - 1),
// with the line end after every full line and after the last one where it
// is not empty.
void Base64EncodeLinesScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                             Base64Options options, std::size_t column) noexcept;

// The usual end of a valid text, whose characters before `in` are whole
// groups of alphabet characters: nothing, or a last group of 2 to 4
// alphabet characters, with the padding where the options allow it, whose
// unused bits are zero where they must be and whose bytes fit in `room`.
// Writes those bytes to `out` and returns how many; for anything else
// returns SIZE_MAX, having written nothing, and Base64DecodeToScalar must
// decode the `left` characters at `in`. A continued text's usual end is
// nothing, or a group of four alphabet characters.
std::size_t Base64DecodeUsualEnd(unsigned char* out, std::size_t room, const unsigned char* in,
                                 std::size_t left, Base64Options options,
                                 Base64TextEnd end = Base64TextEnd::kEnds) noexcept;

// The text's last group, by the same formulas, with its pad test: writes its
// three bytes, those that its pad characters drop as zero bytes, and a
// fourth zero byte. Clearing from the first padded byte on also erases what
// the pad characters' value 64 fed into the group. `lastGroup` MUST point to
// the text's last whole group, and `dest` to room for 4 bytes.
inline void Base64DecodeLastGroup(unsigned char* dest, const unsigned char* lastGroup) {
    // The four values ORed into 24 bits give each byte exactly what the
    // formulas give it, a value of 64 included: both shift each value by the
    // same amounts, and the one bit of the first value's 64 that lies beyond
    // the 24 bits is dropped, as the formulas' byte casts drop it.
    const std::uint32_t bits = (std::uint32_t{Base64DecodeTable[lastGroup[0]]} << 18) |
                               (std::uint32_t{Base64DecodeTable[lastGroup[1]]} << 12) |
                               (std::uint32_t{Base64DecodeTable[lastGroup[2]]} << 6) |
                               std::uint32_t{Base64DecodeTable[lastGroup[3]]};
    const std::uint32_t kept =
        bits & (0xFFFFFFu << (8 * Base64PaddedBytes(reinterpret_cast<const char*>(lastGroup))));
    dest[0] = static_cast<unsigned char>(kept >> 16);
    dest[1] = static_cast<unsigned char>(kept >> 8);
    dest[2] = static_cast<unsigned char>(kept);
    dest[3] = 0;
}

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

// The public functions' hand-over of a source of kAvx2EncodeMinLength bytes
// or more, and of a text of kAvx2DecodeMinGroups groups or more: to the
// fastest x86-64 path this CPU runs, chosen on the first call.
char* Base64EncodeLongSource(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeLongText(char* dest, const char* src, int srcLen);

// Both MUST run only on a CPU with AVX2; on any other they stop the process
// with an illegal instruction.
char* Base64EncodeAvx2(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeAvx2(char* dest, const char* src, int srcLen);
std::size_t Base64EncodeToAvx2(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToAvx2(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept;
Base64DecodeResult Base64DecodeContinuedAvx2(unsigned char* dest, std::size_t destCapacity,
                                             const char* src, std::size_t srcLen,
                                             Base64Options options) noexcept;

#endif

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512

// The encoder's block: 48 source bytes become 64 characters. A block's plain
// load reads 16 bytes past it, so plain loads run while 64 bytes remain; the
// last 1 to 63 bytes, pad characters and NUL included, and every shorter
// source, go through masked loads and stores.
constexpr int kAvx512EncodeBlockBytes = 48;
// Long sources first take the groups that bring the text to a multiple of 64
// bytes, then go in counted rounds of this many blocks.
constexpr int kAvx512EncodeRoundBlocks = 4;

// The decoder's block: 64 characters (16 groups) become 48 bytes, stored as
// 64 with 16 bytes after them that later code overwrites, while more than 33
// groups remain (the store must stay within dest[3G]); the last two blocks
// at most go through masked loads and stores with one alphabet test, and so
// does every text of up to 33 groups. The last group, with its pad test,
// always goes to the scalar code. A block holding any character outside the
// alphabet is decoded by the scalar formulas.
constexpr int kAvx512DecodeBlockChars = 64;
// Long texts first take the groups that bring the text to a multiple of 64
// bytes, then go in rounds of this many blocks, with one alphabet test each.
constexpr int kAvx512DecodeRoundBlocks = 4;

// All four MUST run only on a CPU with AVX-512 F, BW and VBMI and BMI2 (the
// features Base64PublicPath() tests for kAvx512Vbmi); on any other they stop
// the process with an illegal instruction.
char* Base64EncodeAvx512Vbmi(char* dest, const unsigned char* src, int srcLen);
char* Base64DecodeAvx512Vbmi(char* dest, const char* src, int srcLen);
std::size_t Base64EncodeToAvx512Vbmi(char* dest, const unsigned char* src, std::size_t srcLen,
                                     Base64Options options) noexcept;
Base64DecodeResult Base64DecodeToAvx512Vbmi(unsigned char* dest, std::size_t destCapacity,
                                            const char* src, std::size_t srcLen,
                                            Base64Options options) noexcept;
// The AVX-512 path's encoder as the public functions take it: text without
// lines by Base64EncodeToAvx512Vbmi, which writes no line ends, and text in
// lines by the AVX2 path.
std::size_t Base64EncodeToAvx512VbmiOrAvx2(char* dest, const unsigned char* src, std::size_t srcLen,
                                           Base64Options options) noexcept;
// The AVX-512 path's checked decoder as the public functions take it: strict
// and forgiving texts by Base64DecodeToAvx512Vbmi, which reads no other mode,
// and the modes of coreutils' base64 -d by the AVX2 path.
Base64DecodeResult Base64DecodeToAvx512VbmiOrAvx2(unsigned char* dest, std::size_t destCapacity,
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
Base64DecodeResult Base64DecodeContinuedNeon(unsigned char* dest, std::size_t destCapacity,
                                             const char* src, std::size_t srcLen,
                                             Base64Options options) noexcept;

#endif

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_PATHS_H
