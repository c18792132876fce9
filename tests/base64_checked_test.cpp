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

constexpr char kJunk = '\x5A';
constexpr std::size_t kGuardLength = 16;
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

// The text Base64EncodeTo writes, checked to be exactly Base64EncodedLength
// characters with nothing after them.
std::string EncodeWith(const std::string& bytes, const Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    const std::size_t length = ttd::Base64EncodedLength(bytes.size(), options);
    std::vector<char> block(length + kGuardLength, kJunk);
    EXPECT_EQ(ttd::Base64EncodeTo(block.data(), src.get(), bytes.size(), options), length);
    EXPECT_TRUE(std::all_of(block.begin() + static_cast<long>(length), block.end(), [](char c) {
        return c == kJunk;
    })) << "wrote past the text";
    return std::string(block.data(), length);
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
            EXPECT_EQ(ttd::Base64DecodeToStringChecked(text, options), vector.bytes);
            EXPECT_EQ(ttd::Base64DecodeToStringChecked(EncodeWith(vector.bytes, options), options),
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

struct Case {
    std::string text;
    Base64Options options;
    Base64Status status;
    std::size_t position;
    std::string written;
};

// Worked by hand from the rules; "written" is what the whole groups before the
// one that stops decoding hold.
const Case kCases[] = {
    // Strict, padded.
    {"QUJD", kStrict, Base64Status::kOk, 4, "ABC"},
    {"QR==", kStrict, Base64Status::kNonZeroPadBits, 2, ""},  // R is 010001: 0001 left over
    {"QQ==", kStrict, Base64Status::kOk, 4, "A"},
    {"QUI=", kStrict, Base64Status::kOk, 4, "AB"},
    {"QUJ=", kStrict, Base64Status::kNonZeroPadBits, 3, ""},  // J is 001001: 01 left over
    {"AA=C", kStrict, Base64Status::kInvalidPadding, 3, ""},
    {"AA=@", kStrict, Base64Status::kInvalidCharacter, 3, ""},
    {"AA=", kStrict, Base64Status::kInvalidLength, 3, ""},
    {"A@AA", kStrict, Base64Status::kInvalidCharacter, 1, ""},
    {"A===", kStrict, Base64Status::kInvalidPadding, 1, ""},
    {"====", kStrict, Base64Status::kInvalidPadding, 0, ""},
    {"QUJDQQ", kStrict, Base64Status::kInvalidLength, 6, "ABC"},
    {"QUJDQQ==A", kStrict, Base64Status::kInvalidPadding, 8, "ABCA"},
    {"QUJDQQ===", kStrict, Base64Status::kInvalidPadding, 8, "ABCA"},
    {"QUJD\nQUJD", kStrict, Base64Status::kInvalidCharacter, 4, "ABC"},
    {"QUJD-_", kStrict, Base64Status::kInvalidCharacter, 4, "ABC"},
    {"QUJD\x80QUJ", kStrict, Base64Status::kInvalidCharacter, 4, "ABC"},
    {"QUJDQQ=\xFF", kStrict, Base64Status::kInvalidCharacter, 7, "ABC"},
    {"", kStrict, Base64Status::kOk, 0, ""},
    // Strict, unpadded.
    {"QR", kStrictUnpadded, Base64Status::kNonZeroPadBits, 2, ""},
    {"QQ", kStrictUnpadded, Base64Status::kOk, 2, "A"},
    {"QUI", kStrictUnpadded, Base64Status::kOk, 3, "AB"},
    {"QUJDQ", kStrictUnpadded, Base64Status::kInvalidLength, 5, "ABC"},
    {"QQ==", kStrictUnpadded, Base64Status::kInvalidPadding, 2, ""},
    {"QUJDQUJ", kStrictUnpadded, Base64Status::kNonZeroPadBits, 7, "ABC"},
    // Forgiving.
    {"A", kForgiving, Base64Status::kInvalidLength, 1, ""},
    {"AB", kForgiving, Base64Status::kOk, 2, "\0"s},
    {"AB=", kForgiving, Base64Status::kInvalidLength, 3, ""},
    {"AB= =", kForgiving, Base64Status::kOk, 5, "\0"s},
    {"AAAA=", kForgiving, Base64Status::kInvalidPadding, 4, "\0\0\0"s},
    {"A===", kForgiving, Base64Status::kInvalidPadding, 1, ""},
    {"QR==", kForgiving, Base64Status::kOk, 4, "A"},  // unused bits are ignored
    {" Q\tQ\n=\r=\f ", kForgiving, Base64Status::kOk, 10, "A"},
    {" \n\t ", kForgiving, Base64Status::kOk, 4, ""},
    {"QUJD\x0BQUJD", kForgiving, Base64Status::kInvalidCharacter, 4, "ABC"},  // VT is no space
    {"QUJDQQ==Q", kForgiving, Base64Status::kInvalidPadding, 8, "ABCA"},
    {"QUJDQQ== @", kForgiving, Base64Status::kInvalidCharacter, 9, "ABCA"},
    {"QU JD Q", kForgiving, Base64Status::kInvalidLength, 7, "ABC"},
    {"PDw_Pz8-", kForgiving, Base64Status::kInvalidCharacter, 3, ""},
    // The URL alphabet.
    {"PDw_Pz8-", kUrlStrict, Base64Status::kOk, 8, "<<\?\?\?>"},
    {"PDw/Pz8+", kUrlStrict, Base64Status::kInvalidCharacter, 3, ""},
    {"PDw_Pz8+", kUrlForgiving, Base64Status::kInvalidCharacter, 7, "<<?"},
    {"-_8", kUrlStrictUnpadded, Base64Status::kOk, 3, "\xFB\xFF"},
    {"-_8=", kUrlStrictUnpadded, Base64Status::kInvalidPadding, 3, ""},
    // After the padding, a character of the variant's alphabet, of the values
    // 0, 61, 62 and 63, is padding out of place; one of the other variant's
    // is a character outside the alphabet.
    {"QQ==A", kStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==9", kStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==+", kStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==/", kStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==_", kStrict, Base64Status::kInvalidCharacter, 4, "A"},
    {"QQ==A", kUrlStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==9", kUrlStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==-", kUrlStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==_", kUrlStrict, Base64Status::kInvalidPadding, 4, "A"},
    {"QQ==/", kUrlStrict, Base64Status::kInvalidCharacter, 4, "A"},
    {"QQ== A", kForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== 9", kForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== +", kForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== /", kForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== -", kForgiving, Base64Status::kInvalidCharacter, 5, "A"},
    {"QQ== A", kUrlForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== 9", kUrlForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== -", kUrlForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== _", kUrlForgiving, Base64Status::kInvalidPadding, 5, "A"},
    {"QQ== +", kUrlForgiving, Base64Status::kInvalidCharacter, 5, "A"},
};

TEST(Base64CheckedTest, DecoderGivesTheWorkedStatusPositionAndBytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\", " + Describe(c.options));
        const Decoded decoded = DecodeWithRoom(c.text, c.options);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.position, c.position);
        EXPECT_EQ(decoded.bytes, c.written);
        if (c.status == Base64Status::kOk) {
            EXPECT_EQ(ttd::Base64DecodeToStringChecked(c.text, c.options), c.written);
        } else {
            try {
                static_cast<void>(ttd::Base64DecodeToStringChecked(c.text, c.options));
                ADD_FAILURE() << "no exception";
            } catch (const ttd::Base64DecodeError& error) {
                EXPECT_EQ(error.status(), c.status);
                EXPECT_EQ(error.position(), c.position);
                EXPECT_NE(std::string(error.what()).find(std::to_string(c.position)),
                          std::string::npos);
            }
        }
    }
}

// The texts a new user meets, with what each means.
TEST(Base64CheckedTest, TokensPemAndUrlTextDecodeToWhatTheyMean) {
    EXPECT_EQ(DecodeWithRoom("aGVsbG8", kStrictUnpadded).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("aGVsbG8", kForgiving).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("aGk", kForgiving).bytes, "hi");
    EXPECT_EQ(DecodeWithRoom("aGVs\nbG8=", kForgiving).bytes, "hello");
    EXPECT_EQ(DecodeWithRoom("PDw_Pz8-", kUrlStrict).bytes, "<<\?\?\?>");
    const Decoded twoTexts = DecodeWithRoom("aGk=aGk=", kStrict);
    EXPECT_EQ(twoTexts.status, Base64Status::kInvalidPadding);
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
