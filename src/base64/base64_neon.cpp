// SPDX-License-Identifier: MIT
// The Advanced SIMD (NEON) path of the codec for AArch64: the same results as
// the scalar code in base64.cpp, 48 bytes or 64 characters at a time. The
// structure loads and stores of AArch64 do the (de)interleaving of the three
// bytes or four characters of each group, so that every field sits in a
// register of its own, sixteen groups to a register; table look-ups over up
// to four registers (64 entries) translate between values and characters.
// Advanced SIMD is part of every AArch64 CPU, so nothing is tested at run
// time.

#include "base64_forgiving.h"
#include "base64_paths.h"
#include "text_transform_demo/base64.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON

#include <arm_neon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text_transform_demo {

namespace {

// The block helpers are always inlined: GCC would otherwise call them, and
// pass the look-up tables through memory.
#define TEXT_TRANSFORM_DEMO_NEON_INLINE [[gnu::always_inline]] inline

// Encoding ------------------------------------------------------------------

constexpr std::ptrdiff_t kEncodeBlockChars = 4 * kNeonEncodeBlockBytes / 3;

// One of the 64-entry alphabets, Base64Alphabet or kBase64UrlAlphabet.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t AlphabetTable(const char* alphabet) {
    return vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(alphabet));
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

// A block's characters, each register holding one of the groups' four, as
// vst4q_u8 stores them.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t CharactersOf(const unsigned char* in,
                                                          const uint8x16x4_t& alphabet) {
    uint8x16x4_t chars = Fields(vld3q_u8(in));
    for (uint8x16_t& field : chars.val) field = vqtbl4q_u8(alphabet, field);
    return chars;
}

TEXT_TRANSFORM_DEMO_NEON_INLINE void EncodeBlock(char* out, const unsigned char* in,
                                                 const uint8x16x4_t& alphabet) {
    vst4q_u8(reinterpret_cast<std::uint8_t*>(out), CharactersOf(in, alphabet));
}

// Encodes the whole blocks of the `length` bytes from `in` on into `out` in
// `alphabet`, and moves both past them, leaving a whole number of groups. A
// block reads exactly its own 48 bytes and writes exactly its 64 characters.
// The loop runs to an end set on entry, so that its only bookkeeping is the
// pointers' post-increments and one comparison. (Two blocks a round make
// GCC 12 add register moves, and cost more.)
TEXT_TRANSFORM_DEMO_NEON_INLINE void EncodeBlocks(char*& out, const unsigned char*& in,
                                                  std::size_t length, const char* alphabet) {
    const uint8x16x4_t table = AlphabetTable(alphabet);
    const unsigned char* const blocksEnd =
        in + length / kNeonEncodeBlockBytes * kNeonEncodeBlockBytes;
    while (in != blocksEnd) {
        EncodeBlock(out, in, table);
        in += kNeonEncodeBlockBytes;
        out += kEncodeBlockChars;
    }
}

// Encoding in lines ---------------------------------------------------------

// Lines of a block's length or longer, so that a block holds at most one
// line end; shorter lines go to the scalar code.
constexpr std::size_t kShortestFusedLine = kEncodeBlockChars;

// The 64 characters of `chars`, as CharactersOf gives them, in text order:
// the interleaving that vst4q_u8 does, done in registers. The first zips
// pair the first characters of the groups with the third, and the second
// with the fourth; the second zips pair those pairs.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t InTextOrder(const uint8x16x4_t& chars) {
    const uint8x16_t firstAndThirdLow = vzip1q_u8(chars.val[0], chars.val[2]);
    const uint8x16_t firstAndThirdHigh = vzip2q_u8(chars.val[0], chars.val[2]);
    const uint8x16_t secondAndFourthLow = vzip1q_u8(chars.val[1], chars.val[3]);
    const uint8x16_t secondAndFourthHigh = vzip2q_u8(chars.val[1], chars.val[3]);
    uint8x16x4_t text;
    text.val[0] = vzip1q_u8(firstAndThirdLow, secondAndFourthLow);
    text.val[1] = vzip2q_u8(firstAndThirdLow, secondAndFourthLow);
    text.val[2] = vzip1q_u8(firstAndThirdHigh, secondAndFourthHigh);
    text.val[3] = vzip2q_u8(firstAndThirdHigh, secondAndFourthHigh);
    return text;
}

constexpr std::uint8_t kPlacesInBlock[kEncodeBlockChars] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

template <int kEndLength>
TEXT_TRANSFORM_DEMO_NEON_INLINE void StoreLineEnd(char* dest) {
    if (kEndLength == 2) *dest++ = '\r';
    *dest = '\n';
}

// Stores the block's characters `text`, in text order, with a line end after
// the first `place` (1 to 64) of them: 64 + kEndLength characters from
// `dest` on. The last register goes first, kEndLength places on, which puts
// the block's last characters where they belong; then four registers looked
// up in the whole block, which take each character from `place` on from
// kEndLength places before; then the line end over the places it takes.
template <int kEndLength>
TEXT_TRANSFORM_DEMO_NEON_INLINE void StoreAcrossLineEnd(char* dest, const uint8x16x4_t& text,
                                                        std::size_t place) {
    auto* const out = reinterpret_cast<std::uint8_t*>(dest);
    vst1q_u8(out + 3 * 16 + kEndLength, text.val[3]);
    const uint8x16_t lineEnd = vdupq_n_u8(static_cast<std::uint8_t>(place));
    uint8x16x4_t moved;
    for (int n = 0; n < 4; ++n) {
        const uint8x16_t at = vld1q_u8(kPlacesInBlock + 16 * n);
        const uint8x16_t back = vandq_u8(vcgeq_u8(at, lineEnd), vdupq_n_u8(kEndLength));
        moved.val[n] = vqtbl4q_u8(text, vsubq_u8(at, back));
    }
    vst1q_u8_x4(out, moved);
    StoreLineEnd<kEndLength>(dest + place);
}

// Where encoding in lines stands: the next character to write, the next
// byte to read, and how many characters of the current line are still to
// come, 1 to the line's length.
struct LinesCursor {
    char* out;
    const unsigned char* in;
    std::size_t left;
};

// Encodes the whole blocks of the source up to `blocksEnd` in lines of
// `lineLength` characters, kShortestFusedLine or more, into `alphabet`.
template <int kEndLength>
TEXT_TRANSFORM_DEMO_NEON_INLINE void EncodeBlocksInLines(LinesCursor& at,
                                                         const unsigned char* blocksEnd,
                                                         std::size_t lineLength,
                                                         const uint8x16x4_t& alphabet) {
    while (at.in != blocksEnd) {
        const uint8x16x4_t chars = CharactersOf(at.in, alphabet);
        if (at.left > kEncodeBlockChars) {
            vst4q_u8(reinterpret_cast<std::uint8_t*>(at.out), chars);
            at.out += kEncodeBlockChars;
            at.left -= kEncodeBlockChars;
        } else {
            StoreAcrossLineEnd<kEndLength>(at.out, InTextOrder(chars), at.left);
            at.out += kEncodeBlockChars + kEndLength;
            at.left += lineLength - kEncodeBlockChars;
        }
        at.in += kNeonEncodeBlockBytes;
    }
}

// The text of the `srcLen` bytes at `src` in lines of options.lineLength,
// kShortestFusedLine or more: the whole blocks fused with their line ends,
// the rest by the scalar steps, which go on in the line where the blocks
// stop.
void EncodeInLines(char* dest, const unsigned char* src, std::size_t srcLen,
                   Base64Options options) {
    const uint8x16x4_t alphabet =
        AlphabetTable(options.variant == Base64Variant::kUrl ? kBase64UrlAlphabet : Base64Alphabet);
    const unsigned char* const blocksEnd =
        src + srcLen / kNeonEncodeBlockBytes * kNeonEncodeBlockBytes;
    LinesCursor at{dest, src, options.lineLength};
    if (options.lineEnd == Base64LineEnd::kCrlf) {
        EncodeBlocksInLines<2>(at, blocksEnd, options.lineLength, alphabet);
    } else {
        EncodeBlocksInLines<1>(at, blocksEnd, options.lineLength, alphabet);
    }
    Base64EncodeLinesScalar(at.out, at.in, srcLen - static_cast<std::size_t>(at.in - src), options,
                            options.lineLength - at.left);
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

// The 48 bytes of a block of values in the alphabet, de-interleaved as
// vst3q_u8 stores them, and their store. Each insert (sli) shifts one value
// left over the other's shifted bits: s0:s1 >> 4, s1:s2 >> 2, s2:s3, as the
// scalar formulas join them.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x3_t BytesOf(const uint8x16x4_t& values) {
    uint8x16x3_t bytes;
    bytes.val[0] = vsliq_n_u8(vshrq_n_u8(values.val[1], 4), values.val[0], 2);
    bytes.val[1] = vsliq_n_u8(vshrq_n_u8(values.val[2], 2), values.val[1], 4);
    bytes.val[2] = vsliq_n_u8(values.val[3], values.val[2], 6);
    return bytes;
}

TEXT_TRANSFORM_DEMO_NEON_INLINE void StoreBytes(unsigned char* out, const uint8x16x4_t& values) {
    vst3q_u8(out, BytesOf(values));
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

// Checked decoding ---------------------------------------------------------

constexpr std::size_t kBlockGroups = kDecodeBlockGroups;
constexpr std::size_t kBlockChars = kNeonDecodeBlockChars;
constexpr std::size_t kBlockBytes = kDecodeBlockBytes;

// The checked decoder's value of each of the characters 0 to 127: 0x40 | v
// for the character of value v in one alphabet, 0 for every other one. A
// look-up outside the table gives 0 as well, so that a block's characters,
// from 128 up too, all lie in the alphabet exactly when the smallest of
// their values is not 0; one minimum of four registers tests the block.
// StoreBytes drops the 0x40: the inserts shift it out of the byte or keep
// only the bits below it.
struct ValueTable {
    alignas(64) std::uint8_t of[128];
};

constexpr std::uint8_t kInAlphabet = 0x40;

constexpr std::uint8_t ValueOf(int c, char valueOf62, char valueOf63) {
    const int value = Base64ValueIn(c, valueOf62, valueOf63);
    return static_cast<std::uint8_t>(value >= 0 ? kInAlphabet | value : 0);
}

constexpr ValueTable ValueTableFor(char valueOf62, char valueOf63) {
    ValueTable table{};
    for (int c = 0; c < 128; ++c) table.of[c] = ValueOf(c, valueOf62, valueOf63);
    return table;
}

constexpr ValueTable kStandardValues = ValueTableFor('+', '/');
constexpr ValueTable kUrlValues = ValueTableFor('-', '_');

// The characters 0 to 63 (from 0) or 64 to 127 (from 64) of the value table
// of `kVariant`, for Values.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t ValuesFrom(int firstCharacter) {
    const ValueTable& table = kVariant == Base64Variant::kUrl ? kUrlValues : kStandardValues;
    return vld1q_u8_x4(table.of + firstCharacter);
}

// The values of a block's characters, as Values finds them but with the
// checked decoder's tables, and the half from 64 up looked up first: in
// Values's order GCC 12 copies three of the first look-up's results before
// the second.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t CheckedValues(const uint8x16x4_t& chars,
                                                           const uint8x16x4_t& low,
                                                           const uint8x16x4_t& high) {
    uint8x16x4_t values;
    for (int n = 0; n < 4; ++n) {
        const uint8x16_t fromHigh = vqtbl4q_u8(high, veorq_u8(chars.val[n], vdupq_n_u8(0x40)));
        values.val[n] = vqtbx4q_u8(fromHigh, low, chars.val[n]);
    }
    return values;
}

// Whether all of a block's values are those of alphabet characters: their
// smallest is 0 where one is not, and has kInAlphabet set otherwise.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16_t Smallest(const uint8x16x4_t& values) {
    return vminq_u8(vminq_u8(values.val[0], values.val[1]), vminq_u8(values.val[2], values.val[3]));
}

TEXT_TRANSFORM_DEMO_NEON_INLINE bool AllInAlphabet(uint8x16_t smallest) {
    return (vminvq_u8(smallest) & kInAlphabet) != 0;
}

TEXT_TRANSFORM_DEMO_NEON_INLINE bool AllInAlphabet(const uint8x16x4_t& values) {
    return AllInAlphabet(Smallest(values));
}

// Writes the 48 bytes of the sixteen groups of `chars` to `out` if every
// character is in the alphabet; returns whether it did.
TEXT_TRANSFORM_DEMO_NEON_INLINE bool StoreIfInAlphabet(unsigned char* out,
                                                       const uint8x16x4_t& chars,
                                                       const uint8x16x4_t& low,
                                                       const uint8x16x4_t& high) {
    const uint8x16x4_t values = CheckedValues(chars, low, high);
    if (!AllInAlphabet(values)) return false;
    StoreBytes(out, values);
    return true;
}

// Decodes up to `rounds` blocks from `in` on, each block's 48 bytes and
// nothing after them, and returns how many it decoded, stopping at a block
// that holds a character outside the alphabet. Out of line and calling
// nothing, as DecodeBlocksInAlphabet.
template <Base64Variant kVariant>
[[gnu::noinline]] std::size_t DecodeCheckedRounds(unsigned char* out, const unsigned char* in,
                                                  std::size_t rounds) {
    const uint8x16x4_t low = ValuesFrom<kVariant>(0);
    const uint8x16x4_t high = ValuesFrom<kVariant>(64);
    const unsigned char* const start = in;
    const unsigned char* const roundsEnd = in + rounds * kBlockChars;
    while (in != roundsEnd) {
        if (!StoreIfInAlphabet(out, vld4q_u8(in), low, high)) break;
        in += kBlockChars;
        out += kBlockBytes;
    }
    return static_cast<std::size_t>(in - start) / kBlockChars;
}

// Decodes the block that starts `back` groups before `at`, if it is all
// alphabet, `at` having room for its bytes after `at`; then moves `at` to the
// block's end. The groups before `at` are decoded already, and their bytes
// are written again unchanged.
template <Base64Variant kVariant>
void DecodeCheckedBlock(CheckedCursor& at, std::size_t back) {
    if (StoreIfInAlphabet(at.out - 3 * back, vld4q_u8(at.in - 4 * back), ValuesFrom<kVariant>(0),
                          ValuesFrom<kVariant>(64))) {
        at.Advance(kBlockGroups - back);
    }
}

// The end of a text whose rounds all held alphabet characters alone: a block
// that ends where the text's last group starts, stepping back over groups
// already decoded. The scalar code gets the last group alone, with its
// padding and the text's end. The rounds leave less than a block's
// characters or room, so fewer groups than a block's come before the last;
// and a text longer than a block has a block's groups before its last, so
// the block starts inside the text.
template <Base64Variant kVariant>
void DecodeCleanTail(CheckedCursor& at, std::size_t srcLen) {
    const std::size_t lastGroup = (srcLen - 1) / 4;
    const std::size_t left = lastGroup - (srcLen - at.chars) / 4;
    if (left > 0 && at.room >= 3 * left) {
        DecodeCheckedBlock<kVariant>(at, kBlockGroups - left);
    }
}

// The positions in a window of the characters that vld4q_u8 puts in the
// lanes of register k, less 64, modulo 256: 192 + 4j + k in lane j.
struct WindowPositions {
    uint8x16_t of[4];
};

TEXT_TRANSFORM_DEMO_NEON_INLINE WindowPositions PositionsInWindow() {
    static constexpr std::uint8_t kFirst[16] = {192, 196, 200, 204, 208, 212, 216, 220,
                                                224, 228, 232, 236, 240, 244, 248, 252};
    const uint8x16_t first = vld1q_u8(kFirst);
    WindowPositions positions;
    for (int k = 0; k < 4; ++k) {
        positions.of[k] = vaddq_u8(first, vdupq_n_u8(static_cast<std::uint8_t>(k)));
    }
    return positions;
}

// The window's characters, de-interleaved as vld4q_u8 loads them: those of
// `before` (loaded at the window's start) up to the break, and from there on
// those of `after` (loaded past the break). Both loads put the character at
// 4j + k in lane j of register k, so a select in each register joins them.
// `inside` is where the break falls, less 64, from -64 to -1; or 0 where
// none does, and `before` and `after` are the same. Compared as bytes, with
// the positions less 64, it marks the lanes from the break on; 0 marks all.
TEXT_TRANSFORM_DEMO_NEON_INLINE uint8x16x4_t StepOver(const uint8x16x4_t& before,
                                                      const uint8x16x4_t& after,
                                                      std::ptrdiff_t inside,
                                                      const WindowPositions& positions) {
    const uint8x16_t fromBreak = vdupq_n_u8(static_cast<std::uint8_t>(inside));
    uint8x16x4_t chars;
    for (int k = 0; k < 4; ++k) {
        chars.val[k] = vbslq_u8(vcgeq_u8(positions.of[k], fromBreak), after.val[k], before.val[k]);
    }
    return chars;
}

// Where the first character outside the alphabet lies among 16 values, from
// 0, or 16 if none does: each value's test narrowed to four bits of a word.
TEXT_TRANSFORM_DEMO_NEON_INLINE std::size_t FirstOutsideOf(uint8x16_t values) {
    const uint8x16_t outside = vceqzq_u8(values);
    const std::uint64_t nibbles =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(outside), 4)), 0);
    return nibbles == 0 ? 16 : static_cast<std::size_t>(__builtin_ctzll(nibbles)) / 4;
}

// Whole lines: a wrapped text's lines of whole groups, from 64 letters (a
// block) to 80, four at a time, read with plain loads at offsets that the
// line's length fixes, nothing blended. Each line's first 64 letters are a
// block; the last 16 letters of the four lines, which hold the rest of each,
// together fill a fifth block.
constexpr std::size_t kMostLineLetters = kBlockChars + kBlockChars / 4;
constexpr std::size_t kRoundLines = 4;
// No line is read further than 16 characters after its block.
constexpr std::size_t kRestReach = 16;

// The checked decoder's steps on this path, for the ones it shares with the
// other vector paths.
template <Base64Variant kVariant>
struct NeonChecked {
    static constexpr std::size_t kRoundChars = kBlockChars;
    static constexpr std::size_t kRoundBytes = kBlockBytes;

    static std::size_t Rounds(unsigned char* out, const unsigned char* in, std::size_t rounds) {
        return DecodeCheckedRounds<kVariant>(out, in, rounds);
    }

    // Four registers of 16 characters in text order, tested in turn.
    static std::size_t FirstOutside(const unsigned char* in) {
        const uint8x16x4_t values =
            CheckedValues(vld1q_u8_x4(in), ValuesFrom<kVariant>(0), ValuesFrom<kVariant>(64));
        for (std::size_t n = 0; n < 4; ++n) {
            const std::size_t outside = FirstOutsideOf(values.val[n]);
            if (outside < 16) return 16 * n + outside;
        }
        return kRoundChars;
    }

    // Whether the lines from `at`, `column` letters into its line, are what
    // LineRounds decodes: whole groups, from a block's letters (which the
    // driver ensures) up to kMostLineLetters, `at` a group's start.
    static bool LinesOfWholeGroups(std::size_t column, const LineBreaks& lines) {
        return lines.lineLength % 4 == 0 && column % 4 == 0 && lines.lineLength <= kMostLineLetters;
    }

    // The last line decoded, and the end of its bytes.
    struct LineCursor {
        const unsigned char* line;
        unsigned char* out;
    };

    // The bytes of the last 16 letters of the four lines from `first` on,
    // `stride` apart, `length` letters each, group g of line n in lane
    // 4n + kGroup; `allLetters` tells whether those are all letters. The four
    // loads are de-interleaved by look-ups as vld4q_u8 would load them one
    // after the other.
    TEXT_TRANSFORM_DEMO_NEON_INLINE static uint8x16x3_t EndsOfLines(
        const unsigned char* first, std::size_t stride, std::size_t length, bool& allLetters,
        const uint8x16x4_t& low, const uint8x16x4_t& high) {
        static constexpr std::uint8_t kGroups[16] = {0,  4,  8,  12, 16, 20, 24, 28,
                                                     32, 36, 40, 44, 48, 52, 56, 60};
        uint8x16x4_t ends;
        for (std::size_t n = 0; n < kRoundLines; ++n) {
            ends.val[n] = vld1q_u8(first + n * stride + length - 16);
        }
        const uint8x16_t groups = vld1q_u8(kGroups);
        uint8x16x4_t chars;
        for (int k = 0; k < 4; ++k) {
            chars.val[k] =
                vqtbl4q_u8(ends, vaddq_u8(groups, vdupq_n_u8(static_cast<std::uint8_t>(k))));
        }
        const uint8x16x4_t values = CheckedValues(chars, low, high);
        allLetters = AllInAlphabet(values);
        return BytesOf(values);
    }

    // Line `kLine` of a round whose lines start at `first`, their bytes at
    // `out`: decodes it if its block holds letters alone, and its last 16
    // letters from their bytes in `ends` (EndsOfLines); returns whether it
    // did. The 16 bytes that end with the line's go first, and the block's
    // bytes then overwrite the ones before the last 12.
    template <std::size_t kLine>
    TEXT_TRANSFORM_DEMO_NEON_INLINE static bool DecodeLine(
        unsigned char* out, const unsigned char* first, std::size_t stride, std::size_t lineBytes,
        const uint8x16x3_t& ends, const uint8x16x4_t& low, const uint8x16x4_t& high) {
        // Lane 4 + 3g + b takes byte b of the line's group g, found at
        // 16b + kGroup + g in `ends`, kGroup the line's first group there;
        // lanes 0 to 3 any.
        constexpr std::uint8_t kGroup = 4 * kLine;
        static constexpr std::uint8_t kOrder[16] = {
            kGroup,      kGroup,     kGroup,      kGroup,      kGroup,     16 + kGroup,
            32 + kGroup, 1 + kGroup, 17 + kGroup, 33 + kGroup, 2 + kGroup, 18 + kGroup,
            34 + kGroup, 3 + kGroup, 19 + kGroup, 35 + kGroup};
        const uint8x16x4_t values = CheckedValues(vld4q_u8(first + kLine * stride), low, high);
        if (!AllInAlphabet(values)) return false;
        unsigned char* const lineOut = out + kLine * lineBytes;
        vst1q_u8(lineOut + lineBytes - 16, vqtbl3q_u8(ends, vld1q_u8(kOrder)));
        StoreBytes(lineOut, values);
        return true;
    }

    // Decodes up to `rounds` rounds of four lines longer than a block after
    // the one at `at`, and moves `at` to the last one decoded. A line is
    // decoded only where the break before it is the one learnt and it holds
    // letters alone. A round first tests its four breaks and the lines'
    // last 16 letters, together a block (EndsOfLines). Then each line's
    // block is tested alone, and stored with its end, so that no more than
    // one block is held at a time and the look-up tables stay in registers.
    // The rounds MUST lie in the text, with the 8 characters after each
    // line, and their bytes MUST fit.
    [[gnu::noinline]] static void FourLineRounds(LineCursor& at, std::size_t rounds,
                                                 const LineBreaks lines) {
        const uint8x16x4_t low = ValuesFrom<kVariant>(0);
        const uint8x16x4_t high = ValuesFrom<kVariant>(64);
        const std::size_t length = lines.lineLength;
        const std::size_t stride = length + lines.breakLength;
        const std::size_t lineBytes = length / 4 * 3;
        const unsigned char* line = at.line;
        unsigned char* out = at.out;
        for (; rounds > 0; --rounds) {
            std::uint64_t mismatch = 0;
            for (std::size_t n = 0; n < kRoundLines; ++n) {
                std::uint64_t breakChars;
                std::memcpy(&breakChars, line + n * stride + length, sizeof breakChars);
                mismatch |= breakChars ^ lines.breakBytes;
            }
            if ((mismatch & lines.breakMask) != 0) break;
            const unsigned char* const first = line + stride;
            bool endsAreLetters;
            const uint8x16x3_t ends = EndsOfLines(first, stride, length, endsAreLetters, low, high);
            if (!endsAreLetters) break;
            // The lines one by one, each with its place a constant.
            if (!DecodeLine<0>(out, first, stride, lineBytes, ends, low, high)) break;
            if (!DecodeLine<1>(out, first, stride, lineBytes, ends, low, high)) {
                line += stride;
                out += lineBytes;
                break;
            }
            if (!DecodeLine<2>(out, first, stride, lineBytes, ends, low, high)) {
                line += 2 * stride;
                out += 2 * lineBytes;
                break;
            }
            if (!DecodeLine<3>(out, first, stride, lineBytes, ends, low, high)) {
                line += 3 * stride;
                out += 3 * lineBytes;
                break;
            }
            line += kRoundLines * stride;
            out += kRoundLines * lineBytes;
        }
        at.line = line;
        at.out = out;
    }

    // Decodes the two lines, a block each, after the one at `line`, whose
    // bytes end at `out`, if both hold letters alone and the breaks before
    // them are the one learnt, with one test; returns whether it did. The
    // bytes are made before the test, so that across it only they are live,
    // not the characters and their values as well.
    TEXT_TRANSFORM_DEMO_NEON_INLINE static bool BlockLinePair(const unsigned char* line,
                                                              unsigned char* out,
                                                              const LineBreaks& lines,
                                                              const uint8x16x4_t& low,
                                                              const uint8x16x4_t& high) {
        const std::size_t stride = kBlockChars + lines.breakLength;
        const unsigned char* const first = line + stride;
        std::uint64_t breakBefore;
        std::uint64_t breakBetween;
        std::memcpy(&breakBefore, line + kBlockChars, sizeof breakBefore);
        std::memcpy(&breakBetween, first + kBlockChars, sizeof breakBetween);
        const uint8x16x4_t firstValues = CheckedValues(vld4q_u8(first), low, high);
        const uint8x16x4_t secondValues = CheckedValues(vld4q_u8(first + stride), low, high);
        const uint8x16x3_t firstBytes = BytesOf(firstValues);
        const uint8x16x3_t secondBytes = BytesOf(secondValues);
        const uint8x16_t smallest = vminq_u8(Smallest(firstValues), Smallest(secondValues));
        const std::uint64_t mismatch =
            ((breakBefore ^ lines.breakBytes) | (breakBetween ^ lines.breakBytes)) &
            lines.breakMask;
        if (!((mismatch == 0) & AllInAlphabet(smallest))) return false;
        vst3q_u8(out, firstBytes);
        vst3q_u8(out + kBlockBytes, secondBytes);
        return true;
    }

    // Decodes up to `pairs` pairs of lines a block long after the one at
    // `at` (BlockLinePair), and moves `at` to the last one decoded. Only the
    // line is counted, which leaves registers for the look-up tables. The
    // pairs MUST lie in the text and their bytes MUST fit.
    [[gnu::noinline]] static void BlockLinePairs(LineCursor& at, std::size_t pairs,
                                                 const LineBreaks lines) {
        const uint8x16x4_t low = ValuesFrom<kVariant>(0);
        const uint8x16x4_t high = ValuesFrom<kVariant>(64);
        const std::size_t stride = kBlockChars + lines.breakLength;
        const unsigned char* line = at.line;
        unsigned char* out = at.out;
        const unsigned char* const pairsEnd = line + pairs * 2 * stride;
        while (line != pairsEnd && BlockLinePair(line, out, lines, low, high)) {
            line += 2 * stride;
            out += 2 * kBlockBytes;
        }
        at.line = line;
        at.out = out;
    }

    // After the line at `at`, the lines left one at a time, each read
    // exactly: its first block and the block that ends with it (the same one
    // where the line is a block long), while the text holds them and they
    // fit in `room` bytes after `at.out`; moves `at` to the last one. Then,
    // of the line after it, the first block alone, where only that is in the
    // text or fits, or only it holds letters alone; returns the letters it
    // decoded of that line, 0 or a block's, `at.out` moved past their bytes.
    // Each line only after the break before it is the one learnt.
    [[gnu::noinline]] static std::size_t LastLines(LineCursor& at, const LineBreaks lines,
                                                   const unsigned char* end, std::size_t room) {
        const uint8x16x4_t low = ValuesFrom<kVariant>(0);
        const uint8x16x4_t high = ValuesFrom<kVariant>(64);
        const std::size_t length = lines.lineLength;
        const std::size_t stride = length + lines.breakLength;
        const std::size_t lineBytes = length / 4 * 3;
        const std::size_t lastBlock = length - kBlockChars;
        for (;;) {
            const auto left = static_cast<std::size_t>(end - at.line);
            if (left < stride + kBlockChars || room < kBlockBytes) return 0;
            // The 8 characters from the break lie in the next line's block.
            std::uint64_t breakChars;
            std::memcpy(&breakChars, at.line + length, sizeof breakChars);
            if (((breakChars ^ lines.breakBytes) & lines.breakMask) != 0) return 0;
            const unsigned char* const line = at.line + stride;
            const uint8x16x4_t values = CheckedValues(vld4q_u8(line), low, high);
            if (!AllInAlphabet(values)) return 0;
            StoreBytes(at.out, values);
            if (left < stride + length || room < lineBytes ||
                (lastBlock != 0 && !StoreIfInAlphabet(at.out + lastBlock / 4 * 3,
                                                      vld4q_u8(line + lastBlock), low, high))) {
                at.out += kBlockBytes;
                return kBlockChars;
            }
            at.line = line;
            at.out += lineBytes;
            room -= lineBytes;
        }
    }

    // Decodes whole lines of whole groups from `at`, as LinesOfWholeGroups
    // finds them, and leaves `at` at the break after the last whole one
    // decoded, or a block's letters into the line after it.
    // The current line, `column` letters in, is finished first by the block
    // that ends with it, if that block starts at `at` or before: it writes
    // the bytes of the letters before `at` again, unchanged. Then pairs of
    // lines a block long (BlockLinePairs) or rounds of four longer ones
    // (FourLineRounds), as many as lie in the text and fit, and the lines
    // left (LastLines).
    [[gnu::noinline]] static void LineRounds(CheckedCursor& at, std::size_t& column,
                                             const LineBreaks& lines, const unsigned char* end) {
        const std::size_t length = lines.lineLength;
        const std::size_t lineBytes = length / 4 * 3;
        const unsigned char* const lineStart = at.in - column;
        if (column + kBlockChars < length || static_cast<std::size_t>(end - lineStart) < length) {
            return;
        }
        unsigned char* const lineOut = at.out - column / 4 * 3;
        if (column < length) {
            const std::size_t firstLetter = length - kBlockChars;
            if (lineBytes - column / 4 * 3 > at.room ||
                !StoreIfInAlphabet(lineOut + firstLetter / 4 * 3, vld4q_u8(lineStart + firstLetter),
                                   ValuesFrom<kVariant>(0), ValuesFrom<kVariant>(64))) {
                return;
            }
        }
        LineCursor to{lineStart, lineOut + lineBytes};
        // Each line read no further than 16 characters after its block, the
        // breaks 8 characters long.
        const std::size_t reach = kBlockChars + kRestReach;
        const auto left = static_cast<std::size_t>(end - lineStart);
        const std::size_t byChars =
            left < reach ? 0 : (left - reach) / (length + lines.breakLength);
        const std::size_t byRoom =
            (at.room - static_cast<std::size_t>(to.out - at.out)) / lineBytes;
        const std::size_t wholeLines = std::min(byChars, byRoom);
        if (length == kBlockChars) {
            BlockLinePairs(to, wholeLines / 2, lines);
        } else {
            FourLineRounds(to, wholeLines / kRoundLines, lines);
        }
        // LastLines's first test, before the call.
        const std::size_t roomLeft = at.room - static_cast<std::size_t>(to.out - at.out);
        const bool anotherBlock =
            static_cast<std::size_t>(end - to.line) >= length + lines.breakLength + kBlockChars &&
            roomLeft >= kBlockBytes;
        const std::size_t letters = anotherBlock ? LastLines(to, lines, end, roomLeft) : 0;
        const unsigned char* const in =
            letters == 0 ? to.line + length : to.line + length + lines.breakLength + letters;
        at.chars -= static_cast<std::size_t>(in - at.in);
        at.room -= static_cast<std::size_t>(to.out - at.out);
        at.in = in;
        at.out = to.out;
        column = letters == 0 ? length : letters;
    }

    // Whole lines where they are whole groups, and the windows that step
    // over breaks for the rest.
    static void Windows(CheckedCursor& at, std::size_t& column, LineBreaks lines,
                        const unsigned char* end) {
        if (LinesOfWholeGroups(column, lines)) LineRounds(at, column, lines, end);
        SteppingWindows(at, column, lines);
    }

    // Each window's loads and checks depend on the line's arithmetic alone,
    // not on the characters just read, so windows overlap in the pipeline.
    // The windows that surely fit are counted on entry, each taken to step
    // over a break.
    [[gnu::noinline]] static void SteppingWindows(CheckedCursor& at, std::size_t& column,
                                                  LineBreaks lines) {
        if (at.chars < kWindowReach) return;
        const std::size_t byChars =
            (at.chars - kWindowReach) / (kWindowLetters + lines.breakLength) + 1;
        const std::size_t windows = std::min(byChars, at.room / kRoundBytes);
        const uint8x16x4_t low = ValuesFrom<kVariant>(0);
        const uint8x16x4_t high = ValuesFrom<kVariant>(64);
        const WindowPositions positions = PositionsInWindow();
        // Copied, so that GCC keeps them in registers rather than reload
        // them from the argument.
        const std::size_t lineLength = lines.lineLength;
        const std::size_t breakLength = lines.breakLength;
        const std::uint64_t breakBytes = lines.breakBytes;
        const std::uint64_t breakMask = lines.breakMask;
        const unsigned char* in = at.in;
        unsigned char* out = at.out;
        // The letters from the window's end to the break, negative where
        // the break falls inside the window.
        auto beyond = static_cast<std::ptrdiff_t>(lineLength - column - kWindowLetters);
        for (std::size_t n = 0; n < windows; ++n) {
            // All of it arithmetic, for no branch whose pattern follows the
            // lines: `breaks` is all ones where the break falls in the window.
            const auto breaks = -static_cast<std::ptrdiff_t>(beyond < 0);
            const std::ptrdiff_t inside = beyond & breaks;
            const std::size_t skip = breakLength & static_cast<std::size_t>(breaks);
            const std::uint64_t checked = breakMask & static_cast<std::uint64_t>(breaks);
            const unsigned char* const windowEnd = in + kWindowLetters;
            const unsigned char* const afterBreak = in + skip;
            const uint8x16x4_t before = vld4q_u8(in);
            const uint8x16x4_t after = vld4q_u8(afterBreak);
            const uint8x16x4_t values =
                CheckedValues(StepOver(before, after, inside, positions), low, high);
            std::uint64_t skipped;
            std::memcpy(&skipped, windowEnd + inside, sizeof skipped);
            // Both exits are taken only where the windows end, so neither
            // follows the lines.
            if (!AllInAlphabet(values)) break;
            if (((skipped ^ breakBytes) & checked) != 0) break;
            StoreBytes(out, values);
            in = afterBreak + kWindowLetters;
            out += kRoundBytes;
            beyond += static_cast<std::ptrdiff_t>(lineLength & static_cast<std::size_t>(breaks)) -
                      static_cast<std::ptrdiff_t>(kWindowLetters);
        }
        at.chars -= static_cast<std::size_t>(in - at.in);
        at.room -= static_cast<std::size_t>(out - at.out);
        at.in = in;
        at.out = out;
        column = lineLength - kWindowLetters - static_cast<std::size_t>(beyond);
    }

    static void Blocks(CheckedCursor& at) {
        const uint8x16x4_t low = ValuesFrom<kVariant>(0);
        const uint8x16x4_t high = ValuesFrom<kVariant>(64);
        while (at.chars >= kBlockChars && at.room >= kBlockBytes) {
            if (!StoreIfInAlphabet(at.out, vld4q_u8(at.in), low, high)) return;
            at.Advance(kBlockGroups);
        }
    }
};

// Blocks of alphabet characters up to the text's last group, then the scalar
// code; in the modes that skip line breaks, a block with anything else in it
// hands the rest to the driver of wrapped text.
template <Base64Variant kVariant>
Base64DecodeResult DecodeChecked(unsigned char* dest, std::size_t destCapacity, const char* src,
                                 std::size_t srcLen, Base64Options options, Base64TextEnd end) {
    const auto* text = reinterpret_cast<const unsigned char*>(src);
    CheckedCursor at{text, dest, srcLen, destCapacity};
    // The rounds stop before the last group, which may hold padding.
    const std::size_t rounds = std::min((at.chars - 1) / kBlockChars, at.room / kBlockBytes);
    const std::size_t done = DecodeCheckedRounds<kVariant>(at.out, at.in, rounds);
    at.Advance(kBlockGroups * done);
    if (done < rounds && options.mode != Base64DecodeMode::kStrict) {
        return DecodeForgivingRest<NeonChecked<kVariant>>(at, text, dest, options, end);
    }
    if (done == rounds) DecodeCleanTail<kVariant>(at, srcLen);
    // The rest starts on a group.
    return DecodeRestByScalarCode(at, text, dest, options, end);
}

// The checked decoder on this path, for a text that ends as `end` says.
Base64DecodeResult DecodeNeon(unsigned char* dest, std::size_t destCapacity, const char* src,
                              std::size_t srcLen, Base64Options options, Base64TextEnd end) {
    // A block must come before the text's last group.
    if (srcLen <= std::size_t{kNeonDecodeBlockChars}) {
        return DecodeByScalarCode(dest, destCapacity, reinterpret_cast<const unsigned char*>(src),
                                  srcLen, options, end);
    }
    return options.variant == Base64Variant::kUrl
               ? DecodeChecked<Base64Variant::kUrl>(dest, destCapacity, src, srcLen, options, end)
               : DecodeChecked<Base64Variant::kStandard>(dest, destCapacity, src, srcLen, options,
                                                         end);
}

}  // namespace

char* Base64EncodeNeon(char* dest, const unsigned char* src, int srcLen) {
    const std::ptrdiff_t length = srcLen > 0 ? srcLen : 0;
    const unsigned char* in = src;
    char* out = dest;
    EncodeBlocks(out, in, static_cast<std::size_t>(length), Base64Alphabet);
    // The rest is a whole number of groups into the source, so its own
    // encoding, padding and NUL included, is the rest of the text.
    Base64EncodeScalar(out, in, static_cast<int>(length - (in - src)));
    return dest;
}

std::size_t Base64EncodeToNeon(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept {
    const std::size_t textLength = Base64EncodedLength(srcLen, options);
    if (textLength == static_cast<std::size_t>(-1)) return textLength;
    if (options.lineLength != 0) {
        if (options.lineLength < kShortestFusedLine) {
            return Base64EncodeToScalar(dest, src, srcLen, options);
        }
        EncodeInLines(dest, src, srcLen, options);
        return textLength;
    }
    const char* const alphabet =
        options.variant == Base64Variant::kUrl ? kBase64UrlAlphabet : Base64Alphabet;
    const unsigned char* in = src;
    char* out = dest;
    EncodeBlocks(out, in, srcLen, alphabet);
    // As for Base64EncodeNeon, without the NUL.
    Base64EncodeToScalar(out, in, srcLen - static_cast<std::size_t>(in - src), options);
    return textLength;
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

Base64DecodeResult Base64DecodeToNeon(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept {
    return DecodeNeon(dest, destCapacity, src, srcLen, options, Base64TextEnd::kEnds);
}

Base64DecodeResult Base64DecodeContinuedNeon(unsigned char* dest, std::size_t destCapacity,
                                             const char* src, std::size_t srcLen,
                                             Base64Options options) noexcept {
    return DecodeNeon(dest, destCapacity, src, srcLen, options, Base64TextEnd::kContinues);
}

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_NEON
