// SPDX-License-Identifier: MIT
// The AVX-512 VBMI path of the codec: the same results as the scalar code in
// base64.cpp, 48 bytes or 64 characters at a time. The technique is the one
// Muła and Lemire describe for Base64 with AVX-512 VBMI: byte permutes across
// the whole 64-byte register move the bytes of each group into place and
// look characters and values up in tables of 64 and 128 entries, a
// multishift picks the four 6-bit fields of each group, and multiply-adds join
// them again. Masked loads and stores take the short ends, and the heads that
// align long inputs; no lane outside the mask is read or written.
//
// The functions carry a target attribute instead of the file being built with
// -mavx512*, so no inline function from a header is compiled for AVX-512 here
// and then picked by the linker for callers on other CPUs. Only 512-bit
// operations are used, so AVX-512 VL is not needed; BMI2 gives the masks
// (bzhi).

#include "base64_forgiving.h"
#include "base64_paths.h"
#include "text_transform_demo/base64.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#define TEXT_TRANSFORM_DEMO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

namespace text_transform_demo {

namespace {

constexpr __mmask64 kEveryLane = ~__mmask64{0};

// The lanes below `count` (0 to 64).
TEXT_TRANSFORM_DEMO_AVX512 inline __mmask64 FirstLanes(std::size_t count) {
    return _bzhi_u64(kEveryLane, static_cast<unsigned>(count));
}

// Byte `n` of the result is byte indices[n] % 64 of `table`. Written as the
// zero-masked form with every lane, which compiles to the same instruction:
// GCC 12 warns of an uninitialised value inside its own header for the
// unmasked one.
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i PermuteBytes(__m512i table, __m512i indices) {
    return _mm512_maskz_permutexvar_epi8(kEveryLane, indices, table);
}

// A permute pattern or other constant of 64 bytes, built at compile time.
struct alignas(64) ByteVector {
    char bytes[64];
};

TEXT_TRANSFORM_DEMO_AVX512 inline __m512i Load(const ByteVector& vector) {
    return _mm512_load_si512(vector.bytes);
}

// Encoding ------------------------------------------------------------------

// Unsigned: a source's length is never negative here, and the divisions by
// 3 then take the fewest instructions.
constexpr std::size_t kEncodeBlockBytes = kAvx512EncodeBlockBytes;
constexpr std::size_t kEncodeBlockChars = 64;
constexpr std::size_t kEncodeRoundBlocks = kAvx512EncodeRoundBlocks;
constexpr std::size_t kEncodeRoundBytes = kEncodeRoundBlocks * kEncodeBlockBytes;

// Each group of three bytes a, b, c goes to a 32-bit element as bytes b, a,
// c, b: its low half is then the 16-bit value a:b and its high half b:c,
// which hold the first two and the last two 6-bit fields.
constexpr ByteVector SpreadPattern() {
    ByteVector pattern{};
    for (std::size_t group = 0; group < 16; ++group) {
        const auto a = static_cast<char>(3 * group);
        pattern.bytes[4 * group] = static_cast<char>(a + 1);
        pattern.bytes[4 * group + 1] = a;
        pattern.bytes[4 * group + 2] = static_cast<char>(a + 2);
        pattern.bytes[4 * group + 3] = static_cast<char>(a + 1);
    }
    return pattern;
}
constexpr ByteVector kSpread = SpreadPattern();

// Where each character's 6-bit field starts in its 64-bit element, two
// groups to an element: in a:b the first field is bits 15..10 and the second
// bits 9..4; in b:c, at bit 16, the third is bits 11..6 and the fourth bits
// 5..0. The multishift takes 8 bits from each place; the alphabet permute
// reads only the low 6 of them.
constexpr std::uint64_t kFieldStarts = 0x3036242A1016040AULL;  // 10, 4, 22, 16, 42, 36, 54, 48

// The 64 characters of a block of 48 bytes, in the lanes of the source
// bytes' register that hold them; `alphabet` holds the 64 characters in
// value order.
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i EncodeBlock(__m512i bytes, __m512i alphabet) {
    const __m512i groups = PermuteBytes(bytes, Load(kSpread));
    const __m512i fields = _mm512_maskz_multishift_epi64_epi8(
        kEveryLane, _mm512_set1_epi64(static_cast<long long>(kFieldStarts)), groups);
    return PermuteBytes(alphabet, fields);
}

TEXT_TRANSFORM_DEMO_AVX512 inline __m512i LoadSource(const unsigned char* in) {
    return _mm512_loadu_si512(in);
}

TEXT_TRANSFORM_DEMO_AVX512 inline void StoreText(char* out, __m512i text) {
    _mm512_storeu_si512(out, text);
}

// Encodes `count` (0 to 16) whole groups at `in` through a masked load and
// store.
TEXT_TRANSFORM_DEMO_AVX512 inline void EncodeGroups(char* out, const unsigned char* in,
                                                    std::size_t count, __m512i alphabet) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(FirstLanes(3 * count), in);
    _mm512_mask_storeu_epi8(out, FirstLanes(4 * count), EncodeBlock(bytes, alphabet));
}
// The most bytes those groups take where they bring the text to a multiple
// of 64.
constexpr std::size_t kMostHeadBytes = std::size_t{3} * 15;

// Encodes the last `length` bytes (0 to 48) at `in`, and nothing after
// them: bytes past the source read as zero bits, and a character made of
// them alone becomes "=", or is left out without `padding`. Returns how many
// characters it wrote.
TEXT_TRANSFORM_DEMO_AVX512 inline unsigned EncodeLastBytes(char* out, const unsigned char* in,
                                                           std::size_t length, __m512i alphabet,
                                                           bool padding) {
    // In 32 bits, the divisions by 3 take the fewest instructions.
    const auto bytes = static_cast<unsigned>(length);
    const unsigned charsOfBytes = (4 * bytes + 2) / 3;
    const unsigned chars = padding ? (bytes + 2) / 3 * 4 : charsOfBytes;
    const __m512i source = _mm512_maskz_loadu_epi8(FirstLanes(bytes), in);
    const __m512i text = _mm512_mask_blend_epi8(FirstLanes(charsOfBytes), _mm512_set1_epi8('='),
                                                EncodeBlock(source, alphabet));
    _mm512_mask_storeu_epi8(out, FirstLanes(chars), text);
    return chars;
}

// The same, with the pad characters and the NUL.
TEXT_TRANSFORM_DEMO_AVX512 inline void EncodeEnd(char* out, const unsigned char* in,
                                                 std::size_t length, __m512i alphabet) {
    out[EncodeLastBytes(out, in, length, alphabet, true)] = '\0';
}

// Where encoding stands: the next character to write, the next byte to read
// and how many bytes are left.
struct EncodeCursor {
    char* out;
    const unsigned char* in;
    std::size_t left;
};

// Encodes the source from `at` but its last 0 to 48 bytes, which it leaves
// for the end, and moves `at` past what it encoded.
[[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 inline void EncodeAllButTheEnd(EncodeCursor& at,
                                                                                 __m512i alphabet) {
    const unsigned char* in = at.in;
    char* out = at.out;
    std::size_t left = at.left;
    // A block's plain load reads 64 bytes, 16 past the block. Whole rounds
    // first, counted on entry, so that the loop tests no distance to the
    // end. A round issues all its loads before its first store: the compiler
    // cannot tell that the stores never reach the source, so a load placed
    // after a store would wait for it.
    if (left >= kEncodeRoundBytes + 16 + kMostHeadBytes) {
        // First the groups that bring `out` to a multiple of 64, where `dest`
        // is a multiple of 4, so that each block's store fills one cache
        // line rather than parts of two.
        const std::size_t headGroups = -reinterpret_cast<std::uintptr_t>(out) % 64 / 4;
        EncodeGroups(out, in, headGroups, alphabet);
        in += 3 * headGroups;
        out += 4 * headGroups;
        left -= 3 * headGroups;
        const std::size_t rounds = (left - 16) / kEncodeRoundBytes;
        for (const unsigned char* const end = in + rounds * kEncodeRoundBytes; in != end;) {
            __m512i blocks[kEncodeRoundBlocks];
            for (std::size_t n = 0; n < kEncodeRoundBlocks; ++n) {
                blocks[n] = LoadSource(in + n * kEncodeBlockBytes);
            }
            for (std::size_t n = 0; n < kEncodeRoundBlocks; ++n) {
                StoreText(out + n * kEncodeBlockChars, EncodeBlock(blocks[n], alphabet));
            }
            in += kEncodeRoundBytes;
            out += kEncodeRoundBlocks * kEncodeBlockChars;
        }
        left -= rounds * kEncodeRoundBytes;
    }
    // At most four blocks: Clang would count them with a division first and
    // unroll the loop, which costs short sources more than it saves.
#pragma GCC unroll 1
    for (; left >= 64; left -= kEncodeBlockBytes) {
        StoreText(out, EncodeBlock(LoadSource(in), alphabet));
        in += kEncodeBlockBytes;
        out += kEncodeBlockChars;
    }
    // The last 0 to 63 bytes: a block more through a masked load where more
    // than 48 are left; the end takes the rest.
    if (left > kEncodeBlockBytes) {
        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstLanes(kEncodeBlockBytes), in);
        StoreText(out, EncodeBlock(bytes, alphabet));
        in += kEncodeBlockBytes;
        out += kEncodeBlockChars;
        left -= kEncodeBlockBytes;
    }
    at = {out, in, left};
}

// Decoding ------------------------------------------------------------------

constexpr std::ptrdiff_t kDecodeBlockChars = kAvx512DecodeBlockChars;
constexpr std::ptrdiff_t kDecodeBlockGroups = kDecodeBlockChars / 4;
constexpr std::ptrdiff_t kDecodeBlockBytes = 3 * kDecodeBlockGroups;
constexpr std::ptrdiff_t kDecodeRoundBlocks = kAvx512DecodeRoundBlocks;
constexpr std::ptrdiff_t kDecodeRoundGroups = kDecodeRoundBlocks * kDecodeBlockGroups;
// A block's plain store writes 64 bytes, 16 past its own: the groups after it
// must cover those, and dest[3G] the last of them.
constexpr std::ptrdiff_t kGroupsAfterAStoredBlock = 5;

// The values of the characters 0 to 127 in two registers, from
// Base64DecodeTable: 0 to 63 in the alphabet, 64 outside it.
struct ValueTable {
    __m512i low;
    __m512i high;
};

TEXT_TRANSFORM_DEMO_AVX512 inline ValueTable LoadValueTable() {
    return {_mm512_loadu_si512(Base64DecodeTable), _mm512_loadu_si512(Base64DecodeTable + 64)};
}

// The value of each character of a block, from the 128-entry table: 64 for
// a character outside the alphabet below 0x80. The permute reads only the
// low 7 bits of each character, so one from 0x80 up gets the value of
// another; its own top bit marks it instead (see Marks).
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i Values(__m512i chars, const ValueTable& table) {
    return _mm512_maskz_permutex2var_epi8(kEveryLane, table.low, chars, table.high);
}

// Bit 6 of each value and bit 7 of each character: together nonzero exactly
// where a character lies outside the alphabet. Applied to the ORs of several
// blocks' characters and values, it marks all of theirs at once.
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i Marks(__m512i chars, __m512i values) {
    constexpr int kSelect = 0xCA;  // the first operand's bits pick the second's, else the third's
    return _mm512_ternarylogic_epi32(_mm512_set1_epi8(0x40), values, chars, kSelect);
}

TEXT_TRANSFORM_DEMO_AVX512 inline bool AnyMarked(__m512i marks) {
    return _mm512_test_epi8_mask(marks, _mm512_set1_epi8(static_cast<char>(0xC0))) != 0;
}

// Each group's three bytes, from the group's 24 bits, most significant byte
// first, in the low 48 lanes.
constexpr ByteVector PackPattern() {
    ByteVector pattern{};
    for (std::size_t group = 0; group < 16; ++group) {
        for (std::size_t byte = 0; byte < 3; ++byte) {
            pattern.bytes[3 * group + byte] = static_cast<char>(4 * group + 2 - byte);
        }
    }
    return pattern;
}
constexpr ByteVector kPack = PackPattern();

// Joins the four values s0..s3 of each group, all in the alphabet, into its
// 24 bits, least significant byte first, in the group's 32-bit element:
// multiply-adds first form s0 * 2^6 + s1 and s2 * 2^6 + s3 in 16 bits, then
// (s0:s1) * 2^12 + s2:s3 in 32 bits. PackValues then gives the group's three
// bytes, in the low 48 lanes.
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i JoinValues(__m512i values) {
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
    return _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
}

TEXT_TRANSFORM_DEMO_AVX512 inline __m512i PackValues(__m512i values) {
    return PermuteBytes(JoinValues(values), Load(kPack));
}

TEXT_TRANSFORM_DEMO_AVX512 inline __m512i LoadChars(const unsigned char* in) {
    return _mm512_loadu_si512(in);
}

// The characters of `count` (0 to 16) whole groups at `in`, through a masked
// load; lanes past them read as "A", which is in the alphabet.
TEXT_TRANSFORM_DEMO_AVX512 inline __m512i LoadGroups(const unsigned char* in,
                                                     std::ptrdiff_t count) {
    return _mm512_mask_loadu_epi8(_mm512_set1_epi8('A'),
                                  FirstLanes(static_cast<std::size_t>(4 * count)), in);
}

TEXT_TRANSFORM_DEMO_AVX512 inline void StoreGroups(unsigned char* out, std::ptrdiff_t count,
                                                   __m512i values) {
    _mm512_mask_storeu_epi8(out, FirstLanes(static_cast<std::size_t>(3 * count)),
                            PackValues(values));
}

// The most groups left for the end: two blocks and the last group.
constexpr std::ptrdiff_t kEndGroups = 2 * kDecodeBlockGroups + 1;

// Decodes the `groups` whole groups (1 to 33) left at `in` but the last one,
// in two blocks at most through masked loads and stores, with one alphabet
// test for both; returns how many groups it decoded: all of them, or none
// where a character lies outside the alphabet.
TEXT_TRANSFORM_DEMO_AVX512 inline std::ptrdiff_t DecodeEnd(unsigned char* out,
                                                           const unsigned char* in,
                                                           std::ptrdiff_t groups,
                                                           const ValueTable& table) {
    const std::ptrdiff_t first = groups - 1 < kDecodeBlockGroups ? groups - 1 : kDecodeBlockGroups;
    const std::ptrdiff_t second = groups - 1 - first;
    const __m512i firstChars = LoadGroups(in, first);
    const __m512i secondChars = LoadGroups(in + kDecodeBlockChars, second);
    const __m512i firstValues = Values(firstChars, table);
    const __m512i secondValues = Values(secondChars, table);
    if (AnyMarked(Marks(_mm512_or_si512(firstChars, secondChars),
                        _mm512_or_si512(firstValues, secondValues)))) {
        return 0;
    }
    StoreGroups(out, first, firstValues);
    StoreGroups(out + kDecodeBlockBytes, second, secondValues);
    return groups - 1;
}

// Decodes from `in` on while the text's last group lies beyond, `groups`
// being the whole groups left there; returns how many groups it decoded,
// stopping before the last group or at a block holding a character outside
// the alphabet. Rounds of blocks share one alphabet test; where a round has a
// mark, its blocks are tested one by one, so that the blocks before the
// marked one still take the vector path. It calls nothing, so that the
// tables stay in registers and GCC needs no aligned stack frame for them.
[[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 inline std::ptrdiff_t DecodeBlocksInAlphabet(
    unsigned char* out, const unsigned char* in, std::ptrdiff_t groups) {
    const ValueTable table = LoadValueTable();
    std::ptrdiff_t left = groups;
    // A long text first takes the groups that bring `in` to a multiple of
    // 64, so that each block's load reads one cache line, not two.
    if (left >= kDecodeBlockGroups + kDecodeRoundGroups + kGroupsAfterAStoredBlock) {
        const auto headGroups =
            static_cast<std::ptrdiff_t>(-reinterpret_cast<std::uintptr_t>(in) % 64 / 4);
        const __m512i chars = LoadGroups(in, headGroups);
        const __m512i values = Values(chars, table);
        if (AnyMarked(Marks(chars, values))) return 0;
        StoreGroups(out, headGroups, values);
        in += 4 * headGroups;
        out += 3 * headGroups;
        left -= headGroups;
    }
    for (; left >= kDecodeRoundGroups + kGroupsAfterAStoredBlock; left -= kDecodeRoundGroups) {
        __m512i values[kDecodeRoundBlocks];
        __m512i charsOr = _mm512_setzero_si512();
        __m512i valuesOr = _mm512_setzero_si512();
        for (std::ptrdiff_t n = 0; n < kDecodeRoundBlocks; ++n) {
            const __m512i chars = LoadChars(in + n * kDecodeBlockChars);
            charsOr = _mm512_or_si512(charsOr, chars);
            values[n] = Values(chars, table);
            valuesOr = _mm512_or_si512(valuesOr, values[n]);
        }
        if (AnyMarked(Marks(charsOr, valuesOr))) break;
        for (std::ptrdiff_t n = 0; n < kDecodeRoundBlocks; ++n) {
            _mm512_storeu_si512(out + n * kDecodeBlockBytes, PackValues(values[n]));
        }
        in += kDecodeRoundGroups * 4;
        out += kDecodeRoundGroups * 3;
    }
    // Then, and after a round with a mark, blocks one at a time while more
    // than two blocks and the last group remain; then the end.
    for (; left > kEndGroups; left -= kDecodeBlockGroups) {
        const __m512i chars = LoadChars(in);
        const __m512i values = Values(chars, table);
        if (AnyMarked(Marks(chars, values))) return groups - left;
        _mm512_storeu_si512(out, PackValues(values));
        in += kDecodeBlockChars;
        out += kDecodeBlockBytes;
    }
    return groups - left + DecodeEnd(out, in, left, table);
}

// DecodeBlocksInAlphabet for the scalar code below, which calls it.
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 std::ptrdiff_t DecodeBlocksInAlphabetOutOfLine(
    unsigned char* out, const unsigned char* in, std::ptrdiff_t groups) {
    return DecodeBlocksInAlphabet(out, in, groups);
}

// Decodes the text of `groups` whole groups from its first `decoded` groups
// on, where a block holding a character outside the alphabet starts: such a
// block goes to the scalar formulas, which carry its value 64 into the
// neighbouring bits exactly, and the blocks after it to the vector code
// again. Holds no vector, so that its calls need no aligned stack frame.
[[gnu::noinline]] char* DecodeFromAMarkedBlock(char* dest, const char* src, std::ptrdiff_t groups,
                                               std::ptrdiff_t decoded) {
    auto* out = reinterpret_cast<unsigned char*>(dest) + 3 * decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(src) + 4 * decoded;
    std::ptrdiff_t left = groups - decoded;
    while (left > 1) {
        const std::ptrdiff_t blockGroups =
            left - 1 < kDecodeBlockGroups ? left - 1 : kDecodeBlockGroups;
        Base64DecodeGroups(out, in, static_cast<int>(blockGroups));
        const std::ptrdiff_t after =
            blockGroups + DecodeBlocksInAlphabetOutOfLine(out + 3 * blockGroups,
                                                          in + 4 * blockGroups, left - blockGroups);
        out += 3 * after;
        in += 4 * after;
        left -= after;
    }
    Base64DecodeLastGroup(out, in);
    return dest;
}

// Ends the decoding of a text of `groups` whole groups whose first `decoded`
// groups the vector code has decoded: with the last group, the scalar code's
// with its pad test, where that code decoded all the others, and otherwise
// from the block holding a character outside the alphabet on.
inline char* DecodeRest(char* dest, const char* src, std::ptrdiff_t groups,
                        std::ptrdiff_t decoded) {
    const std::ptrdiff_t last = groups - 1;
    if (decoded < last) return DecodeFromAMarkedBlock(dest, src, groups, decoded);
    Base64DecodeLastGroup(reinterpret_cast<unsigned char*>(dest) + 3 * last,
                          reinterpret_cast<const unsigned char*>(src) + 4 * last);
    return dest;
}

// Decodes a text of more than kEndGroups whole groups.
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 char* DecodeLongText(char* dest, const char* src,
                                                                  std::ptrdiff_t groups) {
    const std::ptrdiff_t decoded =
        DecodeBlocksInAlphabet(reinterpret_cast<unsigned char*>(dest),
                               reinterpret_cast<const unsigned char*>(src), groups);
    return DecodeRest(dest, src, groups, decoded);
}

// Checked decoding ---------------------------------------------------------
//
// The codec with options decodes in counted rounds of blocks while a block's
// bytes fit, writing exactly each block's 48 bytes; the usual end of a valid
// text in one masked block more; and everything else, from the group where
// the vector code stopped, in the scalar code, which then reports as if it
// had decoded the text before it itself. In forgiving mode a block holding a
// character outside the alphabet hands over to DecodeForgivingRest.

constexpr std::size_t kCheckedBlockChars = kAvx512DecodeBlockChars;
constexpr std::size_t kCheckedBlockBytes = kCheckedBlockChars / 4 * 3;
// A round of the clean text: four blocks, whose 192 bytes are three whole
// vectors.
constexpr std::size_t kCheckedRoundBlocks = 4;

// The values of the characters 0 to 127 in the alphabet whose characters for
// 62 and 63 are given, 64 for every other character; for the standard
// alphabet, the first half of Base64DecodeTable.
struct alignas(64) ValueBytes {
    unsigned char of[128];
};

constexpr unsigned char ValueIn(int c, char valueOf62, char valueOf63) {
    const int value = Base64ValueIn(c, valueOf62, valueOf63);
    return static_cast<unsigned char>(value >= 0 ? value : 64);
}

constexpr ValueBytes ValuesWith(char valueOf62, char valueOf63) {
    ValueBytes values{};
    for (int c = 0; c < 128; ++c) values.of[c] = ValueIn(c, valueOf62, valueOf63);
    return values;
}

constexpr ValueBytes kStandardValues = ValuesWith('+', '/');
constexpr ValueBytes kUrlValues = ValuesWith('-', '_');

template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX512 inline ValueTable ValueTableOf() {
    const ValueBytes& values = kVariant == Base64Variant::kUrl ? kUrlValues : kStandardValues;
    return {_mm512_load_si512(values.of), _mm512_load_si512(values.of + 64)};
}

// The lanes of the characters outside the alphabet.
TEXT_TRANSFORM_DEMO_AVX512 inline __mmask64 MarkedLanes(__m512i chars, __m512i values) {
    return _mm512_test_epi8_mask(Marks(chars, values), _mm512_set1_epi8(static_cast<char>(0xC0)));
}

// The bytes of four blocks in a row, 192, as three vectors: vector `v` holds
// bytes 64v to 64v + 63 of them, taken from the joined groups of blocks v
// and v + 1 (JoinValues), the second from index 64 on.
constexpr ByteVector RoundPackPattern(std::size_t vector) {
    ByteVector pattern{};
    for (std::size_t lane = 0; lane < 64; ++lane) {
        const std::size_t at = 64 * vector + lane;
        const std::size_t block = at / kCheckedBlockBytes;
        const std::size_t byte = at % kCheckedBlockBytes;
        pattern.bytes[lane] =
            static_cast<char>(64 * (block - vector) + 4 * (byte / 3) + 2 - byte % 3);
    }
    return pattern;
}
constexpr ByteVector kRoundPack[3] = {RoundPackPattern(0), RoundPackPattern(1),
                                      RoundPackPattern(2)};

TEXT_TRANSFORM_DEMO_AVX512 inline __m512i PermuteBytesOfTwo(__m512i first, __m512i indices,
                                                            __m512i second) {
    return _mm512_maskz_permutex2var_epi8(kEveryLane, first, indices, second);
}

// The longest lines whose bytes fill one vector, and for each length from
// one window up to it in steps of a group, the permute pattern that joins a
// line's bytes from the groups of its two windows (JoinValues), the first
// from its start and the second, from index 64 on, ending with it.
constexpr std::size_t kMostLineLetters = 84;

constexpr ByteVector LinePackPattern(std::size_t length) {
    ByteVector pattern{};
    const std::size_t secondStart = (length - kWindowLetters) / 4;  // in groups
    for (std::size_t lane = 0; lane < length / 4 * 3; ++lane) {
        const std::size_t group = lane / 3;
        const std::size_t byte = 2 - lane % 3;
        pattern.bytes[lane] = static_cast<char>(
            group < kWindowLetters / 4 ? 4 * group + byte : 64 + 4 * (group - secondStart) + byte);
    }
    return pattern;
}

constexpr ByteVector kLinePack[] = {LinePackPattern(64), LinePackPattern(68), LinePackPattern(72),
                                    LinePackPattern(76), LinePackPattern(80), LinePackPattern(84)};

// Lines of one window and up to a quarter of one more: four of them go
// together, their letters past the first window (their remainders) in the
// four quarters of one vector. For each such length in steps of a group, and
// for each of the four lines, the permute pattern that joins the line's
// bytes from the groups of its first window (JoinValues) and, from index 64
// on, those of the remainders' vector.
constexpr std::size_t kMostFourLineLetters = kWindowLetters + kWindowLetters / 4;

constexpr ByteVector FourLinePackPattern(std::size_t length, std::size_t line) {
    ByteVector pattern{};
    for (std::size_t lane = 0; lane < length / 4 * 3; ++lane) {
        const std::size_t group = lane / 3;
        const std::size_t byte = 2 - lane % 3;
        const std::size_t remainderGroup = 4 * line + group - kWindowLetters / 4;
        pattern.bytes[lane] = static_cast<char>(
            group < kWindowLetters / 4 ? 4 * group + byte : 64 + 4 * remainderGroup + byte);
    }
    return pattern;
}

constexpr ByteVector kFourLinePack[][4] = {
    {FourLinePackPattern(68, 0), FourLinePackPattern(68, 1), FourLinePackPattern(68, 2),
     FourLinePackPattern(68, 3)},
    {FourLinePackPattern(72, 0), FourLinePackPattern(72, 1), FourLinePackPattern(72, 2),
     FourLinePackPattern(72, 3)},
    {FourLinePackPattern(76, 0), FourLinePackPattern(76, 1), FourLinePackPattern(76, 2),
     FourLinePackPattern(76, 3)},
    {FourLinePackPattern(80, 0), FourLinePackPattern(80, 1), FourLinePackPattern(80, 2),
     FourLinePackPattern(80, 3)}};

// Writes one block's 48 bytes and nothing after them.
TEXT_TRANSFORM_DEMO_AVX512 inline void StoreBlockBytes(unsigned char* out, __m512i values) {
    _mm512_mask_storeu_epi8(out, FirstLanes(kCheckedBlockBytes), PackValues(values));
}

// The characters and values of a round's blocks, ORed, for one alphabet
// test of the round.
struct RoundMarks {
    __m512i chars;
    __m512i values;

    TEXT_TRANSFORM_DEMO_AVX512 void Add(__m512i blockChars, __m512i blockValues) {
        chars = _mm512_or_si512(chars, blockChars);
        values = _mm512_or_si512(values, blockValues);
    }
};

// The values of the block at `in`, added to `marks`.
[[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 inline __m512i RoundBlock(const unsigned char* in,
                                                                            const ValueTable& table,
                                                                            RoundMarks& marks) {
    const __m512i chars = LoadChars(in);
    const __m512i values = Values(chars, table);
    marks.Add(chars, values);
    return values;
}

// Writes the 192 bytes of four blocks of values, all in the alphabet, as
// three whole vectors. The blocks are four values, not an array, and the
// function is always inlined, so that they stay in registers also where the
// compiler keeps arrays in memory and would not inline it (in a build with
// the sanitizers, say).
[[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 inline void StoreRoundBytes(
    unsigned char* out, __m512i first, __m512i second, __m512i third, __m512i fourth) {
    const __m512i secondGroups = JoinValues(second);
    const __m512i thirdGroups = JoinValues(third);
    _mm512_storeu_si512(out,
                        PermuteBytesOfTwo(JoinValues(first), Load(kRoundPack[0]), secondGroups));
    _mm512_storeu_si512(out + 64,
                        PermuteBytesOfTwo(secondGroups, Load(kRoundPack[1]), thirdGroups));
    _mm512_storeu_si512(out + 128,
                        PermuteBytesOfTwo(thirdGroups, Load(kRoundPack[2]), JoinValues(fourth)));
}

// Decodes up to `rounds` blocks of 64 characters from `in` on, each block's
// 48 bytes and nothing after them, and returns how many it decoded, stopping
// at a block that holds a character outside the alphabet. Four blocks go
// with one alphabet test and three whole stores; where they hold a mark, and
// for the last blocks, one at a time. Out of line and calling nothing, so
// that the tables stay in registers and GCC needs no aligned stack frame.
template <Base64Variant kVariant>
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 std::size_t DecodeCheckedRounds(
    unsigned char* out, const unsigned char* in, std::size_t rounds) {
    const ValueTable table = ValueTableOf<kVariant>();
    std::size_t done = 0;
    for (; rounds - done >= kCheckedRoundBlocks; done += kCheckedRoundBlocks) {
        RoundMarks marks{_mm512_setzero_si512(), _mm512_setzero_si512()};
        const __m512i first = RoundBlock(in, table, marks);
        const __m512i second = RoundBlock(in + kCheckedBlockChars, table, marks);
        const __m512i third = RoundBlock(in + 2 * kCheckedBlockChars, table, marks);
        const __m512i fourth = RoundBlock(in + 3 * kCheckedBlockChars, table, marks);
        if (AnyMarked(Marks(marks.chars, marks.values))) break;
        StoreRoundBytes(out, first, second, third, fourth);
        in += kCheckedRoundBlocks * kCheckedBlockChars;
        out += kCheckedRoundBlocks * kCheckedBlockBytes;
    }
    for (; done < rounds; ++done) {
        const __m512i chars = LoadChars(in);
        const __m512i values = Values(chars, table);
        if (AnyMarked(Marks(chars, values))) break;
        StoreBlockBytes(out, values);
        in += kCheckedBlockChars;
        out += kCheckedBlockBytes;
    }
    return done;
}

// The checked decoder's steps on this path, for DecodeForgivingRest.
template <Base64Variant kVariant>
struct Avx512Checked {
    static constexpr std::size_t kRoundChars = kCheckedBlockChars;
    static constexpr std::size_t kRoundBytes = kCheckedBlockBytes;

    static std::size_t Rounds(unsigned char* out, const unsigned char* in, std::size_t rounds) {
        return DecodeCheckedRounds<kVariant>(out, in, rounds);
    }

    TEXT_TRANSFORM_DEMO_AVX512 static std::size_t FirstOutside(const unsigned char* in) {
        const __m512i chars = LoadChars(in);
        const __mmask64 marked = MarkedLanes(chars, Values(chars, ValueTableOf<kVariant>()));
        return marked == 0 ? kRoundChars : static_cast<std::size_t>(__builtin_ctzll(marked));
    }

    // Where a window steps over the line's break: its first `split` letters
    // come from its start, the others `skip` characters further on, and the
    // `checked` bytes of the 8 from the split on must be the break.
    struct Window {
        std::size_t split;
        std::size_t skip;
        std::uint64_t checked;
    };

    // The window whose end, without a break, would fall `ahead` letters into
    // the line. All of it arithmetic, for no branch whose pattern follows
    // the lines: `breaks` is all ones where the break falls in the window.
    static Window WindowAt(std::size_t ahead, const LineBreaks& lines) {
        const std::size_t breaks = std::size_t{0} - (ahead > lines.lineLength);
        const std::size_t toBreak = lines.lineLength + kWindowLetters - ahead;
        return {kWindowLetters ^ ((kWindowLetters ^ toBreak) & breaks), lines.breakLength & breaks,
                lines.breakMask & breaks};
    }

    static std::size_t AheadAfter(std::size_t ahead, const LineBreaks& lines) {
        return ahead > lines.lineLength ? ahead + kWindowLetters - lines.lineLength
                                        : ahead + kWindowLetters;
    }

    // Where the windows stand: the next character and byte, and `ahead`, as
    // WindowAt takes it.
    struct WindowCursor {
        const unsigned char* in;
        unsigned char* out;
        std::size_t ahead;

        void Advance(const Window& window, const LineBreaks& lines) {
            in += kWindowLetters + window.skip;
            out += kRoundBytes;
            ahead = AheadAfter(ahead, lines);
        }
    };

    // The characters of `window` from `in`, read with plain loads of 64
    // characters from `in` and from `skip` further, blended at the split;
    // and in `mismatch` a nonzero value where the characters it skips are
    // not the break. Reads up to kWindowReach characters.
    TEXT_TRANSFORM_DEMO_AVX512 static __m512i WindowChars(const unsigned char* in,
                                                          const Window& window,
                                                          const LineBreaks& lines,
                                                          std::uint64_t& mismatch) {
        std::uint64_t skipped;
        std::memcpy(&skipped, in + window.split, sizeof skipped);
        mismatch = (skipped ^ lines.breakBytes) & window.checked;
        return _mm512_mask_blend_epi8(FirstLanes(window.split), LoadChars(in + window.skip),
                                      LoadChars(in));
    }

    // The same through masks, which read exactly the window's characters
    // and the break.
    TEXT_TRANSFORM_DEMO_AVX512 static __m512i WindowCharsExactly(const unsigned char* in,
                                                                 const Window& window,
                                                                 const LineBreaks& lines,
                                                                 std::uint64_t& mismatch) {
        const __mmask64 breakLanes = FirstLanes(window.skip);
        mismatch = _mm512_mask_cmpneq_epi8_mask(
            breakLanes, _mm512_maskz_loadu_epi8(breakLanes, in + window.split),
            _mm512_set1_epi64(static_cast<long long>(lines.breakBytes)));
        const __mmask64 beforeSplit = FirstLanes(window.split);
        return _mm512_mask_loadu_epi8(_mm512_maskz_loadu_epi8(beforeSplit, in), ~beforeSplit,
                                      in + window.skip);
    }

    // The values of the window at `at`, counted to fit, added to `marks`, and
    // its break's mismatch to `mismatches`; moves `at` past it.
    [[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 static inline __m512i NextWindow(
        WindowCursor& at, const LineBreaks& lines, const ValueTable& table, RoundMarks& marks,
        std::uint64_t& mismatches) {
        const Window window = WindowAt(at.ahead, lines);
        std::uint64_t mismatch;
        const __m512i chars = WindowChars(at.in, window, lines, mismatch);
        mismatches |= mismatch;
        const __m512i values = Values(chars, table);
        marks.Add(chars, values);
        at.Advance(window, lines);
        return values;
    }

    // Decodes the window at `at` if it holds 64 letters and steps over the
    // break, and moves past it; returns whether it did.
    TEXT_TRANSFORM_DEMO_AVX512 static bool DecodeWindow(WindowCursor& at, const Window& window,
                                                        __m512i chars, std::uint64_t mismatch,
                                                        const ValueTable& table,
                                                        const LineBreaks& lines) {
        const __m512i values = Values(chars, table);
        if ((mismatch | MarkedLanes(chars, values)) != 0) return false;
        StoreBlockBytes(at.out, values);
        at.Advance(window, lines);
        return true;
    }

    // Each window's loads and checks depend on the line's arithmetic alone,
    // not on the characters just read, so windows overlap in the pipeline;
    // and that arithmetic carries from one window to the next only a compare
    // and a select. The windows that surely fit are counted on entry, each
    // taken to step over a break, and go four at a time with one test and
    // three whole stores, as the rounds do; where four hold anything else,
    // and for the rest of the count, one at a time. The last windows are each
    // tested to fit, and read through masks exactly what they hold.
    [[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 static void SteppingWindows(
        CheckedCursor& at, std::size_t& column, const LineBreaks& lines, const unsigned char* end) {
        const ValueTable table = ValueTableOf<kVariant>();
        WindowCursor to{at.in, at.out, column + kWindowLetters};
        unsigned char* const outEnd = at.out + at.room / kRoundBytes * kRoundBytes;
        bool held = true;
        if (at.chars >= kWindowReach) {
            const std::size_t byChars =
                (at.chars - kWindowReach) / (kWindowLetters + lines.breakLength) + 1;
            std::size_t windows = std::min(byChars, at.room / kRoundBytes);
            for (; windows >= kCheckedRoundBlocks; windows -= kCheckedRoundBlocks) {
                WindowCursor next = to;
                RoundMarks marks{_mm512_setzero_si512(), _mm512_setzero_si512()};
                std::uint64_t mismatches = 0;
                const __m512i first = NextWindow(next, lines, table, marks, mismatches);
                const __m512i second = NextWindow(next, lines, table, marks, mismatches);
                const __m512i third = NextWindow(next, lines, table, marks, mismatches);
                const __m512i fourth = NextWindow(next, lines, table, marks, mismatches);
                if ((mismatches | MarkedLanes(marks.chars, marks.values)) != 0) break;
                StoreRoundBytes(to.out, first, second, third, fourth);
                to = next;
            }
            for (; held && windows > 0; --windows) {
                const Window window = WindowAt(to.ahead, lines);
                std::uint64_t mismatch;
                const __m512i chars = WindowChars(to.in, window, lines, mismatch);
                held = DecodeWindow(to, window, chars, mismatch, table, lines);
            }
        }
        while (held && to.out != outEnd) {
            const Window window = WindowAt(to.ahead, lines);
            if (static_cast<std::size_t>(end - to.in) < kWindowLetters + window.skip) break;
            std::uint64_t mismatch;
            const __m512i chars = WindowCharsExactly(to.in, window, lines, mismatch);
            held = DecodeWindow(to, window, chars, mismatch, table, lines);
        }
        at.chars -= static_cast<std::size_t>(to.in - at.in);
        at.room -= static_cast<std::size_t>(to.out - at.out);
        at.in = to.in;
        at.out = to.out;
        column = to.ahead - kWindowLetters;
    }

    // Whether the lines from `at` are whole groups of letters whose bytes
    // fill at most one vector, which LineWindows decodes: their length a
    // multiple of 4 from one window up to kMostLineLetters, and `at`, a
    // group's start, that many letters into its line.
    static bool LinesOfWholeGroups(std::size_t column, const LineBreaks& lines) {
        return lines.lineLength % 4 == 0 && column % 4 == 0 && lines.lineLength <= kMostLineLetters;
    }

    // A line's letters as LineWindows reads them: the values of its two
    // windows, one from its start and one ending with it (the same one where
    // the line is one window long), and the ORs of their characters and
    // values, for MarkedLanes.
    struct LineLetters {
        __m512i firstValues;
        __m512i lastValues;
        __m512i charsOr;
        __m512i valuesOr;
    };

    template <bool kTwoWindows>
    TEXT_TRANSFORM_DEMO_AVX512 static LineLetters ReadLine(const unsigned char* line,
                                                           std::size_t lastWindow,
                                                           const ValueTable& table) {
        const __m512i firstChars = LoadChars(line);
        const __m512i firstValues = Values(firstChars, table);
        if (!kTwoWindows) return {firstValues, firstValues, firstChars, firstValues};
        const __m512i lastChars = LoadChars(line + lastWindow);
        const __m512i lastValues = Values(lastChars, table);
        return {firstValues, lastValues, _mm512_or_si512(firstChars, lastChars),
                _mm512_or_si512(firstValues, lastValues)};
    }

    // The line's bytes, in the low lanes of one vector.
    template <bool kTwoWindows>
    TEXT_TRANSFORM_DEMO_AVX512 static __m512i LineBytes(const LineLetters& letters, __m512i pack) {
        if (!kTwoWindows) return PackValues(letters.firstValues);
        return PermuteBytesOfTwo(JoinValues(letters.firstValues), pack,
                                 JoinValues(letters.lastValues));
    }

    // The last line decoded, and the end of its bytes.
    struct LineCursor {
        const unsigned char* line;
        unsigned char* out;
    };

    // Decodes up to `count` whole lines after the one at `at`, and moves `at`
    // to the last one decoded. A line is decoded only after the break before
    // it is found to be the one learnt, and decoding stops before a line
    // that holds anything but letters. Two lines go with one test, where
    // both hold; then one at a time. A line's vector is stored whole once
    // the line after it is found valid, as that line's bytes then overwrite
    // what it writes past its own; the last one through a mask.
    template <bool kTwoWindows, bool kFourLines>
    [[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 static inline void WholeLines(
        LineCursor& at, std::size_t count, const LineBreaks& lines, const ValueTable& table) {
        const std::size_t length = lines.lineLength;
        const std::size_t stride = length + lines.breakLength;
        const std::size_t lastWindow = length - kWindowLetters;
        const std::size_t lineBytes = length / 4 * 3;
        const __m512i pack = Load(kLinePack[lastWindow / 4]);
        __m512i pending = _mm512_setzero_si512();
        bool isPending = false;
        if (!kTwoWindows) FourWindowLines(at, count, lines, table);
        if (kFourLines) FourLines(at, count, lines, table, pending, isPending);
        for (; count >= 2; count -= 2) {
            const unsigned char* const first = at.line + stride;
            const unsigned char* const second = first + stride;
            std::uint64_t breakBefore;
            std::uint64_t breakBetween;
            std::memcpy(&breakBefore, at.line + length, sizeof breakBefore);
            std::memcpy(&breakBetween, first + length, sizeof breakBetween);
            const LineLetters firstLetters = ReadLine<kTwoWindows>(first, lastWindow, table);
            const LineLetters secondLetters = ReadLine<kTwoWindows>(second, lastWindow, table);
            const std::uint64_t mismatch =
                ((breakBefore ^ lines.breakBytes) | (breakBetween ^ lines.breakBytes)) &
                lines.breakMask;
            if ((mismatch |
                 MarkedLanes(_mm512_or_si512(firstLetters.charsOr, secondLetters.charsOr),
                             _mm512_or_si512(firstLetters.valuesOr, secondLetters.valuesOr))) !=
                0) {
                break;
            }
            if (isPending) _mm512_storeu_si512(at.out - lineBytes, pending);
            _mm512_storeu_si512(at.out, LineBytes<kTwoWindows>(firstLetters, pack));
            pending = LineBytes<kTwoWindows>(secondLetters, pack);
            isPending = true;
            at.line = second;
            at.out += 2 * lineBytes;
        }
        for (; count > 0; --count) {
            std::uint64_t breakBefore;
            std::memcpy(&breakBefore, at.line + length, sizeof breakBefore);
            const unsigned char* const next = at.line + stride;
            const LineLetters letters = ReadLine<kTwoWindows>(next, lastWindow, table);
            const std::uint64_t mismatch = (breakBefore ^ lines.breakBytes) & lines.breakMask;
            if ((mismatch | MarkedLanes(letters.charsOr, letters.valuesOr)) != 0) break;
            if (isPending) _mm512_storeu_si512(at.out - lineBytes, pending);
            pending = LineBytes<kTwoWindows>(letters, pack);
            isPending = true;
            at.line = next;
            at.out += lineBytes;
        }
        if (isPending) {
            _mm512_mask_storeu_epi8(at.out - lineBytes, FirstLanes(lineBytes), pending);
        }
    }

    // The remainders of the four lines from `first` on, `stride` apart: the
    // 16 characters from each line's 64th, in the vector's quarters, and so
    // after each line's letters its break where it fits.
    TEXT_TRANSFORM_DEMO_AVX512 static __m512i RemaindersOf(const unsigned char* first,
                                                           std::size_t stride) {
        const unsigned char* const from = first + kWindowLetters;
        __m512i remainders =
            _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        remainders = _mm512_inserti32x4(
            remainders, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + stride)), 1);
        remainders = _mm512_inserti32x4(
            remainders, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * stride)), 2);
        return _mm512_inserti32x4(
            remainders, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * stride)), 3);
    }

    // Where the break after each of the first three lines of four lies in
    // their remainders' quarters (RemaindersOf), the lanes that must hold it,
    // with the bytes they must hold; no lanes where it does not fit, and the
    // breaks are then read one by one.
    struct QuarterBreaks {
        __mmask64 lanes;
        __m512i bytes;
    };

    TEXT_TRANSFORM_DEMO_AVX512 static QuarterBreaks QuarterBreaksOf(const LineBreaks& lines) {
        const std::size_t rest = lines.lineLength - kWindowLetters;
        if (rest + lines.breakLength > 16) return {0, _mm512_setzero_si512()};
        // Lane `rest + n` of a quarter must hold byte n of the break; `rest`
        // is a multiple of 4, so the word's bytes go round by 0 or 4.
        const unsigned turn = 8 * (rest % 8);
        const std::uint64_t turned =
            (lines.breakBytes << turn) | (lines.breakBytes >> ((64 - turn) % 64));
        const __mmask64 quarter = FirstLanes(rest + lines.breakLength) & ~FirstLanes(rest);
        return {quarter * 0x0000000100010001ULL, _mm512_set1_epi64(static_cast<long long>(turned))};
    }

    // WholeLines for lines of one window, four at a time with one test, their
    // 192 bytes stored as three whole vectors, as the rounds do. Leaves the
    // rest of the count to WholeLines.
    [[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 static inline void FourWindowLines(
        LineCursor& at, std::size_t& count, const LineBreaks& lines, const ValueTable& table) {
        const std::size_t stride = kWindowLetters + lines.breakLength;
        for (; count >= 4; count -= 4) {
            std::uint64_t mismatch = 0;
            for (std::size_t n = 0; n < 4; ++n) {
                std::uint64_t breakChars;
                std::memcpy(&breakChars, at.line + n * stride + kWindowLetters, sizeof breakChars);
                mismatch |= breakChars ^ lines.breakBytes;
            }
            const unsigned char* const first = at.line + stride;
            RoundMarks marks{_mm512_setzero_si512(), _mm512_setzero_si512()};
            const __m512i values0 = RoundBlock(first, table, marks);
            const __m512i values1 = RoundBlock(first + stride, table, marks);
            const __m512i values2 = RoundBlock(first + 2 * stride, table, marks);
            const __m512i values3 = RoundBlock(first + 3 * stride, table, marks);
            if (((mismatch & lines.breakMask) | MarkedLanes(marks.chars, marks.values)) != 0) {
                break;
            }
            StoreRoundBytes(at.out, values0, values1, values2, values3);
            at.line += 4 * stride;
            at.out += 4 * kCheckedBlockBytes;
        }
    }

    // WholeLines for lines of one window and up to a quarter of one more,
    // four at a time: each line's first window, and one vector for the four
    // remainders, with one test; the lines' bytes joined from them, three
    // stored whole at once, the fourth once the lines after it are found
    // valid. Leaves the rest of the count, and the pending vector, to
    // WholeLines. `count` MUST be such that the 16 characters from each
    // line's 64th lie in the text.
    [[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 static inline void FourLines(
        LineCursor& at, std::size_t& count, const LineBreaks& lines, const ValueTable& table,
        __m512i& pending, bool& isPending) {
        const std::size_t length = lines.lineLength;
        const std::size_t stride = length + lines.breakLength;
        const std::size_t lineBytes = length / 4 * 3;
        const ByteVector* const packs = kFourLinePack[(length - kWindowLetters) / 4 - 1];
        const __m512i pack0 = Load(packs[0]);
        const __m512i pack1 = Load(packs[1]);
        const __m512i pack2 = Load(packs[2]);
        const __m512i pack3 = Load(packs[3]);
        // The lanes of each quarter past its line's remainder.
        const __mmask64 pastLineEnds =
            ~(FirstLanes(length - kWindowLetters) * 0x0001000100010001ULL);
        const QuarterBreaks breaks = QuarterBreaksOf(lines);
        for (; count >= 4; count -= 4) {
            const unsigned char* const first = at.line + stride;
            // The break before the first line; those before the others
            // from their remainders, or else one by one.
            std::uint64_t mismatch;
            std::memcpy(&mismatch, at.line + length, sizeof mismatch);
            mismatch ^= lines.breakBytes;
            if (breaks.lanes == 0) {
                for (std::size_t n = 1; n < 4; ++n) {
                    std::uint64_t breakChars;
                    std::memcpy(&breakChars, at.line + n * stride + length, sizeof breakChars);
                    mismatch |= breakChars ^ lines.breakBytes;
                }
            }
            const __m512i chars0 = LoadChars(first);
            const __m512i chars1 = LoadChars(first + stride);
            const __m512i chars2 = LoadChars(first + 2 * stride);
            const __m512i chars3 = LoadChars(first + 3 * stride);
            const __m512i read = RemaindersOf(first, stride);
            const __mmask64 breakMismatch =
                _mm512_mask_cmpneq_epi8_mask(breaks.lanes, read, breaks.bytes);
            // The lanes past the line's end read as "A".
            const __m512i remainders =
                _mm512_mask_blend_epi8(pastLineEnds, read, _mm512_set1_epi8('A'));
            const __m512i values0 = Values(chars0, table);
            const __m512i values1 = Values(chars1, table);
            const __m512i values2 = Values(chars2, table);
            const __m512i values3 = Values(chars3, table);
            const __m512i remainderValues = Values(remainders, table);
            constexpr int kOr = 0xFE;  // the OR of all three operands
            const __m512i charsOr =
                _mm512_or_si512(_mm512_ternarylogic_epi32(chars0, chars1, chars2, kOr),
                                _mm512_or_si512(chars3, remainders));
            const __m512i valuesOr =
                _mm512_or_si512(_mm512_ternarylogic_epi32(values0, values1, values2, kOr),
                                _mm512_or_si512(values3, remainderValues));
            if (((mismatch & lines.breakMask) | breakMismatch | MarkedLanes(charsOr, valuesOr)) !=
                0) {
                break;
            }
            if (isPending) _mm512_storeu_si512(at.out - lineBytes, pending);
            const __m512i remainderGroups = JoinValues(remainderValues);
            _mm512_storeu_si512(at.out,
                                PermuteBytesOfTwo(JoinValues(values0), pack0, remainderGroups));
            _mm512_storeu_si512(at.out + lineBytes,
                                PermuteBytesOfTwo(JoinValues(values1), pack1, remainderGroups));
            _mm512_storeu_si512(at.out + 2 * lineBytes,
                                PermuteBytesOfTwo(JoinValues(values2), pack2, remainderGroups));
            pending = PermuteBytesOfTwo(JoinValues(values3), pack3, remainderGroups);
            isPending = true;
            at.line += 4 * stride;
            at.out += 4 * lineBytes;
        }
    }

    // Decodes whole lines, each with a window from its start and one that
    // ends with it, which never step over a break: plain loads, nothing to
    // blend, and no arithmetic carried from line to line but two constant
    // steps. The lines that lie in the text with the 8 characters from their
    // break, and whose bytes fit, are counted on entry. The current line,
    // `column` letters in, is finished first, its windows starting at `at`
    // (or ending with the line) and ending with the line, each stored
    // through a mask, writing the bytes of letters before `at` again,
    // unchanged. Then whole lines (WholeLines), and the letters of the
    // line after the last one (LastLineGroups).
    [[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 static void LineWindows(CheckedCursor& at,
                                                                         std::size_t& column,
                                                                         const LineBreaks lines,
                                                                         const unsigned char* end) {
        const ValueTable table = ValueTableOf<kVariant>();
        const std::size_t length = lines.lineLength;
        const std::size_t lastWindow = length - kWindowLetters;
        const std::size_t lineBytes = length / 4 * 3;
        LineCursor to{at.in - column, at.out - column / 4 * 3 + lineBytes};
        if (static_cast<std::size_t>(end - to.line) < length + kMaxBreakLength) return;
        if (column < length) {
            if (lineBytes - column / 4 * 3 > at.room) return;
            const std::size_t first = std::min(column, lastWindow);
            const __m512i firstChars = LoadChars(to.line + first);
            const __m512i lastChars = LoadChars(to.line + lastWindow);
            const __m512i firstValues = Values(firstChars, table);
            const __m512i lastValues = Values(lastChars, table);
            if (MarkedLanes(_mm512_or_si512(firstChars, lastChars),
                            _mm512_or_si512(firstValues, lastValues)) != 0) {
                return;
            }
            StoreBlockBytes(to.out - lineBytes + first / 4 * 3, firstValues);
            StoreBlockBytes(to.out - lineBytes + lastWindow / 4 * 3, lastValues);
        }
        // Lines of four letters and one more read each line's remainder 16
        // characters long, which may reach past the 8 from its break; one
        // division counts the lines for whichever reach is longer.
        const bool fourLines = lastWindow != 0 && length <= kMostFourLineLetters;
        const std::size_t reach = fourLines
                                      ? std::max(length + kMaxBreakLength, kWindowLetters + 16)
                                      : length + kMaxBreakLength;
        const auto chars = static_cast<std::size_t>(end - to.line);
        const std::size_t byChars =
            chars < reach ? 0 : (chars - reach) / (length + lines.breakLength);
        const std::size_t byRoom =
            (at.room - static_cast<std::size_t>(to.out - at.out)) / lineBytes;
        const std::size_t count = std::min(byChars, byRoom);
        if (lastWindow == 0) {
            WholeLines<false, false>(to, count, lines, table);
        } else if (fourLines) {
            WholeLines<true, true>(to, count, lines, table);
        } else {
            WholeLines<true, false>(to, count, lines, table);
        }
        const unsigned char* in = to.line + length;
        unsigned char* out = to.out;
        column = length;
        // The lines that the count left, near the end of the text or of the
        // room, through masks: each whole one is followed by the next.
        while (column == length) {
            const std::size_t lastGroups = LastLineGroups(in, out, at, lines, end, table);
            if (lastGroups == 0) break;
            in += lines.breakLength + 4 * lastGroups;
            out += 3 * lastGroups;
            column = 4 * lastGroups;
        }
        at.chars -= static_cast<std::size_t>(in - at.in);
        at.room -= static_cast<std::size_t>(out - at.out);
        at.in = in;
        at.out = out;
    }

    // After the break at `at` (the last line decoded ending there), the
    // letters of the line that follows, up to two windows of them, through
    // masks that read nothing past the text's end; returns how many whole
    // groups of them it decoded to `out`, as many as fit in the room left
    // after `out`. Whole groups of letters are valid whatever follows them,
    // which the scalar code then takes. Nothing, where the break is not the
    // one learnt.
    TEXT_TRANSFORM_DEMO_AVX512 static std::size_t LastLineGroups(
        const unsigned char* at, unsigned char* out, const CheckedCursor& cursor,
        const LineBreaks& lines, const unsigned char* end, const ValueTable& table) {
        const auto left = static_cast<std::size_t>(end - at);
        if (left <= lines.breakLength) return 0;
        const __mmask64 breakLanes = FirstLanes(lines.breakLength);
        if (_mm512_mask_cmpneq_epi8_mask(
                breakLanes, _mm512_maskz_loadu_epi8(breakLanes, at),
                _mm512_set1_epi64(static_cast<long long>(lines.breakBytes))) != 0) {
            return 0;
        }
        const unsigned char* const line = at + lines.breakLength;
        const std::size_t chars = std::min(left - lines.breakLength, 2 * kWindowLetters);
        const std::size_t firstCount = std::min(chars, kWindowLetters);
        const __m512i firstChars = _mm512_maskz_loadu_epi8(FirstLanes(firstCount), line);
        const __m512i secondChars =
            _mm512_maskz_loadu_epi8(FirstLanes(chars - firstCount), line + kWindowLetters);
        const __m512i firstValues = Values(firstChars, table);
        const __m512i secondValues = Values(secondChars, table);
        // Lanes past the text count as marked, so that the letters end there.
        const std::uint64_t firstMarked =
            MarkedLanes(firstChars, firstValues) | ~FirstLanes(firstCount);
        const std::uint64_t secondMarked =
            MarkedLanes(secondChars, secondValues) | ~FirstLanes(chars - firstCount);
        const std::size_t letters =
            firstMarked != 0 ? static_cast<std::size_t>(__builtin_ctzll(firstMarked))
            : secondMarked != 0
                ? kWindowLetters + static_cast<std::size_t>(__builtin_ctzll(secondMarked))
                : 2 * kWindowLetters;
        const std::size_t room = cursor.room - static_cast<std::size_t>(out - cursor.out);
        const std::size_t groups = std::min(letters / 4, room / 3);
        const std::size_t firstGroups = std::min(groups, kWindowLetters / 4);
        _mm512_mask_storeu_epi8(out, FirstLanes(3 * firstGroups), PackValues(firstValues));
        _mm512_mask_storeu_epi8(out + kCheckedBlockBytes, FirstLanes(3 * (groups - firstGroups)),
                                PackValues(secondValues));
        return groups;
    }

    static void Windows(CheckedCursor& at, std::size_t& column, LineBreaks lines,
                        const unsigned char* end) {
        if (LinesOfWholeGroups(column, lines)) {
            LineWindows(at, column, lines, end);
        } else {
            SteppingWindows(at, column, lines, end);
        }
    }

    TEXT_TRANSFORM_DEMO_AVX512 static void Blocks(CheckedCursor& at) {
        const ValueTable table = ValueTableOf<kVariant>();
        while (at.chars >= kCheckedBlockChars && at.room >= kCheckedBlockBytes) {
            const __m512i chars = LoadChars(at.in);
            const __m512i values = Values(chars, table);
            if (AnyMarked(Marks(chars, values))) return;
            StoreBlockBytes(at.out, values);
            at.Advance(kCheckedBlockChars / 4);
        }
    }
};

// Decodes the `chars` characters at `in` (up to 64, after whole groups of
// alphabet characters) into `out`, which has `room` bytes, if they are the
// usual end of a valid text: alphabet characters, then the "=" that the
// options allow, whose bytes fit and whose unused bits are zero where strict
// mode asks for it. Returns how many bytes it wrote, or SIZE_MAX, having
// written nothing, for any other end.
[[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX512 inline std::size_t DecodeUsualEnd(
    unsigned char* out, std::size_t room, const unsigned char* in, std::size_t chars, bool strict,
    bool padding, const ValueTable& table) {
    constexpr auto kOtherEnd = static_cast<std::size_t>(-1);
    if (chars > kCheckedBlockChars || chars == 1) return kOtherEnd;
    std::size_t pads = 0;
    if (chars >= 2) {
        const bool lastIsPad = in[chars - 1] == '=';
        pads = static_cast<std::size_t>(lastIsPad) + (lastIsPad & (in[chars - 2] == '='));
    }
    const std::size_t letters = chars - pads;
    // Padding ends a text of whole groups, and strict padded text has it
    // wherever the last group is short; strict unpadded text has none.
    const bool wholeGroups = pads > 0 || (strict && padding);
    if (letters % 4 == 1 || (wholeGroups && chars % 4 != 0) || (pads > 0 && strict && !padding)) {
        return kOtherEnd;
    }
    // The pad characters, and the lanes past them, read as "A", whose value
    // 0 gives the unused bits nothing.
    const __m512i letterChars =
        _mm512_mask_loadu_epi8(_mm512_set1_epi8('A'), FirstLanes(letters), in);
    const __m512i values = Values(letterChars, table);
    const std::size_t bytes = letters * 3 / 4;
    if (AnyMarked(Marks(letterChars, values)) || bytes > room) return kOtherEnd;
    const __m512i packed = PackValues(values);
    const __mmask64 unused = FirstLanes(kCheckedBlockBytes) & ~FirstLanes(bytes);
    if (strict && _mm512_mask_test_epi8_mask(unused, packed, packed) != 0) return kOtherEnd;
    _mm512_mask_storeu_epi8(out, FirstLanes(bytes), packed);
    return bytes;
}

// DecodeUsualEnd for the end of a long text, with the options as plain
// values: a leaf, which takes them without a stack frame.
template <Base64Variant kVariant>
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 std::size_t DecodeEndOfText(
    unsigned char* out, std::size_t room, const unsigned char* in, std::size_t chars, bool strict,
    bool padding) {
    return DecodeUsualEnd(out, room, in, chars, strict, padding, ValueTableOf<kVariant>());
}

// The rest of the text from `at`, which starts a group after whole groups of
// alphabet characters, by the scalar code.
Base64DecodeResult DecodeRestScalar(const CheckedCursor& at, const unsigned char* text,
                                    const unsigned char* dest, Base64Options options) {
    Base64DecodeResult rest = Base64DecodeToScalar(
        at.out, at.room, reinterpret_cast<const char*>(at.in), at.chars, options);
    rest.position += static_cast<std::size_t>(at.in - text);
    rest.written += static_cast<std::size_t>(at.out - dest);
    return rest;
}

// A text of more than one block. The driver of the vector steps, which holds
// no vector itself: so GCC needs an aligned stack frame nowhere, and the
// steps can be calls.
template <Base64Variant kVariant>
[[gnu::noinline]] Base64DecodeResult DecodeCheckedLongText(unsigned char* dest,
                                                           std::size_t destCapacity,
                                                           const char* src, std::size_t srcLen,
                                                           Base64Options options) {
    const auto* text = reinterpret_cast<const unsigned char*>(src);
    CheckedCursor at{text, dest, srcLen, destCapacity};
    // The blocks leave at least the text's last character, so that the end
    // sees any padding.
    const std::size_t rounds =
        std::min((srcLen - 1) / kCheckedBlockChars, destCapacity / kCheckedBlockBytes);
    const std::size_t done = rounds > 0 ? DecodeCheckedRounds<kVariant>(at.out, at.in, rounds) : 0;
    at.Advance(done * kCheckedBlockChars / 4);
    if (done < rounds) {
        if (options.mode == Base64DecodeMode::kForgiving) {
            return DecodeForgivingRest<Avx512Checked<kVariant>>(at, text, dest, options);
        }
        return DecodeRestScalar(at, text, dest, options);
    }
    const std::size_t end =
        DecodeEndOfText<kVariant>(at.out, at.room, at.in, at.chars,
                                  options.mode == Base64DecodeMode::kStrict, options.padding);
    if (end != static_cast<std::size_t>(-1)) {
        return {Base64Status::kOk, srcLen, static_cast<std::size_t>(at.out - dest) + end};
    }
    return DecodeRestScalar(at, text, dest, options);
}

// The encoder with options: a leaf, as Base64EncodeAvx512Vbmi.
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX512 void EncodeWithOptions(
    char* dest, const unsigned char* src, std::size_t srcLen, const char* alphabet, bool padding) {
    const __m512i characters = _mm512_loadu_si512(alphabet);
    EncodeCursor at{dest, src, srcLen};
    EncodeAllButTheEnd(at, characters);
    EncodeLastBytes(at.out, at.in, at.left, characters, padding);
}

}  // namespace

// A leaf: it calls nothing, so GCC needs no aligned stack frame for the
// vectors it holds.
TEXT_TRANSFORM_DEMO_AVX512 char* Base64EncodeAvx512Vbmi(char* dest, const unsigned char* src,
                                                        int srcLen) {
    const __m512i alphabet = _mm512_loadu_si512(Base64Alphabet);
    EncodeCursor at{dest, src, srcLen > 0 ? static_cast<std::size_t>(srcLen) : 0};
    EncodeAllButTheEnd(at, alphabet);
    EncodeEnd(at.out, at.in, at.left, alphabet);
    return dest;
}

std::size_t Base64EncodeToAvx512Vbmi(char* dest, const unsigned char* src, std::size_t srcLen,
                                     Base64Options options) noexcept {
    const std::size_t textLength = Base64EncodedLength(srcLen, options);
    if (textLength == static_cast<std::size_t>(-1)) return textLength;
    EncodeWithOptions(dest, src, srcLen,
                      options.variant == Base64Variant::kUrl ? kBase64UrlAlphabet : Base64Alphabet,
                      options.padding);
    return textLength;
}

// Calls nothing but, at a block holding a character outside the alphabet,
// the scalar code that goes on from there, or for a long text the function
// that decodes it, as its last step: so it needs no stack frame, and GCC no
// aligned one for its vectors. A short text takes the end's two blocks
// alone, with few values live, for the fewest instructions.
TEXT_TRANSFORM_DEMO_AVX512 char* Base64DecodeAvx512Vbmi(char* dest, const char* src, int srcLen) {
    const std::ptrdiff_t groups = srcLen > 0 ? srcLen / 4 : 0;
    if (groups == 0) {
        *dest = '\0';
        return dest;
    }
    if (groups > kEndGroups) return DecodeLongText(dest, src, groups);
    const std::ptrdiff_t decoded =
        DecodeEnd(reinterpret_cast<unsigned char*>(dest),
                  reinterpret_cast<const unsigned char*>(src), groups, LoadValueTable());
    return DecodeRest(dest, src, groups, decoded);
}

// A text of up to one block takes the usual end of a valid text here, or
// else the scalar code; a longer one goes to the function that decodes it.
TEXT_TRANSFORM_DEMO_AVX512 Base64DecodeResult
Base64DecodeToAvx512Vbmi(unsigned char* dest, std::size_t destCapacity, const char* src,
                         std::size_t srcLen, Base64Options options) noexcept {
    const bool url = options.variant == Base64Variant::kUrl;
    if (srcLen > kCheckedBlockChars) {
        return url ? DecodeCheckedLongText<Base64Variant::kUrl>(dest, destCapacity, src, srcLen,
                                                                options)
                   : DecodeCheckedLongText<Base64Variant::kStandard>(dest, destCapacity, src,
                                                                     srcLen, options);
    }
    const std::size_t bytes = DecodeUsualEnd(
        dest, destCapacity, reinterpret_cast<const unsigned char*>(src), srcLen,
        options.mode == Base64DecodeMode::kStrict, options.padding,
        url ? ValueTableOf<Base64Variant::kUrl>() : ValueTableOf<Base64Variant::kStandard>());
    if (bytes != static_cast<std::size_t>(-1)) return {Base64Status::kOk, srcLen, bytes};
    return Base64DecodeToScalar(dest, destCapacity, src, srcLen, options);
}

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_AVX512
