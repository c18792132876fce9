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

// The block helpers are always inlined: GCC would otherwise call them, and
// pass the look-up tables through memory.
#define TEXT_TRANSFORM_DEMO_NEON_INLINE [[gnu::always_inline]] inline

// Encoding ------------------------------------------------------------------

constexpr std::ptrdiff_t kEncodeBlockChars = 4 * kNeonEncodeBlockBytes / 3;

TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t AlphabetTable() {
    return vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(Base64Alphabet));
}

// Sixteen groups of bytes a, b, c become their four 6-bit fields: a's top
// six bits; a's low two and b's top four; b's low four and c's top two; c's
// low six. Each insert (sli) shifts one byte left over the other's shifted
// bits, and the mask keeps six.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t Fields(uint8x16x3_t bytes) {
    const uint8x16_t sixBits = vdupq_n_u8(0x3F);
    uint8x16x4_t fields;
    fields.val[0] = vshrq_n_u8(bytes.val[0], 2);
    fields.val[1] = vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[1], 4), bytes.val[0], 4), sixBits);
    fields.val[2] = vandq_u8(vsliq_n_u8(vshrq_n_u8(bytes.val[2], 6), bytes.val[1], 2), sixBits);
    fields.val[3] = vandq_u8(bytes.val[2], sixBits);
    return fields;
}

TEXT_TRANSFORM_DEMO_NEON_INLINE void EncodeBlock(char* out, const unsigned char* in,
                                                 const uint8x16x4_t& alphabet) {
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
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t MarkOutsideAlphabet(uint8x16x4_t values) {
    for (uint8x16_t& entries : values.val) {
        entries = vorrq_u8(entries, vcgtq_u8(entries, vdupq_n_u8(63)));
    }
    return values;
}

// The values of the characters 0 to 63, or of 64 to 127, from
// Base64DecodeTable.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t LoadValueTable(int firstCharacter) {
    return MarkOutsideAlphabet(vld1q_u8_x4(Base64DecodeTable + firstCharacter));
}

// The values of a block's sixteen groups of characters, 0xFF for a character
// outside the alphabet below 128.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t Values(const uint8x16x4_t& chars,
                                                    const uint8x16x4_t& low,
                                                    const uint8x16x4_t& high) {
    uint8x16x4_t values;
    for (int n = 0; n < 4; ++n) {
        const uint8x16_t fromLow = vqtbl4q_u8(low, chars.val[n]);
        values.val[n] = vqtbx4q_u8(fromLow, high, veorq_u8(chars.val[n], vdupq_n_u8(0x40)));
    }
    return values;
}

// The top bit of each byte: set where a character of the block lies outside
// the alphabet, marked in its value or, from 128 up, in itself.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16_t Marks(const uint8x16x4_t& chars,
                                                 const uint8x16x4_t& values) {
    return vorrq_u8(
        vorrq_u8(vorrq_u8(values.val[0], values.val[1]), vorrq_u8(values.val[2], values.val[3])),
        vorrq_u8(vorrq_u8(chars.val[0], chars.val[1]), vorrq_u8(chars.val[2], chars.val[3])));
}

TEXT_TRANSFORM_DEMO_NEON_INLINE bool AnyMarked(uint8x16_t marks) {
    return vmaxvq_u8(marks) >= 0x80;
}

// Writes the 48 bytes of a block of values in the alphabet. Each insert (sli)
// shifts one value left over the other's shifted bits: s0:s1 >> 4, s1:s2 >> 2,
// s2:s3, as the scalar formulas join them.
TEXT_TRANSFORM_DEMO_NEON_INLINE void StoreBytes(unsigned char* out, const uint8x16x4_t& values) {
    uint8x16x3_t bytes;
    bytes.val[0] = vsliq_n_u8(vshrq_n_u8(values.val[1], 4), values.val[0], 2);
    bytes.val[1] = vsliq_n_u8(vshrq_n_u8(values.val[2], 2), values.val[1], 4);
    bytes.val[2] = vsliq_n_u8(values.val[3], values.val[2], 6);
    vst3q_u8(out, bytes);
}

// Decodes blocks from `in` on while the text's last group lies beyond them,
// `groups` being the whole groups left there; returns how many groups it
// decoded, stopping at the end or at a block holding a character outside the
// alphabet. The loop runs to an end set on entry, so that its only
// bookkeeping is the pointers and one comparison. Kept out of line and
// calling nothing, so that the tables stay in registers for the whole loop:
// a call would clobber them. (Rounds of two blocks with one test made GCC 12
// add more register moves than the test saves.)
[[gnu::noinline]] int DecodeBlocksInAlphabet(unsigned char* out, const unsigned char* in,
                                             int groups) {
    const uint8x16x4_t low = LoadValueTable(0);
    const uint8x16x4_t high = LoadValueTable(64);
    const unsigned char* const start = in;
    const std::ptrdiff_t blocks = (groups - 1) / kDecodeBlockGroups;
    const unsigned char* const blocksEnd = in + blocks * kNeonDecodeBlockChars;
    while (in != blocksEnd) {
        const uint8x16x4_t chars = vld4q_u8(in);
        const uint8x16x4_t values = Values(chars, low, high);
        if (AnyMarked(Marks(chars, values))) break;
        StoreBytes(out, values);
        in += kNeonDecodeBlockChars;
        out += kDecodeBlockBytes;
    }
    return static_cast<int>((in - start) / 4);
}

}  // namespace

char* Base64EncodeNeon(char* dest, const unsigned char* src, int srcLen) {
    const std::ptrdiff_t length = srcLen > 0 ? srcLen : 0;
    const uint8x16x4_t alphabet = AlphabetTable();
    const unsigned char* in = src;
    char* out = dest;
    // A block reads exactly its own 48 bytes and writes exactly its 64
    // characters. The loop runs to an end set on entry, so that its only
    // bookkeeping is the pointers' post-increments and one comparison. (Two
    // blocks a round make GCC 12 add register moves, and cost more.)
    const unsigned char* const blocksEnd =
        src + length / kNeonEncodeBlockBytes * kNeonEncodeBlockBytes;
    while (in != blocksEnd) {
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
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dest);
    // A block holding a character outside the alphabet goes to the scalar
    // formulas, which carry its value 64 into the neighbouring bits exactly.
    for (int left = groups;;) {
        const int decoded = DecodeBlocksInAlphabet(out, in, left);
        in += 4 * decoded;
        out += 3 * decoded;
        left -= decoded;
        if (left <= kDecodeBlockGroups) break;
        Base64DecodeGroups(out, in, kDecodeBlockGroups);
        in += kNeonDecodeBlockChars;
        out += kDecodeBlockBytes;
        left -= kDecodeBlockGroups;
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
