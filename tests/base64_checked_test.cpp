// SPDX-License-Identifier: MIT
// The codec with options through its public functions: encoding in both
// alphabets with and without padding, and checked decoding in strict and
// forgiving mode. Every destination is junk-filled between guards, so each
// byte a call writes, and each it must leave, is seen. Bulk agreement with an
// independent model of the rules is base64_model_test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base64_decoder_cases.h"
#include "base64_encode_checks.h"
#include "base64_options.h"
#include "oracle.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;
using namespace std::string_literals;
using ttd::Base64DecodeMode;
using ttd::Base64Options;
using ttd::Base64Status;
using ttd::Base64Variant;

constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

const Base64Options kStrict = OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict);
const Base64Options kStrictUnpadded =
    OptionsOf(Base64Variant::kStandard, false, Base64DecodeMode::kStrict);
const Base64Options kForgiving =
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kForgiving);
const Base64Options kUrlStrict = OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kStrict);
const Base64Options kUrlStrictUnpadded =
    OptionsOf(Base64Variant::kUrl, false, Base64DecodeMode::kStrict);
const Base64Options kUrlForgiving =
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kForgiving);
const Base64Options kLineBreaks =
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks);

struct Decoded {
    Base64Status status;
    std::size_t position;
    std::string bytes;  // the `written` bytes
};

// Decodes `text` into `capacity` junk-filled bytes between junk-filled
// guards, and checks that nothing outside the bytes reported as written
// changed.
Decoded DecodeInto(std::size_t capacity, const std::string& text, const Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(text);
    std::vector<char> block(kGuardLength + capacity + kGuardLength, kJunk);
    char* dest = block.data() + kGuardLength;
    const ttd::Base64DecodeResult result =
        ttd::Base64DecodeTo(dest, capacity, src.get(), text.size(), options);
    EXPECT_LE(result.written, capacity);
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + kGuardLength, [](char c) {
        return c == kJunk;
    })) << "wrote before the destination";
    EXPECT_TRUE(std::all_of(dest + std::min(result.written, capacity), block.data() + block.size(),
                            [](char c) { return c == kJunk; }))
        << "wrote past the " << result.written << " bytes it reports";
    return {result.status, result.position, std::string(dest, result.written)};
}

Decoded DecodeWithRoom(const std::string& text, const Base64Options& options) {
    return DecodeInto(ttd::Base64DecodedLengthMax(text.size()), text, options);
}

// The forms of one text that RFC 4648 defines: the URL alphabet (section 5)
// has "-" and "_" where the standard one has "+" and "/"; without padding
// (section 3.2) the "=" are left out.
std::string InForm(std::string text, const Base64Options& options) {
    if (options.variant == Base64Variant::kUrl) {
        std::replace(text.begin(), text.end(), '+', '-');
        std::replace(text.begin(), text.end(), '/', '_');
    }
    if (!options.padding) text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return text;
}

struct Vector {
    std::string bytes;
    std::string text;  // standard alphabet, padded
};

const Vector kVectors[] = {
    // RFC 4648, section 10.
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    // By hand: fb ff is 111110 111111 1111(00), the values 62, 63 and 60;
    // fb ef be is 111110 111110 111110 111110; 03 ff is 000000 111111 1111(00).
    {"\xFB\xFF", "+/8="},
    {"\xFB\xEF\xBE", "++++"},
    {"\x03\xFF", "A/8="},
    {"\0\0\0"s, "AAAA"},
};

const Base64Options kEncodingOptions[] = {kStrict, kStrictUnpadded, kUrlStrict, kUrlStrictUnpadded};

// One row drives encoding, both modes of decoding and the round trip, in each
// alphabet with and without padding.
TEST(Base64CheckedTest, VectorsInEveryFormEncodeDecodeAndRoundTrip) {
    for (const Vector& vector : kVectors) {
        for (const Base64Options& options : kEncodingOptions) {
            const std::string text = InForm(vector.text, options);
            SCOPED_TRACE("\"" + text + "\", " + Describe(options));
            EXPECT_EQ(ttd::Base64EncodedLength(vector.bytes.size(), options), text.size());
            EXPECT_EQ(EncodeWith(vector.bytes, options), text);
            EXPECT_EQ(ttd::Base64EncodeToString(vector.bytes, options), text);

            const Decoded strict = DecodeWithRoom(text, options);
            EXPECT_EQ(strict.status, Base64Status::kOk);
            EXPECT_EQ(strict.position, text.size());
            EXPECT_EQ(strict.bytes, vector.bytes);
            Base64Options forgiving = options;
            forgiving.mode = Base64DecodeMode::kForgiving;
            EXPECT_EQ(DecodeWithRoom(text, forgiving).bytes, vector.bytes);
            EXPECT_EQ(ttd::Base64DecodeToString(text, options), vector.bytes);
            EXPECT_EQ(ttd::Base64DecodeToString(EncodeWith(vector.bytes, options), options),
                      vector.bytes);
        }
    }
}

TEST(Base64CheckedTest, UrlAlphabetIsTheOneRfc4648Lists) {
    // RFC 4648, section 5, Table 2: the values 0 to 63 in order.
    const std::string rfcTable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string everyValue;  // 48 bytes whose 64 six-bit fields are 0, 1, ..., 63
    for (int value = 0; value < 64; value += 4) {
        const std::uint32_t bits = (value << 18) | ((value + 1) << 12) | ((value + 2) << 6) |
                                   static_cast<std::uint32_t>(value + 3);
        everyValue +=
            {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
    }
    EXPECT_EQ(EncodeWith(everyValue, kUrlStrict), rfcTable);
    EXPECT_EQ(DecodeWithRoom(rfcTable, kUrlStrict).bytes, everyValue);
}

Base64DecodeMode ModeOfRow(ttd_base64_mode mode) {
    switch (mode) {
        case TTD_BASE64_FORGIVING:
            return Base64DecodeMode::kForgiving;
        case TTD_BASE64_LINE_BREAKS:
            return Base64DecodeMode::kLineBreaks;
        case TTD_BASE64_IGNORE_GARBAGE:
            return Base64DecodeMode::kIgnoreGarbage;
        case TTD_BASE64_STRICT:
            break;
    }
    return Base64DecodeMode::kStrict;
}

// The options of a row of the shared table, as the C++ API has them.
Base64Options OptionsOfRow(const ttd_base64_options& options) {
    return OptionsOf(
        options.variant == TTD_BASE64_URL ? Base64Variant::kUrl : Base64Variant::kStandard,
        options.padding != 0, ModeOfRow(options.mode));
}

TEST(Base64CheckedTest, DecoderGivesTheWorkedStatusPositionAndBytes) {
    for (const decoder_case& c : kDecoderCases) {
        const std::string text(c.text, c.text_length);
        const std::string written(c.written, c.written_length);
        const Base64Options options = OptionsOfRow(*c.options);
        const auto status = static_cast<Base64Status>(c.status);
        SCOPED_TRACE("\"" + text + "\", " + Describe(options));
        const Decoded decoded = DecodeWithRoom(text, options);
        EXPECT_EQ(decoded.status, status);
        EXPECT_EQ(decoded.position, c.position);
        EXPECT_EQ(decoded.bytes, written);
        if (status == Base64Status::kOk) {
            EXPECT_EQ(ttd::Base64DecodeToString(text, options), written);
        } else {
            try {
                static_cast<void>(ttd::Base64DecodeToString(text, options));
                ADD_FAILURE() << "no exception";
            } catch (const ttd::Base64DecodeError& error) {
                EXPECT_EQ(error.status(), status);
                EXPECT_EQ(error.position(), c.position);
            }
        }
    }
}

// A fixed text for every status, and one for a value that is none.
TEST(Base64CheckedTest, EveryStatusHasItsOwnText) {
    const struct {
        Base64Status status;
        const char* text;
    } kTexts[] = {
        {Base64Status::kOk, "no error"},
        {Base64Status::kInvalidCharacter, "a character outside the alphabet"},
        {Base64Status::kInvalidPadding, "\"=\" where none can stand"},
        {Base64Status::kInvalidLength, "the text ends inside a group"},
        {Base64Status::kNonZeroPadBits, "non-zero bits after the last byte"},
        {Base64Status::kOutputTooSmall, "no room for the next group"},
        {Base64Status::kCharacterAfterPadding, "a character after the padding"},
        {Base64Status::kNullPointer, "a null pointer with a non-zero length"},
        {static_cast<Base64Status>(200), "an unknown status"},
    };
    for (const auto& row : kTexts) {
        EXPECT_STREQ(ttd::Base64StatusText(row.status), row.text) << static_cast<int>(row.status);
    }
}

struct DescribedCase {
    std::string text;
    Base64Options options;
    std::size_t capacity;  // of the destination
    std::string line;      // by hand from the statuses and the bytes at their offsets
};

const std::string kStopped = "Base64 decoding stopped at offset ";

const DescribedCase kDescribedCases[] = {
    {"QUJD", kStrict, 3, "no error"},
    {"A@AA", kStrict, 3, kStopped + "1: a character outside the alphabet, '@' (0x40)"},
    {"QUJD\x80QUJ", kStrict, 6, kStopped + "4: a character outside the alphabet, 0x80"},
    {"QUJD\x0BQUJD", kForgiving, 6, kStopped + "4: a character outside the alphabet, 0x0B"},
    // The other alphabet's characters, each way.
    {"QUJD-_", kStrict, 6,
     kStopped + "4: a character outside the alphabet, '-' (0x2D); '-' is in the URL-safe "
                "alphabet (Base64Variant::kUrl)"},
    {"PDw/Pz8+", kUrlStrict, 6,
     kStopped + "3: a character outside the alphabet, '/' (0x2F); '/' is in the standard "
                "alphabet (Base64Variant::kStandard)"},
    {"PDw_Pz8+", kUrlForgiving, 6,
     kStopped + "7: a character outside the alphabet, '+' (0x2B); '+' is in the standard "
                "alphabet (Base64Variant::kStandard)"},
    // Whitespace, which only the forgiving mode skips.
    {"QUJD\nQUJD", kStrict, 6,
     kStopped + "4: a character outside the alphabet, 0x0A; whitespace is skipped only in "
                "forgiving mode (Base64DecodeMode::kForgiving)"},
    {"QUJD QUJD", kUrlStrictUnpadded, 6,
     kStopped + "4: a character outside the alphabet, ' ' (0x20); whitespace is skipped only "
                "in forgiving mode (Base64DecodeMode::kForgiving)"},
    // Padding: "=" misplaced, and a letter after it.
    {"QUJDQQ===", kStrict, 6, kStopped + "8: \"=\" where none can stand, '=' (0x3D)"},
    {"AA=C", kStrict, 3, kStopped + "3: a character after the padding, 'C' (0x43)"},
    // R is 010001: its last four bits are left over, before "=" or the end.
    {"QR==", kStrict, 3,
     kStopped + "2: non-zero bits after the last byte, in 'R' (0x52) at offset 1"},
    {"QUJDQR", kStrictUnpadded, 6,
     kStopped + "6: non-zero bits after the last byte, in 'R' (0x52) at offset 5"},
    // A text that ends early, which padding alone would complete, or not:
    // "QR" would need other bits, "AA=" has begun its padding.
    {"QUI", kStrict, 3,
     kStopped + "3: the text ends inside a group; only its padding is missing: decode it "
                "with Base64Options::padding = false"},
    {"QUJDQQ", kUrlStrict, 6,
     kStopped + "6: the text ends inside a group; only its padding is missing: decode it "
                "with Base64Options::padding = false"},
    {"QR", kStrict, 3, kStopped + "2: the text ends inside a group"},
    {"AA=", kStrict, 3, kStopped + "3: the text ends inside a group"},
    {"QUJDQ", kStrictUnpadded, 6, kStopped + "5: the text ends inside a group"},
    {"AB=", kForgiving, 3, kStopped + "3: the text ends inside a group"},
    // With line breaks no hint: padding plays no part, and CR is no line break.
    {"QUJDQQ", kLineBreaks, 6, kStopped + "6: the text ends inside a group"},
    {"QU\r\nJD", kLineBreaks, 3, kStopped + "2: a character outside the alphabet, 0x0D"},
    {"QUJDQUJD", kStrict, 4, kStopped + "4: no room for the next group"},
};

TEST(Base64CheckedTest, DescriptionNamesTheStatusTheOffsetTheByteAndAHint) {
    for (const DescribedCase& c : kDescribedCases) {
        SCOPED_TRACE("\"" + c.text + "\", " + Describe(c.options));
        const Decoded decoded = DecodeInto(c.capacity, c.text, c.options);
        const ttd::Base64DecodeResult result{decoded.status, decoded.position,
                                             decoded.bytes.size()};
        std::vector<char> line(c.line.size() + 1 + kGuardLength, kJunk);
        EXPECT_EQ(ttd::Base64DescribeError(line.data(), c.line.size() + 1, result, c.text.data(),
                                           c.text.size(), c.options),
                  c.line.size());
        EXPECT_EQ(std::string(line.data()), c.line);
        EXPECT_EQ(line[c.line.size() + 1], kJunk) << "wrote past the capacity";
        if (c.capacity >= ttd::Base64DecodedLengthMax(c.text.size())) {
            try {
                static_cast<void>(ttd::Base64DecodeToString(c.text, c.options));
                EXPECT_EQ(result.status, Base64Status::kOk) << "no exception";
            } catch (const ttd::Base64DecodeError& error) {
                EXPECT_EQ(error.what(), c.line);
            }
        }
    }
}

// As snprintf: the whole line's length whatever the room, as much of it as
// fits with a NUL, and nothing at all into no room; a text that is not there
// is not read.
TEST(Base64CheckedTest, DescriptionIsCutToItsRoomAndReadsOnlyTheText) {
    const std::string text = "A@AA";
    const ttd::Base64DecodeResult result{Base64Status::kInvalidCharacter, 1, 0};
    const std::string line = kStopped + "1: a character outside the alphabet, '@' (0x40)";
    EXPECT_EQ(ttd::Base64DescribeError(nullptr, 0, result, text.data(), text.size()), line.size());
    char cut[12];
    std::fill(std::begin(cut), std::end(cut), kJunk);
    EXPECT_EQ(ttd::Base64DescribeError(cut, 10, result, text.data(), text.size()), line.size());
    EXPECT_EQ(std::string(cut), line.substr(0, 9));
    EXPECT_EQ(cut[10], kJunk);
    const std::string withoutByte = kStopped + "1: a character outside the alphabet";
    char whole[80];
    EXPECT_EQ(ttd::Base64DescribeError(whole, sizeof whole, result, nullptr, 4),
              withoutByte.size());
    EXPECT_EQ(std::string(whole), withoutByte);
    const std::unique_ptr<char[]> exact = ExactCopy(text);
    const ttd::Base64DecodeResult pastTheEnd{Base64Status::kInvalidCharacter, 4, 0};
    EXPECT_EQ(ttd::Base64DescribeError(whole, sizeof whole, pastTheEnd, exact.get(), text.size()),
              (kStopped + "4: a character outside the alphabet").size());
}

// The texts a new user meets, with what each means.
TEST(Base64CheckedTest, TokensPemAndUrlTextDecodeToWhatTheyMean) {
    EXPECT_EQ(DecodeWithRoom("aGVsbG8", kStrictUnpadded).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("aGVsbG8", kForgiving).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("aGk", kForgiving).bytes, "hi");
    EXPECT_EQ(DecodeWithRoom("aGVs\nbG8=", kForgiving).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("PDw_Pz8-", kUrlStrict).bytes, "<<\?\?\?>");
    const Decoded twoTexts = DecodeWithRoom("aGk=aGk=", kStrict);
    EXPECT_EQ(twoTexts.status, Base64Status::kCharacterAfterPadding);
    EXPECT_EQ(twoTexts.position, 4u);
}

// A destination one byte short of a valid text's bytes stops at the last
// group, with the groups before it written; decoding again from there into
// room for the rest completes the text.
TEST(Base64CheckedTest, OneByteShortStopsAtTheLastGroupAndGoesOnFromThere) {
    std::mt19937 random(4648);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string bytes(length, '\0');
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
        for (const Base64Options& options : {kStrict, kStrictUnpadded, kUrlForgiving}) {
            const std::string text = EncodeWith(bytes, options);
            SCOPED_TRACE(std::to_string(length) + " bytes, " + Describe(options));
            const std::size_t lastGroup = (text.size() - 1) / 4 * 4;  // where it starts
            const std::size_t lastBytes = length - lastGroup / 4 * 3;
            const Decoded first = DecodeInto(length - 1, text, options);
            EXPECT_EQ(first.status, Base64Status::kOutputTooSmall);
            EXPECT_EQ(first.position, lastGroup);
            EXPECT_EQ(first.bytes, bytes.substr(0, length - lastBytes));
            const Decoded rest = DecodeInto(lastBytes, text.substr(first.position), options);
            EXPECT_EQ(rest.status, Base64Status::kOk);
            EXPECT_EQ(first.bytes + rest.bytes, bytes);
        }
    }
}

// A destination of 3 bytes or more always takes a group: decoding a text
// piece by piece, each time from where the last call stopped, ends, and gives
// the bytes, status and position of one call.
TEST(Base64CheckedTest, DecodingIntoPiecesOfThreeBytesOrMoreGivesOneCallsResult) {
    const struct {
        std::string text;
        Base64Options options;
    } kTexts[] = {
        {"Zm9vYmFyIGJheiBxdXV4IGNvcmdlIGdyYXVsdA==", kStrict},
        {"Zm9vYmFyIGJheiBxdXV4IGNvcmdlIGdyYXVsdA", kStrictUnpadded},
        {" Zm9v\nYmFy IGJh\r\neiBx dXV4IGNv\ncmdl\tIGdy YXVs dA = = ", kForgiving},
        {"Zm9vYmFyIGJheiBxdXV4IGNvcmdlIGdy@XVsdA==", kStrict},
        {"Zm9vYmFyIGJheiBxdXV4IGNvcmdlIGdyYXVsdA=", kStrict},
        {"Zm9vYmFyIGJheiBxdXV4IGNvcmdlIGdyYXVsdA==QQ", kForgiving},
        {"PDw_Pz8-PDw_Pz8-PDw_Pz8-PDw_Pz8", kUrlStrictUnpadded},
    };
    for (const auto& t : kTexts) {
        const Decoded whole = DecodeWithRoom(t.text, t.options);
        for (std::size_t capacity = 3; capacity <= 40; ++capacity) {
            SCOPED_TRACE("\"" + t.text + "\", " + Describe(t.options) + ", pieces of " +
                         std::to_string(capacity));
            std::string bytes;
            std::size_t start = 0;
            Decoded piece = DecodeInto(capacity, t.text, t.options);
            for (; piece.status == Base64Status::kOutputTooSmall;
                 piece = DecodeInto(capacity, t.text.substr(start), t.options)) {
                ASSERT_FALSE(piece.bytes.empty()) << "no progress at " << start;
                bytes += piece.bytes;
                start += piece.position;
            }
            EXPECT_EQ(bytes + piece.bytes, whole.bytes);
            EXPECT_EQ(piece.status, whole.status);
            EXPECT_EQ(start + piece.position, whole.position);
        }
    }
}

// Every length of random bytes, in every form: the standard padded text is
// OpenSSL's, the others its forms; each decodes back in both modes.
TEST(Base64CheckedTest, EveryLengthRoundTripsInEveryForm) {
    std::mt19937 random(4648);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string bytes(length, '\0');
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
        const std::string openSslText = oracle::Base64Encode(bytes);
        for (const Base64Options& options : kEncodingOptions) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + Describe(options));
            const std::string text = EncodeWith(bytes, options);
            ASSERT_EQ(text, InForm(openSslText, options));
            EXPECT_EQ(DecodeWithRoom(text, options).bytes, bytes);
            Base64Options forgiving = options;
            forgiving.mode = Base64DecodeMode::kForgiving;
            EXPECT_EQ(DecodeWithRoom(text, forgiving).bytes, bytes);
        }
    }
}

// Whitespace of each kind at each place of short texts: skipped in forgiving
// mode, an invalid character in strict mode, after the whole groups before it.
TEST(Base64CheckedTest, WhitespaceAtEveryPlaceIsSkippedOnlyWhenForgiving) {
    for (const Vector& vector : kVectors) {
        for (char space : {'\t', '\n', '\f', '\r', ' '}) {
            for (std::size_t place = 0; place <= vector.text.size(); ++place) {
                std::string text = vector.text;
                text.insert(place, 1, space);
                SCOPED_TRACE("\"" + text + "\"");
                const Decoded forgiving = DecodeWithRoom(text, kForgiving);
                EXPECT_EQ(forgiving.status, Base64Status::kOk);
                EXPECT_EQ(forgiving.bytes, vector.bytes);
                const Decoded strict = DecodeWithRoom(text, kStrict);
                EXPECT_EQ(strict.status, Base64Status::kInvalidCharacter);
                EXPECT_EQ(strict.position, place);
                EXPECT_EQ(strict.bytes, vector.bytes.substr(0, place / 4 * 3));
            }
        }
    }
}

TEST(Base64CheckedTest, LengthsAreExactAndNeverWrap) {
    // By hand: 4 * ceil(n / 3) with padding, ceil(4n / 3) without.
    const std::size_t padded[] = {0, 4, 4, 4, 8, 8, 8, 12};
    const std::size_t unpadded[] = {0, 2, 3, 4, 6, 7, 8, 10};
    // 3 * floor(n / 4) + floor(3 * (n % 4) / 4).
    const std::size_t decodedMax[] = {0, 0, 1, 2, 3, 3, 4, 5};
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(ttd::Base64EncodedLength(n), padded[n]) << n;
        EXPECT_EQ(ttd::Base64EncodedLength(n, kStrictUnpadded), unpadded[n]) << n;
        EXPECT_EQ(ttd::Base64DecodedLengthMax(n), decodedMax[n]) << n;
    }
    // With k = (SIZE_MAX + 1) / 4, 3k - 3 bytes take 4k - 4 characters padded;
    // 3k - 2 would take 4k, past SIZE_MAX. Unpadded, 3k - 2 bytes take 4k - 2,
    // and 3k - 1 would take 4k - 1, which is SIZE_MAX itself.
    const std::size_t k = kSizeMax / 4 + 1;
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 3), kSizeMax - 3);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 2), kSizeMax);
    EXPECT_EQ(ttd::Base64EncodedLength(kSizeMax), kSizeMax);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 2, kStrictUnpadded), kSizeMax - 1);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 1, kStrictUnpadded), kSizeMax);
    EXPECT_EQ(ttd::Base64DecodedLengthMax(kSizeMax), kSizeMax / 4 * 3 + 2);

    // A source whose text would not fit is neither read nor written.
    char dest[4] = {kJunk, kJunk, kJunk, kJunk};
    const char source[1] = {'x'};
    EXPECT_EQ(ttd::Base64EncodeTo(dest, source, 3 * k - 2), kSizeMax);
    EXPECT_EQ(std::string(dest, 4), std::string(4, kJunk));
}

TEST(Base64CheckedTest, NullBuffersOfNoLengthAreFine) {
    EXPECT_EQ(ttd::Base64EncodeTo(nullptr, nullptr, 0), 0u);
    const ttd::Base64DecodeResult empty = ttd::Base64DecodeTo(nullptr, 0, nullptr, 0);
    EXPECT_EQ(empty.status, Base64Status::kOk);
    EXPECT_EQ(empty.written, 0u);
    const ttd::Base64DecodeResult noRoom = ttd::Base64DecodeTo(nullptr, 0, "QUJD", 4);
    EXPECT_EQ(noRoom.status, Base64Status::kOutputTooSmall);
    EXPECT_EQ(noRoom.position, 0u);
    EXPECT_EQ(noRoom.written, 0u);
}

// Byte buffers of the usual types reach the functions without a cast.
TEST(Base64CheckedTest, ByteBuffersOfEveryUsualTypeNeedNoCast) {
    const std::vector<std::uint8_t> bytes = {'f', 'o', 'o'};
    const std::byte stdBytes[3] = {std::byte{'f'}, std::byte{'o'}, std::byte{'o'}};
    const char chars[3] = {'f', 'o', 'o'};
    char text[4];
    EXPECT_EQ(std::string(text, ttd::Base64EncodeTo(text, bytes.data(), bytes.size())), "Zm9v");
    EXPECT_EQ(std::string(text, ttd::Base64EncodeTo(text, stdBytes, sizeof stdBytes)), "Zm9v");
    EXPECT_EQ(std::string(text, ttd::Base64EncodeTo(text, chars, sizeof chars)), "Zm9v");

    std::vector<std::uint8_t> decoded(3);
    std::byte decodedStd[3];
    char decodedChars[3];
    EXPECT_EQ(ttd::Base64DecodeTo(decoded.data(), decoded.size(), "Zm9v", 4).written, 3u);
    EXPECT_EQ(ttd::Base64DecodeTo(decodedStd, sizeof decodedStd, "Zm9v", 4).written, 3u);
    EXPECT_EQ(ttd::Base64DecodeTo(decodedChars, sizeof decodedChars, "Zm9v", 4).written, 3u);
    EXPECT_EQ(decoded, bytes);
    EXPECT_EQ(decodedStd[2], std::byte{'o'});
    EXPECT_EQ(std::string(decodedChars, 3), "foo");
}

}  // namespace
