// SPDX-License-Identifier: MIT
// The Advanced SIMD (NEON) path of the codec for AArch64: the same results as
// the scalar code in base64.cpp, 48 bytes or 64 characters at a time. The
// structure loads and stores of AArch64 do the (de)interleaving of the three
// bytes or four characters of each group, so that every field sits in a
// register of its own, sixteen groups to a register; table look-ups over up
// to four registers (64 entries) translate between values and characters.
// Advanced SIMD is part of every AArch64 CPU, so nothing is tested at run
// time.

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON

#include <arm_neon.h>

#include <cstddef>

namespace text_transform_demo {

namespace {

// Encoding ------------------------------------------------------------------

constexpr std::ptrdiff_t kEncodeBlockChars = 4 * kNeonEncodeBlockBytes / 3;

uint8x16x4_t AlphabetTable() {
    return vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(Base64Alphabet));
}

// Sixteen groups of bytes a, b, c become their four 6-bit fields: a's top
// six bits; a's low two and b's top four; b's low four and c's top two; c's
// low six. Each insert (sli) shifts one byte left over the other's shifted
// bits, and the mask keeps six.
uint8x16x4_t Fields(uint8x16x3_t bytes) {
    const uint8x16_t sixBits = vdupq_n_u8(0x3F);
    uint8x16x4_t fields;
    fields.val[0] = vshrq_n_u8(bytes.val[0], 2);
    fields.val[1] = vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[1], 4), bytes.val[0], 4), sixBits);
    fields.val[2] = vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[2], 6), bytes.val[1], 2), sixBits);
    fields.val[3] = vandq_u8(bytes.val[2], sixBits);
    return fields;
}

void EncodeBlock(char* out, const unsigned char* in, const uint8x16x4_t& alphabet) {
    uint8x16x4_t chars = Fields(vld3q_u8(in));
    for (uint8x16_t& field : chars.val) field = vqtbl4q_u8(alphabet, field);
    vst4q_u8(reinterpret_cast<std::uint8_t*>(out), chars);
}

// Decoding ------------------------------------------------------------------

constexpr int kDecodeBlockGroups = kNeonDecodeBlockChars / 4;
constexpr std::ptrdiff_t kDecodeBlockBytes = 3 * kDecodeBlockGroups;

// The values of the characters 0 to 63 and 64 to 127, from
// Base64DecodeTable, with its 64 for a character outside the alphabet made
// 0xFF, so that such a character's value has its top bit set. A look-up in
// the first half gives 0 for characters from 64 up, which the look-up in the
// second half then replaces; characters from 128 up lie outside both, keep
// that 0, and are marked by their own top bit instead.
struct ValueTables {
    uint8x16x4_t low;
    uint8x16x4_t high;
};

uint8x16x4_t MarkOutsideAlphabet(uint8x16x4_t values) {
    for (uint8x16_t& entries : values.val) {
        entries = vorrq_u8(entries, vcgtq_u8(entries, vdupq_n_u8(63)));
    }
    return values;
}

ValueTables LoadValueTables() {
    return {MarkOutsideAlphabet(vld1q_u8_x4(Base64DecodeTable)),
            MarkOutsideAlphabet(vld1q_u8_x4(Base64DecodeTable + 64))};
}

// Decodes the block of sixteen groups at `in` into the 48 bytes at `out`.
// Returns false, having written nothing, when any of its characters lies
// outside the alphabet.
bool DecodeBlock(unsigned char* out, const unsigned char* in, const ValueTables& tables) {
    const uint8x16x4_t chars = vld4q_u8(in);
    uint8x16x4_t values;
    for (int n = 0; n < 4; ++n) {
        const uint8x16_t fromLow = vqtbl4q_u8(tables.low, chars.val[n]);
        values.val[n] = vqtbx4q_u8(fromLow, tables.high, veorq_u8(chars.val[n], vdupq_n_u8(0x40)));
    }
    const uint8x16_t marks = vorrq_u8(
        vorrq_u8(vorrq_u8(values.val[0], values.val[1]), vorrq_u8(values.val[2], values.val[3])),
        vorrq_u8(vorrq_u8(chars.val[0], chars.val[1]), vorrq_u8(chars.val[2], chars.val[3])));
    if (vmaxvq_u8(marks) >= 0x80) return false;

    // Each insert (sli) shifts one value left over the other's shifted bits:
    // s0:s1 >> 4, s1:s2 >> 2, s2:s3, as the scalar formulas join them.
    uint8x16x3_t bytes;
    bytes.val[0] = vsliq_n_u8(vshrq_n_u8(values.val[1], 4), values.val[0], 2);
    bytes.val[1] = vsliq_n_u8(vshrq_n_u8(values.val[2], 2), values.val[1], 4);
    bytes.val[2] = vsliq_n_u8(values.val[3], values.val[2], 6);
    vst3q_u8(out, bytes);
    return true;
}

}  // namespace

char* Base64EncodeNeon(char* dest, const unsigned char* src, int srcLen) {
    const std::ptrdiff_t length = srcLen > 0 ? srcLen : 0;
    const uint8x16x4_t alphabet = AlphabetTable();
    const unsigned char* in = src;
    char* out = dest;
    // Two blocks a round, then at most one: a block reads exactly its own
    // 48 bytes and writes exactly its 64 characters.
    std::ptrdiff_t blocks = length / kNeonEncodeBlockBytes;
    for (; blocks >= 2; blocks -= 2) {
        EncodeBlock(out, in, alphabet);
        EncodeBlock(out + kEncodeBlockChars, in + kNeonEncodeBlockBytes, alphabet);
        in += 2 * kNeonEncodeBlockBytes;
        out += 2 * kEncodeBlockChars;
    }
    if (blocks > 0) {
        EncodeBlock(out, in, alphabet);
        in += kNeonEncodeBlockBytes;
        out += kEncodeBlockChars;
    }
    // The rest is a whole number of groups into the source, so its own
    // encoding, padding and NUL included, is the rest of the text.
    Base64EncodeScalar(out, in, static_cast<int>(length - (in - src)));
    return dest;
}

char* Base64DecodeNeon(char* dest, const char* src, int srcLen) {
    const int groups = srcLen > 0 ? srcLen / 4 : 0;
    const ValueTables tables = LoadValueTables();
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dest);
    // Blocks while the text's last group lies beyond them; a block holding a
    // character outside the alphabet goes to the scalar formulas, which carry
    // its value 64 into the neighbouring bits exactly.
    for (int left = groups; left > kDecodeBlockGroups; left -= kDecodeBlockGroups) {
        if (!DecodeBlock(out, in, tables)) Base64DecodeGroups(out, in, kDecodeBlockGroups);
        in += kNeonDecodeBlockChars;
        out += kDecodeBlockBytes;
    }
    // The rest starts on a group; its last group is the text's last, so its
    // pad test and its clearing up to dest[3G] are the text's own.
    const auto decodedChars = static_cast<int>(reinterpret_cast<const char*>(in) - src);
    Base64DecodeScalar(reinterpret_cast<char*>(out), reinterpret_cast<const char*>(in),
                       srcLen - decodedChars);
    return dest;
}

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_NEON
