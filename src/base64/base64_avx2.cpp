// SPDX-License-Identifier: MIT
// The AVX2 path of the codec: the same results as the scalar code in
// base64.cpp, 24 bytes or 32 characters at a time. The technique is the one
// Muła and Lemire describe for Base64 with AVX2: byte shuffles move the bits
// of each group into place, a 16-entry shuffle does the table look-up of 32
// characters at once, and multiplications shift several fields in one step.
//
// The functions carry target("avx2") instead of the file being built with
// -mavx2, so no inline function from a header is compiled for AVX2 here and
// then picked by the linker for callers on other CPUs.

#include "base64_forgiving.h"
#include "base64_paths.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#define TEXT_TRANSFORM_DEMO_AVX2 __attribute__((target("avx2")))

namespace text_transform_demo {

namespace {

// Encoding ------------------------------------------------------------------

// A block's 24 bytes are handled twelve to a 128-bit lane, since the byte
// shuffles work within lanes. Each group of three bytes a, b, c is laid out
// as the 32-bit element with bytes b, a, c, b: its low half is then the
// 16-bit value a:b and its high half b:c, which hold the first two and the
// last two 6-bit fields.
constexpr char kSpreadInLane[16] = {1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10};

// A block that may start the source, where nothing before it may be read: it
// comes in two 16-byte halves, the second reaching 4 bytes past the block.
TEXT_TRANSFORM_DEMO_AVX2 __m256i LoadBlockAlone(const unsigned char* src) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m128i spread = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadInLane));
    return _mm256_shuffle_epi8(bytes, _mm256_broadcastsi128_si256(spread));
}

// A block after another comes in one load from 4 bytes before it, which
// belong to the block before; its first lane then starts 4 bytes in.
TEXT_TRANSFORM_DEMO_AVX2 __m256i LoadBlockAfterAnother(const unsigned char* src) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - 4));
    const __m256i spread =
        _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,  //
                         1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    return _mm256_shuffle_epi8(bytes, spread);
}

// Moves the four 6-bit fields of each group into the low six bits of the
// element's four bytes, in text order. In a:b the first field is bits 15..10
// and the second bits 9..4; in b:c the third is bits 11..6 and the fourth
// bits 5..0. A high multiply by 2^6 (a:b) and 2^10 (b:c) shifts the first and
// third right by 10 and 6, into bytes 0 and 2; a low multiply shifts the
// second left by 4 and the fourth by 8, into bytes 1 and 3. The masks keep
// the fields apart, so the products never overlap.
//
// The low multiplier of a:b is 2^4 + 2^12, not 2^4: the second field starts
// at bit 4, so its product by 2^12 lies wholly above bit 15 and is dropped.
// With powers of two in every lane, Clang would replace the one multiply by
// two shifts and a blend, which runs slower here.
TEXT_TRANSFORM_DEMO_AVX2 __m256i SplitIntoFields(__m256i groups) {
    const __m256i firstAndThird = _mm256_and_si256(groups, _mm256_set1_epi32(0x0FC0FC00));
    const __m256i secondAndFourth = _mm256_and_si256(groups, _mm256_set1_epi32(0x003F03F0));
    return _mm256_or_si256(_mm256_mulhi_epu16(firstAndThird, _mm256_set1_epi32(0x04000040)),
                           _mm256_mullo_epi16(secondAndFourth, _mm256_set1_epi32(0x01001010)));
}

// Maps each value 0..63 to its character in the alphabet of `kVariant` by
// adding what separates the value from the character, which is the same
// within each of five ranges. The range is numbered so that a 16-entry
// shuffle can look the addend up: saturating subtraction of 51 gives 0 for
// 0..51 and 1..12 for 52..63, and one more for every value from 26 up
// separates 0..25 (0) from 26..51 (1). That leaves 2..11 for the digits, 12
// for 62 and 13 for 63, the two characters in which the alphabets differ.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 __m256i ToAlphabet(__m256i values) {
    const __m256i fromTwentySix = _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25));
    const __m256i range =
        _mm256_sub_epi8(_mm256_subs_epu8(values, _mm256_set1_epi8(51)), fromTwentySix);
    constexpr char kDigit = '0' - 52;
    constexpr char k62 = (kVariant == Base64Variant::kUrl ? '-' : '+') - 62;
    constexpr char k63 = (kVariant == Base64Variant::kUrl ? '_' : '/') - 63;
    const __m256i addends =
        _mm256_setr_epi8('A', 'a' - 26, kDigit, kDigit, kDigit, kDigit, kDigit, kDigit, kDigit,
                         kDigit, kDigit, kDigit, k62, k63, 0, 0,  //
                         'A', 'a' - 26, kDigit, kDigit, kDigit, kDigit, kDigit, kDigit, kDigit,
                         kDigit, kDigit, kDigit, k62, k63, 0, 0);
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(addends, range));
}

// The 32 characters of a block's groups, as LoadBlockAlone and
// LoadBlockAfterAnother lay them out.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 __m256i TextOf(__m256i groups) {
    return ToAlphabet<kVariant>(SplitIntoFields(groups));
}

template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 void StoreText(char* dest, __m256i groups) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), TextOf<kVariant>(groups));
}

constexpr int kEncodeBlockChars = 32;
constexpr std::ptrdiff_t kEncodeRoundBlocks = kAvx2EncodeRoundBlocks;
constexpr std::ptrdiff_t kEncodeRoundBytes = kEncodeRoundBlocks * kAvx2EncodeBlockBytes;

// Where encoding stands: the next character to write and the next byte to
// read.
struct EncodeCursor {
    char* out;
    const unsigned char* in;

    void Advance(std::ptrdiff_t blocks) {
        in += blocks * kAvx2EncodeBlockBytes;
        out += blocks * kEncodeBlockChars;
    }
};

// Encodes blocks of the source from `at`, which follows a block already
// encoded, and returns where they end: all but the last 4 to 6 bytes, whole
// groups that the scalar code encodes, padding and all.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 inline EncodeCursor EncodeAfterABlock(EncodeCursor at,
                                                               const unsigned char* end) {
    // Two blocks a round while there is room for both; then at most one.
    while (end - at.in >= kAvx2EncodeBlockBytes + kAvx2EncodeMinLength) {
        StoreText<kVariant>(at.out, LoadBlockAfterAnother(at.in));
        at.Advance(1);
        StoreText<kVariant>(at.out, LoadBlockAfterAnother(at.in));
        at.Advance(1);
    }
    if (end - at.in >= kAvx2EncodeMinLength) {
        StoreText<kVariant>(at.out, LoadBlockAfterAnother(at.in));
        at.Advance(1);
    }
    // Of the last 4 to 27 bytes, a block more takes all but 4 to 6: it steps
    // back over whole groups already encoded, whose characters it writes
    // again unchanged, and leaves the scalar code a group or two rather than
    // up to nine.
    if (end - at.in > 6) {
        const std::ptrdiff_t back = (kAvx2EncodeMinLength - (end - at.in) + 2) / 3;  // groups
        at.in -= 3 * back;
        at.out -= 4 * back;
        StoreText<kVariant>(at.out, LoadBlockAlone(at.in));
        at.Advance(1);
    }
    return at;
}

// EncodeAfterABlock for a source with room for at least one round of six
// blocks and 4 bytes more. It runs every whole round first, counted on
// entry, so the loop tests no distance to the end and bumps each pointer
// once a round. A round issues all six loads before its first store: the
// compiler cannot tell that the stores never reach the source, so a load
// placed after a store would wait for it.
//
// Kept out of line, so that short sources, which never get here, pay
// neither for its twelve live vectors nor for setting up the count.
template <Base64Variant kVariant>
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 EncodeCursor
EncodeRoundsAfterABlock(EncodeCursor at, const unsigned char* end) {
    for (std::ptrdiff_t rounds = (end - at.in - 4) / kEncodeRoundBytes; rounds > 0; --rounds) {
        __m256i blocks[kEncodeRoundBlocks];
        for (std::ptrdiff_t n = 0; n < kEncodeRoundBlocks; ++n) {
            blocks[n] = LoadBlockAfterAnother(at.in + n * kAvx2EncodeBlockBytes);
        }
        for (std::ptrdiff_t n = 0; n < kEncodeRoundBlocks; ++n) {
            StoreText<kVariant>(at.out + n * kEncodeBlockChars, blocks[n]);
        }
        at.Advance(kEncodeRoundBlocks);
    }
    return EncodeAfterABlock<kVariant>(at, end);
}

// Encodes the blocks of a source of at least kAvx2EncodeMinLength bytes from
// `end - src` and returns where they end, as EncodeAfterABlock does.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 inline EncodeCursor EncodeBlocks(char* dest, const unsigned char* src,
                                                          const unsigned char* end) {
    StoreText<kVariant>(dest, LoadBlockAlone(src));
    const EncodeCursor at{dest + kEncodeBlockChars, src + kAvx2EncodeBlockBytes};
    if (end - at.in >= kEncodeRoundBytes + 4) return EncodeRoundsAfterABlock<kVariant>(at, end);
    return EncodeAfterABlock<kVariant>(at, end);
}

// Encoding in lines ---------------------------------------------------------

// A block's 32 characters go out as they are, or, where a line ends after
// the character at `place` - 1 (1 to 32), in pieces either side of the line
// end, which comes between them: all 32 stored one place per line end
// character later, which puts those after the line end where they belong,
// then those before it stored again over them in place. The second store
// writes whole lanes, so its lane that holds the line end is first shuffled
// to give each later character the place it has in the first store, and a
// line end in the first lane lets the second store write that lane alone.
// The line end is written last.
constexpr int kLaneChars = 16;

// The shuffle of that second store, for each line end length `endLength`
// (1 or 2) and place: in the lane where the line ends, the characters from
// it on come from `endLength` places before; all others stay. Where that
// would reach before the lane, which only the line end's own places do, the
// shuffle gives a zero, which the line end then overwrites.
struct LineEndShuffles {
    alignas(32) char of[2][kEncodeBlockChars + 1][kEncodeBlockChars];
};

constexpr LineEndShuffles MakeLineEndShuffles() {
    LineEndShuffles shuffles{};
    for (int endLength = 1; endLength <= 2; ++endLength) {
        for (int place = 0; place <= kEncodeBlockChars; ++place) {
            for (int at = 0; at < kEncodeBlockChars; ++at) {
                const bool moves = at >= place && at / kLaneChars == place / kLaneChars;
                const int from = at % kLaneChars - (moves ? endLength : 0);
                shuffles.of[endLength - 1][place][at] = static_cast<char>(from < 0 ? 0x80 : from);
            }
        }
    }
    return shuffles;
}

constexpr LineEndShuffles kLineEndShuffles = MakeLineEndShuffles();

template <int kEndLength>
void StoreLineEnd(char* dest) {
    if (kEndLength == 2) *dest++ = '\r';
    *dest = '\n';
}

// Stores the characters `text` with a line end after the first `place`
// (1 to 32) of them, as the section's comment describes: 32 + kEndLength
// characters from `dest` on.
template <int kEndLength>
TEXT_TRANSFORM_DEMO_AVX2 void StoreAcrossLineEnd(char* dest, __m256i text, std::size_t place) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + kEndLength), text);
    const __m256i moved = _mm256_shuffle_epi8(
        text, _mm256_load_si256(
                  reinterpret_cast<const __m256i*>(kLineEndShuffles.of[kEndLength - 1][place])));
    if (place < kLaneChars) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm256_castsi256_si128(moved));
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), moved);
    }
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

// Stores a block's characters `text` at `at` in lines of `lineLength`
// characters, 32 or more, so that a block holds at most one line end, and
// moves `at` past the block.
template <int kEndLength>
TEXT_TRANSFORM_DEMO_AVX2 void StoreInLines(LinesCursor& at, __m256i text, std::size_t lineLength) {
    if (at.left > kEncodeBlockChars) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at.out), text);
        at.out += kEncodeBlockChars;
        at.left -= kEncodeBlockChars;
    } else {
        StoreAcrossLineEnd<kEndLength>(at.out, text, at.left);
        at.out += kEncodeBlockChars + kEndLength;
        at.left += lineLength - kEncodeBlockChars;
    }
    at.in += kAvx2EncodeBlockBytes;
}

// Moves `at` back over `chars` characters already written, fewer than a
// line holds, and over the line end among them if there is one.
template <int kEndLength>
void StepBack(LinesCursor& at, std::size_t chars, std::size_t lineLength) {
    const std::size_t column = lineLength - at.left;
    if (chars <= column) {
        at.out -= chars;
        at.left += chars;
    } else {
        at.out -= chars + kEndLength;
        at.left = chars - column;
    }
}

// A round of blocks in lines of kLineLength characters, laid out at
// compile time: the round starts kEncodeBlockChars characters into a line,
// as the blocks after a source's first one do, and ends as far into one,
// after whole lines, and holds at least kAvx2EncodeRoundBlocks blocks.
template <std::size_t kLineLengthOfRound, int kLineEndLength>
struct LinesRound {
    static constexpr std::size_t kLineLength = kLineLengthOfRound;
    static constexpr int kEndLength = kLineEndLength;
    static constexpr std::size_t kFirstChar = kEncodeBlockChars;
    // Characters after which the blocks and the lines line up again.
    static constexpr std::size_t kPeriod = [] {
        std::size_t period = kLineLength;
        while (period % kEncodeBlockChars != 0) period += kLineLength;
        return period;
    }();
    static constexpr std::size_t kPeriods =
        (std::size_t{kAvx2EncodeRoundBlocks} * kEncodeBlockChars + kPeriod - 1) / kPeriod;
    static constexpr std::size_t kBlocks = kPeriods * kPeriod / kEncodeBlockChars;
    static constexpr std::size_t kLines = kPeriods * kPeriod / kLineLength;
    static constexpr std::ptrdiff_t kBytes = kBlocks * kAvx2EncodeBlockBytes;
    static constexpr std::ptrdiff_t kChars = kBlocks * kEncodeBlockChars + kLines * kEndLength;

    // Where in block `block` a line ends (1 to 32), or 0 where none does.
    static constexpr std::size_t LineEndIn(std::size_t block) {
        const std::size_t first = kFirstChar + block * kEncodeBlockChars;
        const std::size_t end = (first / kLineLength + 1) * kLineLength;
        return end - first <= kEncodeBlockChars ? end - first : 0;
    }

    // Where block `block` goes, from where the round's text starts.
    static constexpr std::ptrdiff_t OffsetOf(std::size_t block) {
        std::ptrdiff_t offset = 0;
        for (std::size_t before = 0; before < block; ++before) {
            offset += kEncodeBlockChars + (LineEndIn(before) != 0 ? kEndLength : 0);
        }
        return offset;
    }
};

// Stores block `kBlock` of the round whose text starts at `out`, from its
// groups as loaded, every place fixed at compile time.
template <Base64Variant kVariant, typename Round, std::size_t kBlock>
TEXT_TRANSFORM_DEMO_AVX2 inline void StoreBlockOfRound(char* out, __m256i groups) {
    constexpr int kEndLength = Round::kEndLength;
    constexpr std::size_t kPlace = Round::LineEndIn(kBlock);
    char* const dest = out + Round::OffsetOf(kBlock);
    const __m256i text = TextOf<kVariant>(groups);
    if (kPlace == 0 || kPlace == kEncodeBlockChars) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), text);
        if (kPlace != 0) StoreLineEnd<kEndLength>(dest + kPlace);
    } else {
        StoreAcrossLineEnd<kEndLength>(dest, text, kPlace);
    }
}

// The blocks kFirst + kOffsets of the round: all their loads before the
// first store, as in EncodeRoundsAfterABlock, since the compiler cannot tell
// that the stores never reach the source.
template <Base64Variant kVariant, typename Round, std::size_t kFirst, std::size_t... kOffsets>
TEXT_TRANSFORM_DEMO_AVX2 inline void EncodeRunOfRound(char* out, const unsigned char* in,
                                                      std::index_sequence<kOffsets...>) {
    const __m256i groups[] = {
        LoadBlockAfterAnother(in + (kFirst + kOffsets) * kAvx2EncodeBlockBytes)...};
    (StoreBlockOfRound<kVariant, Round, kFirst + kOffsets>(out, groups[kOffsets]), ...);
}

// A round in runs of at most kAvx2EncodeRoundBlocks blocks, as even as can
// be, so that each run's loads stay in registers.
template <Base64Variant kVariant, typename Round, std::size_t... kRuns>
TEXT_TRANSFORM_DEMO_AVX2 inline void EncodeRoundOfLines(char* out, const unsigned char* in,
                                                        std::index_sequence<kRuns...>) {
    constexpr std::size_t kCount = sizeof...(kRuns);
    (EncodeRunOfRound<kVariant, Round, kRuns * Round::kBlocks / kCount>(
         out, in,
         std::make_index_sequence<(kRuns + 1) * Round::kBlocks / kCount -
                                  kRuns * Round::kBlocks / kCount>()),
     ...);
}

// The first `count` blocks of a round, fewer than it holds, at the same
// places: each block after a test of the count, which costs less than
// finding its place as the blocks one at a time do.
template <Base64Variant kVariant, typename Round, std::size_t... kBlocks>
TEXT_TRANSFORM_DEMO_AVX2 inline void EncodeStartOfRound(char* out, const unsigned char* in,
                                                        std::size_t count,
                                                        std::index_sequence<kBlocks...>) {
    static_cast<void>(
        ((kBlocks < count && (StoreBlockOfRound<kVariant, Round, kBlocks>(
                                  out, LoadBlockAfterAnother(in + kBlocks * kAvx2EncodeBlockBytes)),
                              true)) &&
         ...));
}

// Where the text of the first `blocks` blocks of a round ends, and how many
// characters of its line are then still to come.
template <typename Round>
struct RoundStops {
    std::ptrdiff_t offset[Round::kBlocks];
    std::size_t left[Round::kBlocks];
};

template <typename Round>
constexpr RoundStops<Round> MakeRoundStops() {
    RoundStops<Round> stops{};
    for (std::size_t blocks = 0; blocks < Round::kBlocks; ++blocks) {
        stops.offset[blocks] = Round::OffsetOf(blocks);
        const std::size_t column =
            (Round::kFirstChar + blocks * kEncodeBlockChars) % Round::kLineLength;
        stops.left[blocks] = Round::kLineLength - column;
    }
    return stops;
}

template <typename Round>
constexpr RoundStops<Round> kRoundStops = MakeRoundStops<Round>();

// Runs every whole round of lines of kLineLength characters that the source
// holds with 4 bytes after it, from `at`, which MUST stand kEncodeBlockChars
// characters into a line, then the start of one more with every block
// left that has 4 bytes after it.
template <Base64Variant kVariant, std::size_t kLineLength, int kEndLength>
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 LinesCursor
EncodeRoundsOfLines(LinesCursor at, const unsigned char* end) {
    using Round = LinesRound<kLineLength, kEndLength>;
    for (std::ptrdiff_t rounds = (end - at.in - 4) / Round::kBytes; rounds > 0; --rounds) {
        EncodeRoundOfLines<kVariant, Round>(
            at.out, at.in,
            std::make_index_sequence<(Round::kBlocks + kAvx2EncodeRoundBlocks - 1) /
                                     kAvx2EncodeRoundBlocks>());
        at.in += Round::kBytes;
        at.out += Round::kChars;
    }
    // Fewer than a round's blocks are left, since fewer than its bytes and 4.
    const auto blocks = static_cast<std::size_t>((end - at.in - 4) / kAvx2EncodeBlockBytes);
    EncodeStartOfRound<kVariant, Round>(at.out, at.in, blocks,
                                        std::make_index_sequence<Round::kBlocks - 1>());
    at.in += static_cast<std::ptrdiff_t>(blocks) * kAvx2EncodeBlockBytes;
    at.out += kRoundStops<Round>.offset[blocks];
    at.left = kRoundStops<Round>.left[blocks];
    return at;
}

// The line lengths that get rounds of their own: 76, the longest line MIME
// allows and coreutils' base64 writes by default, and 64, PEM's.
template <Base64Variant kVariant, int kEndLength>
TEXT_TRANSFORM_DEMO_AVX2 LinesCursor EncodeRoundsOfUsualLines(LinesCursor at,
                                                              const unsigned char* end,
                                                              std::size_t lineLength) {
    if (lineLength == 76) return EncodeRoundsOfLines<kVariant, 76, kEndLength>(at, end);
    if (lineLength == 64) return EncodeRoundsOfLines<kVariant, 64, kEndLength>(at, end);
    return at;
}

// Encodes the blocks of a source of at least kAvx2EncodeMinLength bytes from
// `end - src` in lines of `lineLength` characters, 32 or more, and returns
// where they end, as EncodeAfterABlock does.
template <Base64Variant kVariant, int kEndLength>
TEXT_TRANSFORM_DEMO_AVX2 LinesCursor EncodeBlocksInLines(char* dest, const unsigned char* src,
                                                         const unsigned char* end,
                                                         std::size_t lineLength) {
    LinesCursor at{dest, src, lineLength};
    StoreInLines<kEndLength>(at, TextOf<kVariant>(LoadBlockAlone(src)), lineLength);
    at = EncodeRoundsOfUsualLines<kVariant, kEndLength>(at, end, lineLength);
    while (end - at.in >= kAvx2EncodeMinLength) {
        StoreInLines<kEndLength>(at, TextOf<kVariant>(LoadBlockAfterAnother(at.in)), lineLength);
    }
    // As in EncodeAfterABlock, a block more steps back over whole groups.
    if (end - at.in > 6) {
        const std::ptrdiff_t back = (kAvx2EncodeMinLength - (end - at.in) + 2) / 3;  // groups
        at.in -= 3 * back;
        StepBack<kEndLength>(at, static_cast<std::size_t>(4 * back), lineLength);
        StoreInLines<kEndLength>(at, TextOf<kVariant>(LoadBlockAlone(at.in)), lineLength);
    }
    return at;
}

template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 LinesCursor EncodeBlocksInLines(char* dest, const unsigned char* src,
                                                         const unsigned char* end,
                                                         Base64Options options) {
    return options.lineEnd == Base64LineEnd::kCrlf
               ? EncodeBlocksInLines<kVariant, 2>(dest, src, end, options.lineLength)
               : EncodeBlocksInLines<kVariant, 1>(dest, src, end, options.lineLength);
}

// Decoding ------------------------------------------------------------------

TEXT_TRANSFORM_DEMO_AVX2 __m256i LoadChars(const unsigned char* src) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
}

TEXT_TRANSFORM_DEMO_AVX2 __m256i HighNibbles(__m256i chars) {
    return _mm256_and_si256(_mm256_srli_epi32(chars, 4), _mm256_set1_epi8(0x0F));
}

// A 16-entry table in both lanes, since the byte shuffles look up within
// each lane; made at compile time, so that it loads in one instruction.
struct LaneTable {
    alignas(32) char bytes[32];
};

constexpr LaneTable InBothLanes(const char (&table)[16]) {
    LaneTable lanes{};
    for (int n = 0; n < 32; ++n) lanes.bytes[n] = table[n % 16];
    return lanes;
}

TEXT_TRANSFORM_DEMO_AVX2 __m256i Load(const LaneTable& table) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
}

// Nonzero exactly in the bytes of characters outside the alphabet of
// `kVariant`, found from their two nibbles. Each high nibble that alphabet
// characters can have gets a class bit, shared by two high nibbles where
// their low nibbles allow the same characters; every other high nibble gets
// a bit of its own too. A low nibble's entry holds the bits of the classes it
// is no character in, and the last bit always. A character is in the alphabet
// exactly when the two entries share no bit.
//
// Standard: 2 and 3 one bit each, 4 and 6 one together (low nibbles 1..15 are
// letters), 5 and 7 one together (low nibbles 0..10), all others 0x10. A low
// nibble's entry has 0x01 unless it is B or F ('+', '/'); 0x02 from A up
// (digits end at 9); 0x04 for 0 ('@', '`'); 0x08 from B up (Z and z are A);
// 0x10 always.
//
// URL: 2 ('-' alone), 3, 4 and 6, 5 ('P' to 'Z' and '_'), 7 ('p' to 'z'), all
// others 0x20. A low nibble's entry has 0x01 unless it is D; 0x02 from A up;
// 0x04 for 0; 0x08 for B to E; 0x10 from B up; 0x20 always.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 __m256i OutsideAlphabet(__m256i chars) {
    constexpr bool kUrl = kVariant == Base64Variant::kUrl;
    static constexpr char kClassOfHigh[2][16] = {{0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                  0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
                                                 {0x20, 0x20, 0x01, 0x02, 0x04, 0x08, 0x04, 0x10,
                                                  0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}};
    static constexpr char kClassesMissingLow[2][16] = {
        {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
         0x1A},
        {0x25, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x23, 0x3B, 0x3B, 0x3A, 0x3B,
         0x33}};
    static constexpr LaneTable kHigh = InBothLanes(kClassOfHigh[kUrl]);
    static constexpr LaneTable kLow = InBothLanes(kClassesMissingLow[kUrl]);
    const __m256i lowNibbles = _mm256_and_si256(chars, _mm256_set1_epi8(0x0F));
    return _mm256_and_si256(_mm256_shuffle_epi8(Load(kHigh), HighNibbles(chars)),
                            _mm256_shuffle_epi8(Load(kLow), lowNibbles));
}

TEXT_TRANSFORM_DEMO_AVX2 bool NoneMarked(__m256i marks) {
    return _mm256_testz_si256(marks, marks) != 0;
}

// Maps alphabet characters to their values by adding what separates them,
// looked up by high nibble: 2 is '+' (or '-'), 3 the digits, 4 and 5 the
// capitals, 6 and 7 the small letters. The standard '/' shares high nibble 2
// with '+', so its index is lowered to 1 by adding its comparison mask (-1);
// the URL '_' shares 5 with capitals, and its index becomes 13.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 __m256i ToValues(__m256i chars, __m256i highNibbles) {
    if (kVariant == Base64Variant::kUrl) {
        const __m256i addends = _mm256_setr_epi8(0, 0, 62 - '-', 52 - '0', -'A', -'A', 26 - 'a',
                                                 26 - 'a', 0, 0, 0, 0, 0, 63 - '_', 0, 0,  //
                                                 0, 0, 62 - '-', 52 - '0', -'A', -'A', 26 - 'a',
                                                 26 - 'a', 0, 0, 0, 0, 0, 63 - '_', 0, 0);
        const __m256i underscores = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('_'));
        const __m256i index = _mm256_blendv_epi8(highNibbles, _mm256_set1_epi8(13), underscores);
        return _mm256_add_epi8(chars, _mm256_shuffle_epi8(addends, index));
    }
    const __m256i addends = _mm256_setr_epi8(
        0, 63 - '/', 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 63 - '/', 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slashes = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
    return _mm256_add_epi8(chars,
                           _mm256_shuffle_epi8(addends, _mm256_add_epi8(highNibbles, slashes)));
}

// Joins the four values s0..s3 of each group into its three bytes, twelve
// to a lane. Multiply-adds first form s0 * 2^6 + s1 and s2 * 2^6 + s3 in 16
// bits, then (s0:s1) * 2^12 + s2:s3 in 32 bits: the group's 24 bits, least
// significant byte first. A shuffle picks each element's three bytes in text
// order.
TEXT_TRANSFORM_DEMO_AVX2 __m256i JoinGroups(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    return _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
}

TEXT_TRANSFORM_DEMO_AVX2 __m256i PackGroups(__m256i values) {
    const __m256i groups = JoinGroups(values);
    const __m256i gather =
        _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(groups, gather);
}

template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 __m256i BytesOf(__m256i chars) {
    return PackGroups(ToValues<kVariant>(chars, HighNibbles(chars)));
}

// `value`, made here: GCC would otherwise move the making of a value that
// only one side of a branch uses into that side, past the branch.
TEXT_TRANSFORM_DEMO_AVX2 inline __m256i MadeHere(__m256i value) {
    asm("" : "+x"(value));
    return value;
}

// Writes the 24 bytes that BytesOf gives as two lanes of 16, the second over
// the first's last 4, and 4 bytes after them that later code overwrites.
TEXT_TRANSFORM_DEMO_AVX2 void StorePacked(unsigned char* dest, __m256i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 12), _mm256_extracti128_si256(bytes, 1));
}

// A block's 24 bytes, stored so.
template <Base64Variant kVariant = Base64Variant::kStandard>
TEXT_TRANSFORM_DEMO_AVX2 void StoreBytes(unsigned char* dest, __m256i chars) {
    StorePacked(dest, BytesOf<kVariant>(chars));
}

// Writes the 24 bytes that BytesOf gives and nothing after them: the lanes'
// twelve bytes are first moved together.
TEXT_TRANSFORM_DEMO_AVX2 void StorePackedExactly(unsigned char* dest, __m256i packed) {
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + 16), _mm256_extracti128_si256(bytes, 1));
}

// A block's 24 bytes, stored so.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 void StoreBytesExactly(unsigned char* dest, __m256i chars) {
    StorePackedExactly(dest, BytesOf<kVariant>(chars));
}

constexpr int kBlockGroups = kAvx2DecodeBlockChars / 4;
constexpr int kBlockBytes = 3 * kBlockGroups;

// Where decoding stands: the next group's characters and bytes, and how many
// whole groups are left.
struct DecodeCursor {
    const unsigned char* in;
    unsigned char* out;
    int groups;

    void Advance(int by) {
        in += std::ptrdiff_t{4} * by;
        out += std::ptrdiff_t{3} * by;
        groups -= by;
    }
};

// Decodes rounds of two blocks, with one alphabet test for both, from `in`
// on while the text's last group lies beyond them, `groups` being the whole
// groups left there; returns how many groups it decoded, stopping at the end
// or at a round holding a character outside the alphabet. It is kept out of
// line and calls nothing, so that both compilers keep its constants in
// registers for the whole loop.
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 int DecodeRoundsInAlphabet(unsigned char* out,
                                                                      const unsigned char* in,
                                                                      int groups) {
    DecodeCursor at{in, out, groups};
    for (; at.groups > 2 * kBlockGroups; at.Advance(2 * kBlockGroups)) {
        const __m256i first = LoadChars(at.in);
        const __m256i second = LoadChars(at.in + kAvx2DecodeBlockChars);
        if (!NoneMarked(_mm256_or_si256(OutsideAlphabet<Base64Variant::kStandard>(first),
                                        OutsideAlphabet<Base64Variant::kStandard>(second)))) {
            break;
        }
        StoreBytes(at.out, first);
        StoreBytes(at.out + kBlockBytes, second);
    }
    return groups - at.groups;
}

// Decodes one block at `at` and moves past it. `at` MUST have more groups
// left than the block holds.
TEXT_TRANSFORM_DEMO_AVX2 void DecodeBlock(DecodeCursor& at) {
    const __m256i chars = LoadChars(at.in);
    if (NoneMarked(OutsideAlphabet<Base64Variant::kStandard>(chars))) {
        StoreBytes(at.out, chars);
    } else {
        Base64DecodeGroups(at.out, at.in, kBlockGroups);
    }
    at.Advance(kBlockGroups);
}

// Checked decoding ---------------------------------------------------------

constexpr std::size_t kCheckedRoundGroups = std::size_t{2} * kBlockGroups;

// Decodes up to `rounds` rounds of two blocks from `in` on, each round's 48
// bytes and nothing after them, and returns how many it decoded, stopping at
// a round that holds a character outside the alphabet. Out of line and
// calling nothing, as DecodeRoundsInAlphabet.
template <Base64Variant kVariant>
[[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 std::size_t DecodeCheckedRounds(unsigned char* out,
                                                                           const unsigned char* in,
                                                                           std::size_t rounds) {
    std::size_t done = 0;
    for (; done < rounds; ++done) {
        const __m256i first = LoadChars(in);
        const __m256i second = LoadChars(in + kAvx2DecodeBlockChars);
        if (!NoneMarked(_mm256_or_si256(OutsideAlphabet<kVariant>(first),
                                        OutsideAlphabet<kVariant>(second)))) {
            break;
        }
        // The first block's 4 bytes too many fall where the second's go.
        StoreBytes<kVariant>(out, first);
        StoreBytesExactly<kVariant>(out + kBlockBytes, second);
        in += std::ptrdiff_t{2} * kAvx2DecodeBlockChars;
        out += std::ptrdiff_t{2} * kBlockBytes;
    }
    return done;
}

// Decodes the block at `from`, `back` groups before `at`, if it is all
// alphabet, `at` having room for its bytes after `at`; then moves `at` to the
// block's end. The groups before `at` are decoded already, and their bytes
// are written again unchanged.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 void DecodeCheckedBlock(CheckedCursor& at, std::size_t back) {
    const __m256i chars = LoadChars(at.in - 4 * back);
    if (!NoneMarked(OutsideAlphabet<kVariant>(chars))) return;
    StoreBytesExactly<kVariant>(at.out - 3 * back, chars);
    at.Advance(kBlockGroups - back);
}

// The ends of a text that the rounds leave: a block while the text's last
// group lies beyond it, then one that ends where that group starts, stepping
// back over groups already decoded. The scalar code gets the last group
// alone, with its padding and the text's end.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 void DecodeCleanTail(CheckedCursor& at, std::size_t srcLen) {
    const std::size_t lastGroup = (srcLen - 1) / 4;
    if (at.chars == 0) return;  // the rounds took the last group too
    std::size_t left = lastGroup - (srcLen - at.chars) / 4;
    if (left >= kBlockGroups && at.room >= kBlockBytes) {
        DecodeCheckedBlock<kVariant>(at, 0);
        left = lastGroup - (srcLen - at.chars) / 4;
    }
    if (left > 0 && left <= kBlockGroups && lastGroup >= kBlockGroups && at.room >= 3 * left) {
        DecodeCheckedBlock<kVariant>(at, kBlockGroups - left);
    }
}

// The blend masks of the windows that step over a break: 0xFF in the lanes
// from the window's split on.
alignas(64) constexpr unsigned char kFromSplit[128] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

// A window's 64 lanes are two vectors of this many characters.
constexpr std::size_t kHalfWindow = kAvx2DecodeBlockChars;

// Where in kFromSplit the mask of a window split at `split` (0 to
// kWindowLetters) starts for its half from its lane `lane` (0 or
// kHalfWindow) on.
constexpr std::size_t FromSplitStart(std::size_t split, std::size_t lane) {
    return kWindowLetters + lane - split;
}

// Whether, for every split and half, that mask lies inside kFromSplit and
// marks exactly the half's lanes from the split on: the compiler checks it,
// so no window reads its mask from outside the table.
constexpr bool FromSplitMasksLieInTheirTable() {
    for (std::size_t split = 0; split <= kWindowLetters; ++split) {
        for (std::size_t lane = 0; lane < kWindowLetters; lane += kHalfWindow) {
            const std::size_t start = FromSplitStart(split, lane);
            if (start > sizeof kFromSplit - kHalfWindow) return false;
            for (std::size_t n = 0; n < kHalfWindow; ++n) {
                if ((kFromSplit[start + n] == 0xFF) != (lane + n >= split)) return false;
            }
        }
    }
    return true;
}
static_assert(FromSplitMasksLieInTheirTable(), "a window's blend mask would leave kFromSplit");

// The half of a window at `in` from its lane `lane` on (0 or kHalfWindow):
// the characters before its lane `split` (0 to kWindowLetters) from `in`,
// and those from the split on `skip` characters further.
TEXT_TRANSFORM_DEMO_AVX2 __m256i StepOver(const unsigned char* in, std::size_t lane,
                                          std::size_t skip, std::size_t split) {
    const __m256i after = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(kFromSplit + FromSplitStart(split, lane)));
    return _mm256_blendv_epi8(LoadChars(in + lane), LoadChars(in + lane + skip), after);
}

// The checked decoder's steps on this path, for the ones it shares with the
// other vector paths.
template <Base64Variant kVariant>
struct Avx2Checked {
    static constexpr std::size_t kRoundChars = 4 * kCheckedRoundGroups;
    static constexpr std::size_t kRoundBytes = 3 * kCheckedRoundGroups;
    // The longest lines LineWindows reads in three blocks.
    static constexpr std::size_t kMostLineLetters = std::size_t{3} * kAvx2DecodeBlockChars;
    // The longest lines whose remainder after a window is read 16 letters
    // long, and whose second block's bytes reach the remainder's.
    static constexpr std::size_t kMostRemainderLineLetters = kWindowLetters + 16;

    static std::size_t Rounds(unsigned char* out, const unsigned char* in, std::size_t rounds) {
        return DecodeCheckedRounds<kVariant>(out, in, rounds);
    }

    TEXT_TRANSFORM_DEMO_AVX2 static std::size_t FirstOutside(const unsigned char* in) {
        const __m256i zero = _mm256_setzero_si256();
        const auto inFirst = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(OutsideAlphabet<kVariant>(LoadChars(in)), zero)));
        const auto inSecond = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            OutsideAlphabet<kVariant>(LoadChars(in + kAvx2DecodeBlockChars)), zero)));
        const std::uint64_t inside = std::uint64_t{inSecond} << 32 | inFirst;
        if (inside == ~std::uint64_t{0}) return kRoundChars;
        return static_cast<std::size_t>(__builtin_ctzll(~inside));
    }

    // Each window's loads and checks depend on the line's arithmetic alone,
    // not on the characters just read, so windows overlap in the pipeline.
    // The windows that surely fit are counted on entry, each taken to step
    // over a break.
    [[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 static void SteppingWindows(CheckedCursor& at,
                                                                           std::size_t& column,
                                                                           LineBreaks lines) {
        if (at.chars < kWindowReach) return;
        const std::size_t byChars =
            (at.chars - kWindowReach) / (kWindowLetters + lines.breakLength) + 1;
        const std::size_t windows = std::min(byChars, at.room / kRoundBytes);
        const unsigned char* in = at.in;
        unsigned char* out = at.out;
        std::size_t letters = column;
        for (std::size_t n = 0; n < windows; ++n) {
            // All of it arithmetic, for no branch whose pattern follows the
            // lines: `breaks` is all ones where the break falls in the window.
            const std::size_t toBreak = lines.lineLength - letters;
            const std::size_t breaks = std::size_t{0} - (toBreak < kWindowLetters);
            const std::size_t split = std::min(toBreak, kWindowLetters);
            const std::size_t skip = lines.breakLength & breaks;
            const std::uint64_t checked = lines.breakMask & breaks;
            const __m256i first = StepOver(in, 0, skip, split);
            const __m256i second = StepOver(in, kHalfWindow, skip, split);
            std::uint64_t skipped;
            std::memcpy(&skipped, in + split, sizeof skipped);
            const bool breakHolds = ((skipped ^ lines.breakBytes) & checked) == 0;
            const bool lettersHold = NoneMarked(_mm256_or_si256(OutsideAlphabet<kVariant>(first),
                                                                OutsideAlphabet<kVariant>(second)));
            if (!(breakHolds & lettersHold)) break;
            StoreBytes<kVariant>(out, first);
            StoreBytesExactly<kVariant>(out + kBlockBytes, second);
            in += kWindowLetters + skip;
            out += kRoundBytes;
            letters += kWindowLetters - (lines.lineLength & breaks);
        }
        at.chars -= static_cast<std::size_t>(in - at.in);
        at.room -= static_cast<std::size_t>(out - at.out);
        at.in = in;
        at.out = out;
        column = letters;
    }

    // Whether the lines from `at` are whole groups of letters that
    // LineWindows decodes: their length a multiple of 4 from one window up
    // to three blocks, and `at`, a group's start, `column` letters into its
    // line, a multiple of 4 too, and at most a window before the line's end.
    static bool LinesOfWholeGroups(std::size_t column, const LineBreaks& lines) {
        return lines.lineLength % 4 == 0 && column % 4 == 0 &&
               lines.lineLength <= kMostLineLetters && column <= lines.lineLength &&
               lines.lineLength - column <= kWindowLetters;
    }

    // A line's letters in blocks: from its start, 32 characters on, and one
    // that ends with the line (the second itself where the line is one
    // window long). Together they read exactly the line.
    struct LineBlocks {
        __m256i first;
        __m256i second;
        __m256i last;
    };

    template <bool kThreeBlocks>
    TEXT_TRANSFORM_DEMO_AVX2 static LineBlocks ReadLine(const unsigned char* line,
                                                        std::size_t lastBlock) {
        const __m256i first = LoadChars(line);
        const __m256i second = LoadChars(line + kAvx2DecodeBlockChars);
        return {first, second, kThreeBlocks ? LoadChars(line + lastBlock) : second};
    }

    template <bool kThreeBlocks>
    TEXT_TRANSFORM_DEMO_AVX2 static __m256i OutsideLine(const LineBlocks& blocks) {
        const __m256i marks = _mm256_or_si256(OutsideAlphabet<kVariant>(blocks.first),
                                              OutsideAlphabet<kVariant>(blocks.second));
        if (!kThreeBlocks) return marks;
        return _mm256_or_si256(marks, OutsideAlphabet<kVariant>(blocks.last));
    }

    // Writes the line's bytes from `out` and nothing after them: the first
    // block writes 4 bytes too many, where the second's go. The second's
    // would reach past a line of 68 letters.
    template <bool kThreeBlocks>
    TEXT_TRANSFORM_DEMO_AVX2 static void StoreLine(unsigned char* out, const LineBlocks& blocks,
                                                   std::size_t lastBlock) {
        StoreBytes<kVariant>(out, blocks.first);
        StoreBytesExactly<kVariant>(out + kBlockBytes, blocks.second);
        if (kThreeBlocks) StoreBytesExactly<kVariant>(out + lastBlock / 4 * 3, blocks.last);
    }

    // How WholeLines reads a line: two blocks, where it is one window long;
    // two and its last 16 letters, which the lines of a pair share one
    // vector for, where its remainder is that short; else three blocks.
    enum class LineShape { kOneWindow, kWindowAndRemainder, kThreeBlocks };

    // The last 16 letters of the lines at `first` and `second`, one in each
    // lane; their 12 bytes go to the top of each lane's 16.
    TEXT_TRANSFORM_DEMO_AVX2 static __m256i ReadRemainders(const unsigned char* first,
                                                           const unsigned char* second) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }

    // The remainders' bytes, each lane's 12 at the top of its 16.
    TEXT_TRANSFORM_DEMO_AVX2 static __m256i RemainderBytes(__m256i remainders) {
        const __m256i gather =
            _mm256_setr_epi8(-1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12,  //
                             -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12);
        return _mm256_shuffle_epi8(
            JoinGroups(ToValues<kVariant>(remainders, HighNibbles(remainders))), gather);
    }

    // Writes each lane's 12 bytes of RemainderBytes to the 12 before
    // `firstEnd` and `secondEnd`, and 4 bytes more before them, which the
    // second block of each line then overwrites.
    TEXT_TRANSFORM_DEMO_AVX2 static void StoreRemainders(unsigned char* firstEnd,
                                                         unsigned char* secondEnd, __m256i bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(firstEnd - 16), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(secondEnd - 16),
                         _mm256_extracti128_si256(bytes, 1));
    }

    // The bytes of the block `chars`, made here, its characters outside the
    // alphabet marked in `marks` too: one block at a time, so that few
    // values are live at once.
    TEXT_TRANSFORM_DEMO_AVX2 static __m256i TestedBytesOf(__m256i chars, __m256i& marks) {
        marks = MadeHere(_mm256_or_si256(marks, OutsideAlphabet<kVariant>(chars)));
        return MadeHere(BytesOf<kVariant>(chars));
    }

    // Decodes the two lines after the one at `line`, whose bytes end at
    // `out`, if both hold nothing but letters and the breaks before them are
    // the one learnt, with one test; returns whether it did. `kShape` MUST
    // be one of the first two. The bytes are made before the test, so that
    // across it only they are live, not the characters and their nibbles as
    // well, which would not all stay in registers.
    template <LineShape kShape>
    [[gnu::always_inline]] TEXT_TRANSFORM_DEMO_AVX2 static inline bool LinePair(
        const unsigned char* line, unsigned char* out, const LineBreaks& lines) {
        constexpr bool kRemainders = kShape == LineShape::kWindowAndRemainder;
        const std::size_t length = lines.lineLength;
        const std::size_t lineBytes = length / 4 * 3;
        const unsigned char* const first = line + length + lines.breakLength;
        const unsigned char* const second = first + length + lines.breakLength;
        std::uint64_t breakBefore;
        std::uint64_t breakBetween;
        std::memcpy(&breakBefore, line + length, sizeof breakBefore);
        std::memcpy(&breakBetween, first + length, sizeof breakBetween);
        __m256i marks = _mm256_setzero_si256();
        const __m256i bytes[] = {TestedBytesOf(LoadChars(first), marks),
                                 TestedBytesOf(LoadChars(first + kAvx2DecodeBlockChars), marks),
                                 TestedBytesOf(LoadChars(second), marks),
                                 TestedBytesOf(LoadChars(second + kAvx2DecodeBlockChars), marks)};
        __m256i remainderBytes = _mm256_setzero_si256();
        if (kRemainders) {
            const __m256i remainders = ReadRemainders(first + length - 16, second + length - 16);
            marks = MadeHere(_mm256_or_si256(marks, OutsideAlphabet<kVariant>(remainders)));
            remainderBytes = MadeHere(RemainderBytes(remainders));
        }
        const std::uint64_t mismatch =
            ((breakBefore ^ lines.breakBytes) | (breakBetween ^ lines.breakBytes)) &
            lines.breakMask;
        if (!((mismatch == 0) & NoneMarked(marks))) return false;
        if (kRemainders) StoreRemainders(out + lineBytes, out + 2 * lineBytes, remainderBytes);
        // Each block but each line's last writes 4 bytes too many, where the
        // next one's go; a line's second block is its last unless the
        // remainder follows it, and then reaches that far with the exact
        // store, which the remainder's 4 bytes too many lie under.
        StorePacked(out, bytes[0]);
        if (kRemainders) {
            StorePackedExactly(out + kBlockBytes, bytes[1]);
        } else {
            StorePacked(out + kBlockBytes, bytes[1]);
        }
        StorePacked(out + lineBytes, bytes[2]);
        StorePackedExactly(out + lineBytes + kBlockBytes, bytes[3]);
        return true;
    }

    // Decodes up to `count` whole lines after the one at `line`, whose
    // bytes end at `out`, and returns how many. A line is decoded only
    // after the break before it is found to be the one learnt, with one
    // compare, and only if it holds nothing but letters: plain loads,
    // nothing to blend, and nothing carried from line to line but two
    // constant steps. Lines of the first two shapes go two at a time with
    // one test, where both hold; then one at a time. Out of line and calling
    // nothing, as the rounds.
    template <LineShape kShape>
    [[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 static std::size_t WholeLines(
        const unsigned char* line, unsigned char* out, std::size_t count, const LineBreaks lines) {
        constexpr bool kThreeBlocks = kShape != LineShape::kOneWindow;
        const std::size_t length = lines.lineLength;
        const std::size_t stride = length + lines.breakLength;
        const std::size_t lastBlock = length - kAvx2DecodeBlockChars;
        const std::size_t lineBytes = length / 4 * 3;
        std::size_t done = 0;
        if (kShape != LineShape::kThreeBlocks) {
            // Only the line is counted, which leaves a register for the
            // constants.
            const unsigned char* const start = line;
            const unsigned char* const pairsEnd = line + count / 2 * 2 * stride;
            while (line != pairsEnd && LinePair<kShape>(line, out, lines)) {
                line += 2 * stride;
                out += 2 * lineBytes;
            }
            done = static_cast<std::size_t>(line - start) / stride;
        }
        for (; done < count; ++done) {
            std::uint64_t breakChars;
            std::memcpy(&breakChars, line + length, sizeof breakChars);
            const unsigned char* const next = line + stride;
            const LineBlocks blocks = ReadLine<kThreeBlocks>(next, lastBlock);
            const bool breakHolds = ((breakChars ^ lines.breakBytes) & lines.breakMask) == 0;
            if (!(breakHolds & NoneMarked(OutsideLine<kThreeBlocks>(blocks)))) break;
            StoreLine<kThreeBlocks>(out, blocks, lastBlock);
            line = next;
            out += lineBytes;
        }
        return done;
    }

    // Decodes whole lines, each in blocks that never step over a break. The
    // lines that lie in the text, and whose bytes fit, are counted on entry;
    // the 8 characters read from the break before a line lie in it too, as a
    // line is longer than that. The current line, `column` letters in, is
    // finished first, with a block from `at` (or, nearer the line's end, the
    // one ending with it) and one ending with it, which write the bytes of
    // letters before `at` again, unchanged. Then whole lines, and the blocks
    // of the line after the last one (NextLineBlocks).
    [[gnu::noinline]] TEXT_TRANSFORM_DEMO_AVX2 static void LineWindows(CheckedCursor& at,
                                                                       std::size_t& column,
                                                                       const LineBreaks lines,
                                                                       const unsigned char* end) {
        const std::size_t length = lines.lineLength;
        const std::size_t lastBlock = length - kAvx2DecodeBlockChars;
        const std::size_t lineBytes = length / 4 * 3;
        const unsigned char* const line = at.in - column;
        // Where the current line's bytes end.
        unsigned char* const lineEnd = at.out - column / 4 * 3 + lineBytes;
        if (static_cast<std::size_t>(lineEnd - at.out) > at.room) return;
        if (column < length) {
            const std::size_t first = std::min(column, lastBlock);
            const __m256i firstChars = LoadChars(line + first);
            const __m256i lastChars = LoadChars(line + lastBlock);
            if (!NoneMarked(_mm256_or_si256(OutsideAlphabet<kVariant>(firstChars),
                                            OutsideAlphabet<kVariant>(lastChars)))) {
                return;
            }
            unsigned char* const lineBytesStart = lineEnd - lineBytes;
            StoreBytesExactly<kVariant>(lineBytesStart + first / 4 * 3, firstChars);
            StoreBytesExactly<kVariant>(lineBytesStart + lastBlock / 4 * 3, lastChars);
        }
        const std::size_t byChars =
            (static_cast<std::size_t>(end - line) - length) / (length + lines.breakLength);
        const std::size_t byRoom =
            (at.room - static_cast<std::size_t>(lineEnd - at.out)) / lineBytes;
        const std::size_t count = std::min(byChars, byRoom);
        std::size_t done;
        if (lastBlock == kAvx2DecodeBlockChars) {
            done = WholeLines<LineShape::kOneWindow>(line, lineEnd, count, lines);
        } else if (length <= kMostRemainderLineLetters) {
            done = WholeLines<LineShape::kWindowAndRemainder>(line, lineEnd, count, lines);
        } else {
            done = WholeLines<LineShape::kThreeBlocks>(line, lineEnd, count, lines);
        }
        const unsigned char* const in = line + done * (length + lines.breakLength) + length;
        unsigned char* const out = lineEnd + done * lineBytes;
        at.chars -= static_cast<std::size_t>(in - at.in);
        at.room -= static_cast<std::size_t>(out - at.out);
        at.in = in;
        at.out = out;
        column = length;
        NextLineBlocks(at, column, lines);
    }

    // After the break at `at`, the last line decoded ending there, the
    // blocks of the line that follows while they are letters and fit, as
    // whole groups of letters are valid whatever follows them; so the
    // scalar code gets no more than a block of the text's last line.
    // Nothing, where the break is not the one learnt.
    TEXT_TRANSFORM_DEMO_AVX2 static void NextLineBlocks(CheckedCursor& at, std::size_t& column,
                                                        const LineBreaks& lines) {
        if (at.chars < kMaxBreakLength + kAvx2DecodeBlockChars) return;
        std::uint64_t breakChars;
        std::memcpy(&breakChars, at.in, sizeof breakChars);
        if (((breakChars ^ lines.breakBytes) & lines.breakMask) != 0) return;
        CheckedCursor next = at;
        next.Skip(lines.breakLength);
        Blocks(next);
        if (next.out == at.out) return;
        column = static_cast<std::size_t>(next.out - at.out) / 3 * 4;
        at = next;
    }

    static void Windows(CheckedCursor& at, std::size_t& column, LineBreaks lines,
                        const unsigned char* end) {
        if (LinesOfWholeGroups(column, lines)) {
            LineWindows(at, column, lines, end);
        } else {
            SteppingWindows(at, column, lines);
        }
    }

    TEXT_TRANSFORM_DEMO_AVX2 static void Blocks(CheckedCursor& at) {
        while (at.chars >= kAvx2DecodeBlockChars && at.room >= kBlockBytes) {
            const __m256i chars = LoadChars(at.in);
            if (!NoneMarked(OutsideAlphabet<kVariant>(chars))) return;
            StoreBytesExactly<kVariant>(at.out, chars);
            at.Advance(kBlockGroups);
        }
    }
};

template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 Base64DecodeResult DecodeChecked(unsigned char* dest,
                                                          std::size_t destCapacity, const char* src,
                                                          std::size_t srcLen, Base64Options options,
                                                          Base64TextEnd end) {
    const auto* text = reinterpret_cast<const unsigned char*>(src);
    CheckedCursor at{text, dest, srcLen, destCapacity};
    // The rounds leave at least the text's last character, so that the tail
    // sees any padding.
    const std::size_t rounds =
        std::min((srcLen - 1) / (4 * kCheckedRoundGroups), at.room / (3 * kCheckedRoundGroups));
    const std::size_t done = rounds > 0 ? DecodeCheckedRounds<kVariant>(at.out, at.in, rounds) : 0;
    at.Advance(kCheckedRoundGroups * done);
    if (done < rounds && options.mode != Base64DecodeMode::kStrict) {
        return DecodeForgivingRest<Avx2Checked<kVariant>>(at, text, dest, options, end);
    }
    if (done == rounds) DecodeCleanTail<kVariant>(at, srcLen);
    const std::size_t usualEnd =
        Base64DecodeUsualEnd(at.out, at.room, at.in, at.chars, options, end);
    if (usualEnd != static_cast<std::size_t>(-1)) {
        return {Base64Status::kOk, srcLen, static_cast<std::size_t>(at.out - dest) + usualEnd};
    }
    // The rest starts on a group.
    return DecodeRestByScalarCode(at, text, dest, options, end);
}

// A text of at most two blocks and its last group, from kAvx2DecodeMinGroups
// groups on: the blocks are the first 32 characters and the 32 before the
// last group, which may overlap; both are tested with one alphabet test,
// and the last group goes to the usual end of a valid text. Anything else,
// from the start, to the scalar code, which then writes again the bytes of
// the blocks unchanged: they are whole groups of letters, which it decodes
// too.
template <Base64Variant kVariant>
TEXT_TRANSFORM_DEMO_AVX2 Base64DecodeResult DecodeShortText(unsigned char* dest,
                                                            std::size_t destCapacity,
                                                            const char* src, std::size_t srcLen,
                                                            Base64Options options,
                                                            Base64TextEnd end) {
    const auto* text = reinterpret_cast<const unsigned char*>(src);
    const std::size_t groups = (srcLen - 1) / 4;  // before the last one
    const std::size_t written = 3 * groups;
    if (written <= destCapacity) {
        const std::size_t back = groups - kBlockGroups;  // where the second block starts
        const __m256i first = LoadChars(text);
        __m256i marks = OutsideAlphabet<kVariant>(first);
        // A text of one block and its last group needs no second block.
        const __m256i second = back > 0 ? LoadChars(text + 4 * back) : first;
        if (back > 0) marks = _mm256_or_si256(marks, OutsideAlphabet<kVariant>(second));
        if (NoneMarked(marks)) {
            StoreBytesExactly<kVariant>(dest, first);
            if (back > 0) StoreBytesExactly<kVariant>(dest + 3 * back, second);
            const std::size_t usualEnd =
                Base64DecodeUsualEnd(dest + written, destCapacity - written, text + 4 * groups,
                                     srcLen - 4 * groups, options, end);
            if (usualEnd != static_cast<std::size_t>(-1)) {
                return {Base64Status::kOk, srcLen, written + usualEnd};
            }
        }
    }
    return DecodeByScalarCode(dest, destCapacity, text, srcLen, options, end);
}

}  // namespace

TEXT_TRANSFORM_DEMO_AVX2 char* Base64EncodeAvx2(char* dest, const unsigned char* src, int srcLen) {
    const unsigned char* const end = src + (srcLen > 0 ? srcLen : 0);
    if (end - src < kAvx2EncodeMinLength) return Base64EncodeScalar(dest, src, srcLen);
    const EncodeCursor at = EncodeBlocks<Base64Variant::kStandard>(dest, src, end);
    // The rest is a whole number of groups into the source, so its own
    // encoding, padding and NUL included, is the rest of the text.
    Base64EncodeScalar(at.out, at.in, static_cast<int>(end - at.in));
    return dest;
}

TEXT_TRANSFORM_DEMO_AVX2 std::size_t Base64EncodeToAvx2(char* dest, const unsigned char* src,
                                                        std::size_t srcLen,
                                                        Base64Options options) noexcept {
    const std::size_t textLength = Base64EncodedLength(srcLen, options);
    // Lines shorter than a block would put several line ends in one.
    if (srcLen < kAvx2EncodeMinLength || textLength == static_cast<std::size_t>(-1) ||
        (options.lineLength != 0 && options.lineLength < kEncodeBlockChars)) {
        return Base64EncodeToScalar(dest, src, srcLen, options);
    }
    const unsigned char* const end = src + srcLen;
    if (options.lineLength != 0) {
        const LinesCursor at =
            options.variant == Base64Variant::kUrl
                ? EncodeBlocksInLines<Base64Variant::kUrl>(dest, src, end, options)
                : EncodeBlocksInLines<Base64Variant::kStandard>(dest, src, end, options);
        Base64EncodeLinesScalar(at.out, at.in, static_cast<std::size_t>(end - at.in), options,
                                options.lineLength - at.left);
        return textLength;
    }
    const EncodeCursor at = options.variant == Base64Variant::kUrl
                                ? EncodeBlocks<Base64Variant::kUrl>(dest, src, end)
                                : EncodeBlocks<Base64Variant::kStandard>(dest, src, end);
    // As for Base64EncodeAvx2, without the NUL.
    Base64EncodeToScalar(at.out, at.in, static_cast<std::size_t>(end - at.in), options);
    return textLength;
}

TEXT_TRANSFORM_DEMO_AVX2 char* Base64DecodeAvx2(char* dest, const char* src, int srcLen) {
    const int groups = srcLen > 0 ? srcLen / 4 : 0;
    DecodeCursor at{reinterpret_cast<const unsigned char*>(src),
                    reinterpret_cast<unsigned char*>(dest), groups};
    // A round holding a character outside the alphabet goes to the scalar
    // formulas, which carry its value 64 into the neighbouring bits exactly.
    for (;;) {
        at.Advance(DecodeRoundsInAlphabet(at.out, at.in, at.groups));
        if (at.groups <= 2 * kBlockGroups) break;
        Base64DecodeGroups(at.out, at.in, 2 * kBlockGroups);
        at.Advance(2 * kBlockGroups);
    }
    // Then at most one block, and one more that ends just before the text's
    // last group: it steps back over groups already decoded, whose bytes it
    // writes again unchanged, and leaves the scalar code that group alone.
    if (at.groups > kBlockGroups) DecodeBlock(at);
    if (at.groups > 1 && groups > kBlockGroups) {
        at.Advance(at.groups - (kBlockGroups + 1));
        DecodeBlock(at);
    }
    // The rest starts on a group; its last group is the text's last, so its
    // pad test and its clearing up to dest[3G] are the text's own.
    const auto decodedChars = static_cast<int>(reinterpret_cast<const char*>(at.in) - src);
    Base64DecodeScalar(reinterpret_cast<char*>(at.out), reinterpret_cast<const char*>(at.in),
                       srcLen - decodedChars);
    return dest;
}

// The checked decoder on this path, for a text that ends as `end` says.
TEXT_TRANSFORM_DEMO_AVX2 static Base64DecodeResult DecodeAvx2(unsigned char* dest,
                                                              std::size_t destCapacity,
                                                              const char* src, std::size_t srcLen,
                                                              Base64Options options,
                                                              Base64TextEnd end) {
    if (srcLen < std::size_t{4} * kAvx2DecodeMinGroups) {
        return DecodeByScalarCode(dest, destCapacity, reinterpret_cast<const unsigned char*>(src),
                                  srcLen, options, end);
    }
    const bool url = options.variant == Base64Variant::kUrl;
    // Texts of up to two blocks go to DecodeShortText.
    if (srcLen > std::size_t{2} * kAvx2DecodeBlockChars) {
        return url ? DecodeChecked<Base64Variant::kUrl>(dest, destCapacity, src, srcLen, options,
                                                        end)
                   : DecodeChecked<Base64Variant::kStandard>(dest, destCapacity, src, srcLen,
                                                             options, end);
    }
    return url ? DecodeShortText<Base64Variant::kUrl>(dest, destCapacity, src, srcLen, options, end)
               : DecodeShortText<Base64Variant::kStandard>(dest, destCapacity, src, srcLen, options,
                                                           end);
}

TEXT_TRANSFORM_DEMO_AVX2 Base64DecodeResult Base64DecodeToAvx2(unsigned char* dest,
                                                               std::size_t destCapacity,
                                                               const char* src, std::size_t srcLen,
                                                               Base64Options options) noexcept {
    return DecodeAvx2(dest, destCapacity, src, srcLen, options, Base64TextEnd::kEnds);
}

TEXT_TRANSFORM_DEMO_AVX2 Base64DecodeResult
Base64DecodeContinuedAvx2(unsigned char* dest, std::size_t destCapacity, const char* src,
                          std::size_t srcLen, Base64Options options) noexcept {
    return DecodeAvx2(dest, destCapacity, src, srcLen, options, Base64TextEnd::kContinues);
}

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_AVX2
