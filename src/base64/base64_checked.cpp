// SPDX-License-Identifier: MIT
// The codec with options, scalar reference: the encoder of both alphabets with
// or without padding, in lines or not, and the checked decoder in each of its
// modes. The public functions hand long inputs to the vector path where one
// runs.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

const char text_transform_demo::kBase64UrlAlphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

namespace text_transform_demo {

namespace {

constexpr std::size_t kSizeMax = static_cast<std::size_t>(-1);

// Encoding ------------------------------------------------------------------

template <const char* kAlphabet>
std::size_t EncodeWith(char* dest, const unsigned char* src, std::size_t srcLen, bool padding,
                       std::size_t textLength) {
    char* out = dest;
    std::size_t offset = 0;
    if (srcLen > 3) offset = Base64EncodeGroupsBeforeTheLast<kAlphabet>(out, src, srcLen);
    if (srcLen > offset)
        Base64EncodeLastGroup<kAlphabet>(out, src + offset, srcLen - offset, padding);
    return textLength;
}

// Text in lines: each line's characters, then its end.
struct Lines {
    std::size_t length;
    bool crlf;
    // How many characters the current line holds, 0 to length - 1.
    std::size_t column;

    char* End(char* out) {
        if (crlf) *out++ = '\r';
        *out++ = '\n';
        column = 0;
        return out;
    }

    // Copies the `count` characters at `chars` into the lines, one at a
    // time, ending each line that fills: for a group that a line's end cuts.
    char* Copy(char* out, const char* chars, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) {
            *out++ = chars[n];
            if (++column == length) out = End(out);
        }
        return out;
    }
};

// Writes the text of the `srcLen` bytes at `src` in lines of `lineLength`
// characters (1 or more), each followed by its end, and the last one too where
// it is not empty, which is what coreutils' "base64 -w" writes; the first
// line already holds `column` characters (0 to lineLength - 1). The groups
// that fit in a line go straight out, as EncodeWith writes them; a group that
// a line's end cuts goes through four characters of its own.
template <const char* kAlphabet>
void EncodeInLines(char* out, const unsigned char* src, std::size_t srcLen, bool padding,
                   std::size_t lineLength, bool crlf, std::size_t column) {
    Lines lines{lineLength, crlf, column};
    std::size_t offset = 0;
    // Every group but the source's last, which may be short.
    while (srcLen - offset > 3) {
        const std::size_t fit =
            std::min((lines.length - lines.column) / 4, (srcLen - offset - 1) / 3);
        if (fit > 0) {
            // Encodes exactly `fit` groups: the byte after them lies in the source.
            Base64EncodeGroupsBeforeTheLast<kAlphabet>(out, src + offset, 3 * fit + 1);
            offset += 3 * fit;
            lines.column += 4 * fit;
            if (lines.column == lines.length) out = lines.End(out);
        } else {
            char group[4];
            Base64EncodeLastGroup<kAlphabet>(group, src + offset, 3, padding);
            out = lines.Copy(out, group, 4);
            offset += 3;
        }
    }
    if (srcLen > offset) {
        char group[4];
        const char* const end =
            Base64EncodeLastGroup<kAlphabet>(group, src + offset, srcLen - offset, padding);
        out = lines.Copy(out, group, static_cast<std::size_t>(end - group));
    }
    if (lines.column > 0) lines.End(out);
}

// Decoding ------------------------------------------------------------------

// What a character of a text is, for the checked decoder: its value 0..63 in
// the alphabet, or one of four marks. Every mark has a bit from 0x40 up, so a
// group of four characters is all alphabet exactly when the OR of its four
// entries is below 64. The marks from kLineFeedMark up are in the order of
// what the modes skip, each skipping those up to one of them: line breaks
// LF alone, forgiving all whitespace, ignoring garbage all of them.
constexpr std::uint8_t kPadMark = 0x40;       // "="
constexpr std::uint8_t kLineFeedMark = 0x80;  // LF
constexpr std::uint8_t kSpaceMark = 0xA0;     // the other ASCII whitespace: tab, FF, CR, space
constexpr std::uint8_t kOtherMark = 0xC0;     // anything else outside the alphabet

struct CharacterClasses {
    std::uint8_t of[256];
};

constexpr std::uint8_t ClassOf(int c, char valueOf62, char valueOf63) {
    const int value = Base64ValueIn(c, valueOf62, valueOf63);
    if (value >= 0) return static_cast<std::uint8_t>(value);
    if (c == '=') return kPadMark;
    if (c == '\n') return kLineFeedMark;
    if (c == '\t' || c == '\f' || c == '\r' || c == ' ') return kSpaceMark;
    return kOtherMark;
}

// The last mark that `mode` skips wherever it stands, or 0 where it skips
// nothing.
constexpr std::uint8_t LastSkippedMark(Base64DecodeMode mode) {
    switch (mode) {
        case Base64DecodeMode::kForgiving:
            return kSpaceMark;
        case Base64DecodeMode::kLineBreaks:
            return kLineFeedMark;
        case Base64DecodeMode::kIgnoreGarbage:
            return kOtherMark;
        case Base64DecodeMode::kStrict:
            break;
    }
    return 0;
}

constexpr CharacterClasses ClassesFor(char valueOf62, char valueOf63) {
    CharacterClasses classes{};
    for (int c = 0; c < 256; ++c) classes.of[c] = ClassOf(c, valueOf62, valueOf63);
    return classes;
}

constexpr CharacterClasses kStandardClasses = ClassesFor('+', '/');
constexpr CharacterClasses kUrlClasses = ClassesFor('-', '_');

// The same look-up for the fast paths, a table for each place in a group:
// the value's bits already where they go in the group's three bytes, the
// first byte lowest (so that on a little-endian CPU the low 16 bits are the
// first two bytes in memory order), and for anything else a mark in the top
// bits. The OR of a group's four entries is
// then both its bits and, in those bits, its test: a group of letters has
// none of kNotLetters, one that ends in "==" or "=" exactly the marks of
// those places. A last group that the text's end cuts short stands in for
// each place it lacks with a mark of its own. Two more marks tell whether
// the bits that a last group of one or two bytes leaves unused are zero:
// the low four of the second letter, the low two of the third.
constexpr std::uint32_t kOtherThanLetter = 0x80000000;
constexpr std::uint32_t kPadThird = 0x40000000;
constexpr std::uint32_t kPadFourth = 0x20000000;
constexpr std::uint32_t kCutThird = 0x10000000;
constexpr std::uint32_t kCutFourth = 0x08000000;
constexpr std::uint32_t kNotLetters = 0xF8000000;
constexpr std::uint32_t kSecondLowBits = 0x04000000;
constexpr std::uint32_t kThirdLowBits = 0x02000000;
constexpr int kEndShift = 25;  // all marks, as 0..127
constexpr int kEndKinds = 128;

struct GroupTables {
    std::uint32_t at[4][256];
};

// Where a group's 24 bits, the first character's six on top, lie in the
// three bytes, the first byte lowest.
constexpr std::uint32_t InByteOrder(std::uint32_t groupBits) {
    return (groupBits >> 16 & 0xFF) | (groupBits & 0xFF00) | (groupBits & 0xFF) << 16;
}

constexpr std::uint32_t GroupEntry(std::uint8_t value, int place) {
    if (value < 64) {
        std::uint32_t entry = InByteOrder(std::uint32_t{value} << (18 - 6 * place));
        if (place == 1 && (value & 0xF) != 0) entry |= kSecondLowBits;
        if (place == 2 && (value & 0x3) != 0) entry |= kThirdLowBits;
        return entry;
    }
    if (value == kPadMark && place == 2) return kPadThird;
    if (value == kPadMark && place == 3) return kPadFourth;
    return kOtherThanLetter;
}

constexpr GroupTables GroupTablesFor(const CharacterClasses& classes) {
    GroupTables tables{};
    for (int place = 0; place < 4; ++place) {
        for (int c = 0; c < 256; ++c) tables.at[place][c] = GroupEntry(classes.of[c], place);
    }
    return tables;
}

// The rules for a text's last group: strict unpadded, strict padded,
// forgiving, and those of line breaks and ignoring garbage, which need the
// padding of a short group and do not check its unused bits.
enum class EndRules { kStrictUnpadded, kStrictPadded, kForgiving, kPaddedUnchecked };

constexpr EndRules EndRulesOf(Base64DecodeMode mode, bool padding) {
    switch (mode) {
        case Base64DecodeMode::kForgiving:
            return EndRules::kForgiving;
        case Base64DecodeMode::kLineBreaks:
        case Base64DecodeMode::kIgnoreGarbage:
            return EndRules::kPaddedUnchecked;
        case Base64DecodeMode::kStrict:
            break;
    }
    return padding ? EndRules::kStrictPadded : EndRules::kStrictUnpadded;
}

// How many bytes a last group gives as a usual end, by its marks, under
// `rules`. 0 leaves the group to the careful rules. With the options read
// once, the usual end costs one look-up and no test of a mode.
constexpr std::uint8_t EndBytesOf(std::uint32_t marks, EndRules rules) {
    const bool checksBits = rules == EndRules::kStrictUnpadded || rules == EndRules::kStrictPadded;
    const bool takesPadding = rules != EndRules::kStrictUnpadded;
    const bool takesShortGroup =
        rules == EndRules::kStrictUnpadded || rules == EndRules::kForgiving;
    const std::uint32_t form = marks & kNotLetters;
    if (form == 0) return 3;
    const bool twoBytes = form == kPadFourth || form == kCutFourth;
    const bool oneByte = form == (kPadThird | kPadFourth) || form == (kCutThird | kCutFourth);
    const bool hasPadding = (form & (kPadThird | kPadFourth)) != 0;
    const bool unusedBitsSet = (marks & (twoBytes ? kThirdLowBits : kSecondLowBits)) != 0;
    if (!twoBytes && !oneByte) return 0;
    if (hasPadding ? !takesPadding : !takesShortGroup) return 0;
    if (checksBits && unusedBitsSet) return 0;
    return twoBytes ? 2 : 1;
}

// All that the decoder reads for one alphabet and mode: the group tables,
// the bytes of each last group, and for the careful rules the classes, the
// mode and the last mark it skips. Outside strict mode `padding` plays no
// part. One for each alphabet and mode, so that a single pointer stands for the options in the
// fast path and in the careful rules it hands texts over to, and the fast
// path keeps no more values than fit in the registers that a call may
// change.
struct DecodeTables {
    GroupTables groups;
    std::uint8_t endBytes[kEndKinds];
    const std::uint8_t* classOf;
    Base64DecodeMode mode;
    bool padding;
    std::uint8_t lastSkipped;  // LastSkippedMark(mode)
};

constexpr DecodeTables DecodeTablesWith(const CharacterClasses& classes, Base64DecodeMode mode,
                                        bool padding) {
    DecodeTables tables{GroupTablesFor(classes), {}, classes.of, mode, padding,
                        LastSkippedMark(mode)};
    const EndRules rules = EndRulesOf(mode, padding);
    for (int kind = 0; kind < kEndKinds; ++kind) {
        tables.endBytes[kind] = EndBytesOf(std::uint32_t(kind) << kEndShift, rules);
    }
    return tables;
}

using Mode = Base64DecodeMode;
constexpr DecodeTables kStandardUnpadded = DecodeTablesWith(kStandardClasses, Mode::kStrict, false);
constexpr DecodeTables kStandardPadded = DecodeTablesWith(kStandardClasses, Mode::kStrict, true);
constexpr DecodeTables kStandardForgiving =
    DecodeTablesWith(kStandardClasses, Mode::kForgiving, true);
constexpr DecodeTables kStandardLineBreaks =
    DecodeTablesWith(kStandardClasses, Mode::kLineBreaks, true);
constexpr DecodeTables kStandardIgnoreGarbage =
    DecodeTablesWith(kStandardClasses, Mode::kIgnoreGarbage, true);
constexpr DecodeTables kUrlUnpadded = DecodeTablesWith(kUrlClasses, Mode::kStrict, false);
constexpr DecodeTables kUrlPadded = DecodeTablesWith(kUrlClasses, Mode::kStrict, true);
constexpr DecodeTables kUrlForgiving = DecodeTablesWith(kUrlClasses, Mode::kForgiving, true);
constexpr DecodeTables kUrlLineBreaks = DecodeTablesWith(kUrlClasses, Mode::kLineBreaks, true);
constexpr DecodeTables kUrlIgnoreGarbage =
    DecodeTablesWith(kUrlClasses, Mode::kIgnoreGarbage, true);

// The tables of every mode, alphabet and padding, at 4 * mode + 2 * url +
// padding: a look-up without a branch, which takes GCC fewer instructions
// than the tests of each option. A mode's or alphabet's value outside the
// named ones reads as that of its low bits, so that none reads beyond the
// table.
constexpr const DecodeTables* kDecodeTablesOf[16] = {
    &kStandardUnpadded,      &kStandardPadded,        &kUrlUnpadded,      &kUrlPadded,
    &kStandardForgiving,     &kStandardForgiving,     &kUrlForgiving,     &kUrlForgiving,
    &kStandardLineBreaks,    &kStandardLineBreaks,    &kUrlLineBreaks,    &kUrlLineBreaks,
    &kStandardIgnoreGarbage, &kStandardIgnoreGarbage, &kUrlIgnoreGarbage, &kUrlIgnoreGarbage,
};
static_assert(static_cast<int>(Mode::kStrict) == 0, "the table's first row is strict");
static_assert(static_cast<int>(Mode::kForgiving) == 1, "the table's second row is forgiving");
static_assert(static_cast<int>(Mode::kLineBreaks) == 2, "the table's third row is line breaks");
static_assert(static_cast<int>(Mode::kIgnoreGarbage) == 3,
              "the table's last row is ignoring garbage");
static_assert(static_cast<int>(Base64Variant::kUrl) == 1, "the URL alphabet is 1 in the index");

inline const DecodeTables& DecodeTablesFor(Base64Options options) {
    const unsigned mode = static_cast<unsigned>(options.mode) & 3u;
    const unsigned url = static_cast<unsigned>(options.variant) & 1u;
    return *kDecodeTablesOf[4 * mode + 2 * url + (options.padding ? 1u : 0u)];
}

// Where decoding stands: the text and the next character to read, the
// destination and how much of it is written.
struct Decoding {
    const unsigned char* text;
    std::size_t length;
    std::size_t at;
    unsigned char* dest;
    std::size_t capacity;
    std::size_t written;
    const std::uint8_t* classOf;
    const GroupTables* groupTables;
    const std::uint8_t* endBytes;
    Base64DecodeMode mode;
    bool padding;
    std::uint8_t lastSkipped;  // LastSkippedMark(mode)
    bool continues;            // later input continues the text

    Base64DecodeResult Stop(Base64Status status, std::size_t position) const {
        return {status, position, written};
    }
    // Whether the mode skips the character of class `c` wherever it stands.
    bool Skips(std::uint8_t c) const { return c >= kLineFeedMark && c <= lastSkipped; }
    bool Strict() const { return mode == Base64DecodeMode::kStrict; }
    bool GroupsFollowPadding() const { return Base64GroupsFollowPadding(mode); }
};

// How many whole groups the fast loop may take from `left` characters into
// `room` bytes: those that fit, up to the text's last group, which is the
// usual end's.
inline std::size_t GroupsBeforeTheLast(std::size_t left, std::size_t room) {
    const std::size_t groups = left > 0 ? (left - 1) / 4 : 0;
    return 3 * groups > room ? room / 3 : groups;
}

// Writes the first two bytes of the group `bits`: on a little-endian CPU
// its low 16 bits as they are, in one store.
[[gnu::always_inline]] inline void StoreFirstTwoBytes(std::uint32_t bits, unsigned char* out) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto firstTwo = static_cast<std::uint16_t>(bits);
    std::memcpy(out, &firstTwo, sizeof firstTwo);
#else
    out[0] = static_cast<unsigned char>(bits);
    out[1] = static_cast<unsigned char>(bits >> 8);
#endif
}

// Writes the first `bytes` bytes, 1 to 3, of the group `bits`.
[[gnu::always_inline]] inline void StoreGroupBytes(std::uint32_t bits, std::size_t bytes,
                                                   unsigned char* out) {
    if (bytes == 1) {
        out[0] = static_cast<unsigned char>(bits);
        return;
    }
    StoreFirstTwoBytes(bits, out);
    if (bytes > 2) out[2] = static_cast<unsigned char>(bits >> 16);
}

// Decodes up to `groups` whole groups of four letters from `in` into `out`,
// without a test per character, and moves both past what it decoded; it
// stops at a group that holds anything else. Returns the bits and marks of
// that group, or 0 where it decoded all `groups`.
[[gnu::always_inline]] inline std::uint32_t DecodeLetterGroups(const GroupTables& tables,
                                                               const unsigned char*& in,
                                                               unsigned char*& out,
                                                               std::size_t groups) {
    for (; groups > 0; --groups, in += 4, out += 3) {
        const std::uint32_t bits =
            tables.at[0][in[0]] | tables.at[1][in[1]] | tables.at[2][in[2]] | tables.at[3][in[3]];
        if ((bits & kNotLetters) != 0) return bits;
        StoreFirstTwoBytes(bits, out);
        out[2] = static_cast<unsigned char>(bits >> 16);
    }
    return 0;
}

// One group as CheckedGroup reads it: its alphabet characters' values, how
// many there are and how many "=" follow them, and where its first one stands.
struct Group {
    std::uint32_t bits = 0;
    int characters = 0;
    int pads = 0;
    std::size_t first = 0;

    bool Complete() const { return characters + pads == 4; }
    // The bits the last character holds beyond the group's bytes.
    std::uint32_t UnusedBits() const { return bits & (characters == 2 ? 0xFu : 0x3u); }
};

// After a group ended by padding, in strict and forgiving mode, nothing but
// whitespace (forgiving) may follow: neither another group nor more "=".
Base64DecodeResult CheckAfterPadding(const Decoding& d) {
    for (std::size_t at = d.at; at < d.length; ++at) {
        const std::uint8_t c = d.classOf[d.text[at]];
        if (d.Skips(c)) continue;
        const Base64Status status = c < 64          ? Base64Status::kCharacterAfterPadding
                                    : c == kPadMark ? Base64Status::kInvalidPadding
                                                    : Base64Status::kInvalidCharacter;
        return d.Stop(status, at);
    }
    return d.Stop(Base64Status::kOk, d.length);
}

// Reads the group from `d.at` on character by character, into `group`; stops
// at the group's end, at the text's end, or at an error, which it returns.
bool ReadGroup(Decoding& d, Group& group, Base64DecodeResult& error) {
    for (; d.at < d.length && !group.Complete(); ++d.at) {
        const std::uint8_t c = d.classOf[d.text[d.at]];
        if (c < 64) {
            if (group.pads > 0) {
                error = d.Stop(Base64Status::kCharacterAfterPadding, d.at);
                return false;
            }
            if (group.characters == 0) group.first = d.at;
            group.bits = group.bits << 6 | c;
            ++group.characters;
        } else if (c == kPadMark) {
            // Padding fills a group of two or three characters, and only a
            // text that may have it.
            if (group.characters < 2 || (d.Strict() && !d.padding)) {
                error = d.Stop(Base64Status::kInvalidPadding, d.at);
                return false;
            }
            if (group.pads == 0 && d.Strict() && group.UnusedBits() != 0) {
                error = d.Stop(Base64Status::kNonZeroPadBits, d.at);
                return false;
            }
            ++group.pads;
        } else if (!d.Skips(c)) {
            error = d.Stop(Base64Status::kInvalidCharacter, d.at);
            return false;
        }
    }
    return true;
}

// Whether a group that the text's end cut short is its valid last group; if
// not, returns the error in `error`.
bool IsValidShortLastGroup(const Decoding& d, const Group& group, Base64DecodeResult& error) {
    const bool needsPadding = (d.Strict() && d.padding) || d.GroupsFollowPadding();
    if (group.pads > 0 || group.characters == 1 || needsPadding) {
        error = d.Stop(Base64Status::kInvalidLength, d.length);
        return false;
    }
    if (d.Strict() && group.UnusedBits() != 0) {
        error = d.Stop(Base64Status::kNonZeroPadBits, d.length);
        return false;
    }
    return true;
}

// Whether a continued text's later input leaves `group` as it is: it is
// complete, and a group ended by padding may be followed by others.
bool IsSettledInText(const Decoding& d, const Group& group) {
    return group.Complete() && (group.pads == 0 || d.GroupsFollowPadding());
}

// Decodes the group at `d.at` character by character: padding, what the mode
// skips, the text's end, errors and a group that does not fit all come here.
// Returns false, with the result in `result`, where decoding ends.
bool CheckedGroup(Decoding& d, Base64DecodeResult& result) {
    Group group;
    if (!ReadGroup(d, group, result)) return false;
    if (group.characters == 0) {  // only what the mode skips was left
        result = d.Stop(Base64Status::kOk, d.length);
        return false;
    }
    if (d.continues && !IsSettledInText(d, group)) {
        result = d.Stop(Base64Status::kOk, group.first);
        return false;
    }
    if (!group.Complete() && !IsValidShortLastGroup(d, group, result)) return false;

    const int bytes = group.characters - 1;
    if (d.capacity - d.written < static_cast<std::size_t>(bytes)) {
        result = d.Stop(Base64Status::kOutputTooSmall, group.first);
        return false;
    }
    const std::uint32_t bits = group.bits << (6 * (4 - group.characters));
    for (int n = 0; n < bytes; ++n) {
        d.dest[d.written++] = static_cast<unsigned char>(bits >> (16 - 8 * n));
    }
    if (group.pads > 0 && !d.GroupsFollowPadding()) {
        result = CheckAfterPadding(d);
        return false;
    }
    if (!group.Complete()) {
        result = d.Stop(Base64Status::kOk, d.length);
        return false;
    }
    return true;
}

constexpr std::size_t kNotUsual = static_cast<std::size_t>(-1);

// The bits and marks of a last group of `left` characters at `in`, 2 to 4,
// with the marks of a group cut short for the places it lacks.
[[gnu::always_inline]] inline std::uint32_t LastGroupBits(const GroupTables& tables,
                                                          const unsigned char* in,
                                                          std::size_t left) {
    std::uint32_t bits = tables.at[0][in[0]] | tables.at[1][in[1]];
    bits |= left > 2 ? tables.at[2][in[2]] : kCutThird;
    bits |= left > 3 ? tables.at[3][in[3]] : kCutFourth;
    return bits;
}

// How many bytes the last group `bits` gives as a usual end, by the
// `endBytes` of the options' DecodeTables, or 0 for one that the careful
// rules must see.
[[gnu::always_inline]] inline std::size_t UsualEndBytes(std::uint32_t bits,
                                                        const std::uint8_t* endBytes) {
    return endBytes[bits >> kEndShift];
}

// The usual end of a valid text, the `left` characters at `in`, taken
// without the careful rules: nothing, or a last group of letters, with its
// padding where the text has it, that fits in `room`; of a text that later
// input `continues`, nothing or a last group of four letters. Returns how
// many bytes it wrote to `out`, or kNotUsual, having written nothing, for
// anything else, which is left to CheckedGroup.
[[gnu::always_inline]] inline std::size_t DecodeUsualEnd(const GroupTables& tables,
                                                         const unsigned char* in, std::size_t left,
                                                         const std::uint8_t* endBytes,
                                                         unsigned char* out, std::size_t room,
                                                         bool continues) {
    if (left == 0) return 0;
    if (left == 1 || left > 4 || (continues && left != 4)) return kNotUsual;
    const std::uint32_t bits = LastGroupBits(tables, in, left);
    const std::size_t bytes = UsualEndBytes(bits, endBytes);
    if (bytes == 0 || room < bytes || (continues && bytes != 3)) return kNotUsual;
    StoreGroupBytes(bits, bytes, out);
    return bytes;
}

// The fast parts on the state of a careful decoding: whole groups of
// letters, then the usual end, where it comes; returns whether it did.
inline bool DecodeFastParts(Decoding& d, Base64DecodeResult& result) {
    const unsigned char* in = d.text + d.at;
    unsigned char* out = d.dest + d.written;
    DecodeLetterGroups(*d.groupTables, in, out,
                       GroupsBeforeTheLast(d.length - d.at, d.capacity - d.written));
    d.at = static_cast<std::size_t>(in - d.text);
    d.written = static_cast<std::size_t>(out - d.dest);
    const std::size_t bytes = DecodeUsualEnd(*d.groupTables, in, d.length - d.at, d.endBytes, out,
                                             d.capacity - d.written, d.continues);
    if (bytes == kNotUsual) return false;
    result = {Base64Status::kOk, d.length, d.written + bytes};
    return true;
}

Decoding DecodingOf(unsigned char* dest, std::size_t destCapacity, const char* src,
                    std::size_t srcLen, const DecodeTables& tables, Base64TextEnd end) {
    return {reinterpret_cast<const unsigned char*>(src),
            srcLen,
            0,
            dest,
            destCapacity,
            0,
            tables.classOf,
            &tables.groups,
            tables.endBytes,
            tables.mode,
            tables.padding,
            tables.lastSkipped,
            end == Base64TextEnd::kContinues};
}

// The whole text, from its first group: one group by the careful rules,
// then the fast parts, by turns, until decoding ends. The groups that
// DecodeUsualText wrote before it gave up are valid, and are decoded and
// written again here unchanged.
[[gnu::noinline]] Base64DecodeResult DecodeCarefully(unsigned char* dest, std::size_t destCapacity,
                                                     const char* src, std::size_t srcLen,
                                                     const DecodeTables& tables,
                                                     Base64TextEnd end = Base64TextEnd::kEnds) {
    Decoding d = DecodingOf(dest, destCapacity, src, srcLen, tables, end);
    Base64DecodeResult result{};
    while (CheckedGroup(d, result) && !DecodeFastParts(d, result)) {
    }
    return result;
}

// Decodes the `srcLen` characters at `src`, at least one, with the options
// of `tables`, inline if they are a valid text in its usual form: whole
// groups of letters, then a last group of letters with the padding or the
// end that the options allow, all of whose bytes fit. Any other text goes
// to DecodeCarefully from its start, which then writes again the bytes of
// the valid groups before the one that sent it there. The loop takes every
// whole group that fits, to the text's end where they all do, with no test
// of room, which is tested once before it: a padded last group then stops
// it with its bits at hand. A destination too short for the groups before
// the last goes the careful way at once. With one pointer for the options
// and the careful rules needing only the arguments, so few values are live
// that the compilers need no more than a small stack frame.
[[gnu::always_inline]] inline Base64DecodeResult DecodeUsualText(unsigned char* dest,
                                                                 std::size_t destCapacity,
                                                                 const char* src,
                                                                 std::size_t srcLen,
                                                                 const DecodeTables& tables) {
    std::size_t groups = srcLen / 4;
    if (3 * groups > destCapacity) {
        groups = (srcLen - 1) / 4;
        if (3 * groups > destCapacity) {
            return DecodeCarefully(dest, destCapacity, src, srcLen, tables);
        }
    }
    const auto* const text = reinterpret_cast<const unsigned char*>(src);
    const unsigned char* in = text;
    unsigned char* out = dest;
    std::uint32_t bits = DecodeLetterGroups(tables.groups, in, out, groups);
    const auto written = static_cast<std::size_t>(out - dest);
    const auto left = static_cast<std::size_t>(text + srcLen - in);
    if (left == 0) return {Base64Status::kOk, srcLen, written};
    if (left > 1 && left <= 4) {
        if (bits == 0) bits = LastGroupBits(tables.groups, in, left);
        const std::size_t bytes = UsualEndBytes(bits, tables.endBytes);
        if (bytes != 0 && bytes <= destCapacity - written) {
            StoreGroupBytes(bits, bytes, out);
            return {Base64Status::kOk, srcLen, written + bytes};
        }
    }
    return DecodeCarefully(dest, destCapacity, src, srcLen, tables);
}

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

using EncodeToFunction = std::size_t (*)(char*, const unsigned char*, std::size_t,
                                         Base64Options) noexcept;
using DecodeToFunction = Base64DecodeResult (*)(unsigned char*, std::size_t, const char*,
                                                std::size_t, Base64Options) noexcept;

std::size_t EncodeChoosingPath(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept;
Base64DecodeResult DecodeChoosingPath(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept;

// The x86-64 path's functions, which the public functions hand inputs over
// to from the lengths given: the AVX-512 path's encoder takes every length, a
// short one in one masked block, which is faster than the scalar code's
// steps; its decoder takes texts from kAvx512DecodeFromChars on; the AVX2
// path from a block on. Chosen on first use, with the public functions'
// path; until then every input goes to the functions that choose. Plain
// atomics, constant-initialised, as the path in base64.cpp is: threads that
// race on the first use store the same choice, and any mix of old and new
// values still calls a complete codec.
// The checked decoder's masked block costs about as many instructions at
// any length as the scalar code takes for 16 characters, and its chain of
// dependent steps is longer: shorter texts go to the scalar code.
constexpr std::size_t kAvx512DecodeFromChars = 16;

std::atomic<EncodeToFunction> encodeTo{EncodeChoosingPath};
std::atomic<std::size_t> encodeFrom{0};
std::atomic<DecodeToFunction> decodeTo{DecodeChoosingPath};
std::atomic<std::size_t> decodeFrom{0};

void Choose(EncodeToFunction encode, std::size_t encodeLength, DecodeToFunction decode,
            std::size_t decodeLength) {
    encodeTo.store(encode, std::memory_order_relaxed);
    encodeFrom.store(encodeLength, std::memory_order_relaxed);
    decodeTo.store(decode, std::memory_order_relaxed);
    decodeFrom.store(decodeLength, std::memory_order_relaxed);
}

void ChooseX86Path() {
    switch (Base64PublicPath()) {
        case Base64Path::kAvx512Vbmi:
            Choose(Base64EncodeToAvx512VbmiOrAvx2, 0, Base64DecodeToAvx512VbmiOrAvx2,
                   kAvx512DecodeFromChars);
            return;
        case Base64Path::kAvx2:
            Choose(Base64EncodeToAvx2, kAvx2EncodeMinLength, Base64DecodeToAvx2,
                   std::size_t{4} * kAvx2DecodeMinGroups);
            return;
        case Base64Path::kScalar:
        case Base64Path::kNeon:
            break;
    }
    Choose(Base64EncodeToScalar, kSizeMax, Base64DecodeToScalar, kSizeMax);
}

// The first hand-over of either public function: chooses the path, then
// hands over as every later call does.
std::size_t EncodeChoosingPath(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept {
    ChooseX86Path();
    return Base64EncodeTo(dest, src, srcLen, options);
}

Base64DecodeResult DecodeChoosingPath(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept {
    ChooseX86Path();
    return Base64DecodeTo(dest, destCapacity, src, srcLen, options);
}

#endif

}  // namespace

std::size_t Base64EncodeToScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                                 Base64Options options) noexcept {
    const std::size_t textLength = Base64EncodedLength(srcLen, options);
    if (textLength == kSizeMax) return kSizeMax;
    if (options.lineLength != 0) {
        Base64EncodeLinesScalar(dest, src, srcLen, options, 0);
        return textLength;
    }
    return options.variant == Base64Variant::kUrl
               ? EncodeWith<kBase64UrlAlphabet>(dest, src, srcLen, options.padding, textLength)
               : EncodeWith<Base64Alphabet>(dest, src, srcLen, options.padding, textLength);
}

void Base64EncodeLinesScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                             Base64Options options, std::size_t column) noexcept {
    const bool crlf = options.lineEnd == Base64LineEnd::kCrlf;
    if (options.variant == Base64Variant::kUrl) {
        EncodeInLines<kBase64UrlAlphabet>(dest, src, srcLen, options.padding, options.lineLength,
                                          crlf, column);
    } else {
        EncodeInLines<Base64Alphabet>(dest, src, srcLen, options.padding, options.lineLength, crlf,
                                      column);
    }
}

Base64DecodeResult Base64DecodeToScalar(unsigned char* dest, std::size_t destCapacity,
                                        const char* src, std::size_t srcLen,
                                        Base64Options options) noexcept {
    if (srcLen == 0) return {Base64Status::kOk, 0, 0};
    return DecodeUsualText(dest, destCapacity, src, srcLen, DecodeTablesFor(options));
}

Base64DecodeResult Base64DecodeContinuedScalar(unsigned char* dest, std::size_t destCapacity,
                                               const char* src, std::size_t srcLen,
                                               Base64Options options) noexcept {
    return DecodeCarefully(dest, destCapacity, src, srcLen, DecodeTablesFor(options),
                           Base64TextEnd::kContinues);
}

std::size_t Base64DecodeUsualEnd(unsigned char* out, std::size_t room, const unsigned char* in,
                                 std::size_t left, Base64Options options,
                                 Base64TextEnd end) noexcept {
    const DecodeTables& tables = DecodeTablesFor(options);
    return DecodeUsualEnd(tables.groups, in, left, tables.endBytes, out, room,
                          end == Base64TextEnd::kContinues);
}

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
std::size_t Base64EncodeToAvx512VbmiOrAvx2(char* dest, const unsigned char* src, std::size_t srcLen,
                                           Base64Options options) noexcept {
    if (options.lineLength == 0) return Base64EncodeToAvx512Vbmi(dest, src, srcLen, options);
    return Base64EncodeToAvx2(dest, src, srcLen, options);
}

Base64DecodeResult Base64DecodeToAvx512VbmiOrAvx2(unsigned char* dest, std::size_t destCapacity,
                                                  const char* src, std::size_t srcLen,
                                                  Base64Options options) noexcept {
    if (options.mode == Base64DecodeMode::kStrict || options.mode == Base64DecodeMode::kForgiving) {
        return Base64DecodeToAvx512Vbmi(dest, destCapacity, src, srcLen, options);
    }
    return Base64DecodeToAvx2(dest, destCapacity, src, srcLen, options);
}
#endif

std::size_t Base64EncodedLength(std::size_t srcLen, Base64Options options) noexcept {
    const std::size_t groups = srcLen / 3;
    const std::size_t rest = srcLen % 3;
    const std::size_t lastGroup = rest == 0 ? 0 : (options.padding ? 4 : rest + 1);
    // 4 * groups + lastGroup must stay below SIZE_MAX.
    if (groups > (kSizeMax - 1 - lastGroup) / 4) return kSizeMax;
    const std::size_t textLength = 4 * groups + lastGroup;
    if (options.lineLength == 0) return textLength;
    const std::size_t lines =
        textLength / options.lineLength + (textLength % options.lineLength != 0 ? 1 : 0);
    const std::size_t endLength = options.lineEnd == Base64LineEnd::kCrlf ? 2 : 1;
    // And so must textLength + endLength * lines.
    if (lines > (kSizeMax - 1 - textLength) / endLength) return kSizeMax;
    return textLength + endLength * lines;
}

std::size_t Base64DecodedLengthMax(std::size_t srcLen) noexcept {
    return srcLen / 4 * 3 + srcLen % 4 * 3 / 4;
}

// Inputs long enough for the vector path of this CPU go to it, in lines or
// not; shorter ones pay only for the length test.
std::size_t Base64EncodeTo(char* dest, const void* src, std::size_t srcLen,
                           Base64Options options) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(src);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (srcLen >= encodeFrom.load(std::memory_order_relaxed)) {
        return encodeTo.load(std::memory_order_relaxed)(dest, bytes, srcLen, options);
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    if (srcLen >= kNeonEncodeBlockBytes) return Base64EncodeToNeon(dest, bytes, srcLen, options);
#endif
    return Base64EncodeToScalar(dest, bytes, srcLen, options);
}

Base64DecodeResult Base64DecodeTo(void* dest, std::size_t destCapacity, const void* text,
                                  std::size_t srcLen, Base64Options options) noexcept {
    // Before the tests of length, so that an empty text returns at once.
    if (srcLen == 0) return {Base64Status::kOk, 0, 0};
    auto* bytes = static_cast<unsigned char*>(dest);
    const auto* src = static_cast<const char*>(text);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (srcLen >= decodeFrom.load(std::memory_order_relaxed)) {
        return decodeTo.load(std::memory_order_relaxed)(bytes, destCapacity, src, srcLen, options);
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    if (srcLen > std::size_t{kNeonDecodeBlockChars}) {
        return Base64DecodeToNeon(bytes, destCapacity, src, srcLen, options);
    }
#endif
    return DecodeUsualText(bytes, destCapacity, src, srcLen, DecodeTablesFor(options));
}

// The AVX2 path takes every mode, so an AVX-512 CPU takes it too; the
// scalar code takes texts too short for a block and every text elsewhere.
Base64DecodeResult Base64DecodeContinued(void* dest, std::size_t destCapacity, const void* text,
                                         std::size_t srcLen, Base64Options options) noexcept {
    auto* bytes = static_cast<unsigned char*>(dest);
    const auto* src = static_cast<const char*>(text);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    const bool avx2 = Base64PublicPath() != Base64Path::kScalar;
    if (avx2 && srcLen >= std::size_t{4} * kAvx2DecodeMinGroups) {
        return Base64DecodeContinuedAvx2(bytes, destCapacity, src, srcLen, options);
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    if (srcLen > std::size_t{kNeonDecodeBlockChars}) {
        return Base64DecodeContinuedNeon(bytes, destCapacity, src, srcLen, options);
    }
#endif
    return Base64DecodeContinuedScalar(bytes, destCapacity, src, srcLen, options);
}

}  // namespace text_transform_demo
