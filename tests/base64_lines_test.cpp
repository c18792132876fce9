// SPDX-License-Identifier: MIT
// Encoding in lines through every public form, the buffer, the string, the
// containers and the C function: a line end after every full line and after
// the last, shorter one, as coreutils' "base64 -w" writes, with LF or CR LF.
// Every destination is junk-filled, so each byte written past the text is
// seen; every source is an exact heap copy, so AddressSanitizer sees a read
// past it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base64_encode_checks.h"
#include "base64_options.h"
#include "oracle.h"
#include "text_transform_demo/base64.h"
#include "text_transform_demo/ttd_base64.h"

namespace {

namespace ttd = text_transform_demo;
using ttd::Base64DecodeMode;
using ttd::Base64LineEnd;
using ttd::Base64Options;
using ttd::Base64Variant;

constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

Base64Options InLinesOf(std::size_t lineLength, Base64LineEnd lineEnd, Base64Options options = {}) {
    options.lineLength = lineLength;
    options.lineEnd = lineEnd;
    return options;
}

ttd_base64_options COptionsOf(const Base64Options& options) {
    return {options.variant == Base64Variant::kUrl ? TTD_BASE64_URL : TTD_BASE64_STANDARD,
            options.padding ? 1 : 0, TTD_BASE64_STRICT,
            options.lineEnd == Base64LineEnd::kCrlf ? TTD_BASE64_CRLF : TTD_BASE64_LF,
            options.lineLength};
}

// The C function's text into a capacity of exactly its length; and that one
// character less is refused with nothing written.
std::string EncodeWithC(const std::string& bytes, const Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    const ttd_base64_options cOptions = COptionsOf(options);
    const std::size_t length = ttd_base64_encoded_length(bytes.size(), cOptions);
    std::vector<char> block(length + kGuardLength, kJunk);
    if (length > 0) {
        const ttd_base64_result refused =
            ttd_base64_encode(block.data(), length - 1, src.get(), bytes.size(), cOptions);
        EXPECT_EQ(refused.status, TTD_BASE64_OUTPUT_TOO_SMALL);
        EXPECT_EQ(refused.written, 0u);
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](char c) { return c == kJunk; }))
            << "wrote into a capacity too small";
    }
    const ttd_base64_result result =
        ttd_base64_encode(block.data(), length, src.get(), bytes.size(), cOptions);
    EXPECT_EQ(result.status, TTD_BASE64_OK);
    EXPECT_EQ(result.written, length);
    return std::string(block.data(), std::min(result.written, length));
}

// The text in every form, checked to be the same in each.
void ExpectEveryFormWrites(const std::string& bytes, const Base64Options& options,
                           const std::string& text) {
    EXPECT_EQ(ttd::Base64EncodedLength(bytes.size(), options), text.size());
    EXPECT_EQ(EncodeWith(bytes, options), text);
    EXPECT_EQ(ttd::Base64EncodeToString(bytes, options), text);
    std::vector<std::uint8_t> appended = {'>'};
    ttd::Base64EncodeAppend(appended, bytes, options);
    EXPECT_EQ(std::string(appended.begin(), appended.end()), ">" + text);
    EXPECT_EQ(EncodeWithC(bytes, options), text);
}

// The text of a test-side model: `text` cut into lines of `lineLength`
// characters, each followed by `lineEnd`, and the last one too where it is
// not empty.
std::string CutIntoLines(const std::string& text, std::size_t lineLength, Base64LineEnd lineEnd) {
    const std::string end = lineEnd == Base64LineEnd::kCrlf ? "\r\n" : "\n";
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += std::min(lineLength, text.size() - at)) {
        lines += text.substr(at, lineLength) + end;
    }
    return lines;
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

const char kProse[] =
    "PEM wraps its Base64 at 64 columns, MIME and coreutils at 76, each line ended.";

struct Row {
    std::string bytes;
    std::size_t lineLength;
    Base64LineEnd lineEnd;
    std::string text;
};

// The LF texts are what coreutils 9.1 writes for "printf BYTES | base64 -w
// LENGTH", those of 76 columns also Python's base64.encodebytes; the CR LF
// ones the same piped through "sed 's/$/\r/'". Lines that the text fills
// exactly, that end inside a group or its padding, and texts shorter than a
// line.
const Row kRows[] = {
    {"", 1, Base64LineEnd::kLf, ""},
    {"f", 1, Base64LineEnd::kLf, "Z\ng\n=\n=\n"},
    {"fo", 2, Base64LineEnd::kLf, "Zm\n8=\n"},
    {"foo", 2, Base64LineEnd::kLf, "Zm\n9v\n"},
    {"foob", 3, Base64LineEnd::kLf, "Zm9\nvYg\n==\n"},
    {"fooba", 3, Base64LineEnd::kLf, "Zm9\nvYm\nE=\n"},
    {"foobar", 4, Base64LineEnd::kLf, "Zm9v\nYmFy\n"},
    {"foobar", 5, Base64LineEnd::kLf, "Zm9vY\nmFy\n"},
    {"fooba", 5, Base64LineEnd::kCrlf, "Zm9vY\r\nmE=\r\n"},
    {"foobar", 4, Base64LineEnd::kCrlf, "Zm9v\r\nYmFy\r\n"},
    {"foo", 76, Base64LineEnd::kLf, "Zm9v\n"},
    {std::string(kProse, 48), 64, Base64LineEnd::kLf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29y\n"},
    {std::string(kProse, 49), 64, Base64LineEnd::kCrlf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29y\r\nZQ==\r\n"},
    {std::string(kProse, 56), 76, Base64LineEnd::kLf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29yZXV0aWxzIGE=\n"},
    {std::string(kProse, 57), 76, Base64LineEnd::kLf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29yZXV0aWxzIGF0\n"},
    {std::string(kProse, 58), 76, Base64LineEnd::kLf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29yZXV0aWxzIGF0\nIA==\n"},
    {std::string(kProse, 58), 76, Base64LineEnd::kCrlf,
     "UEVNIHdyYXBzIGl0cyBCYXNlNjQgYXQgNjQgY29sdW1ucywgTUlNRSBhbmQgY29yZXV0aWxzIGF0\r\nIA==\r\n"},
};

TEST(Base64LinesTest, RowsAreWhatCoreutilsWrites) {
    for (const Row& row : kRows) {
        SCOPED_TRACE("\"" + row.bytes + "\" in lines of " + std::to_string(row.lineLength));
        ExpectEveryFormWrites(row.bytes, InLinesOf(row.lineLength, row.lineEnd), row.text);
        // The model that the next test takes as its expectation agrees.
        EXPECT_EQ(CutIntoLines(oracle::Base64Encode(row.bytes), row.lineLength, row.lineEnd),
                  row.text);
    }
}

// A vector, not an array: clang-tidy's padding check weighs an array of the
// options by its padding.
const std::vector<Base64Options> kForms = {
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kStandard, false, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kUrl, false, Base64DecodeMode::kStrict)};

// Every prefix of a random source, and a few long ones, in lines of the
// short lengths, either side of 64 and 76, and longer than any text, in each
// alphabet with and without padding: OpenSSL's text in its form, cut into
// lines by the model.
TEST(Base64LinesTest, EveryLengthInEveryFormIsTheUnwrappedTextCutIntoLines) {
    std::mt19937 random(4648);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string source(4097, '\0');
    std::generate(source.begin(), source.end(), [&] { return static_cast<char>(byte(random)); });
    std::vector<std::size_t> lengths(200);
    for (std::size_t length = 0; length < lengths.size(); ++length) lengths[length] = length;
    lengths.insert(lengths.end(), {1000, 4096, 4097});
    const std::size_t lineLengths[] = {1, 2, 3, 4, 5, 63, 64, 65, 76, 77, kSizeMax};
    for (const std::size_t length : lengths) {
        const std::string bytes = source.substr(0, length);
        const std::string openSslText = oracle::Base64Encode(bytes);
        for (const Base64Options& form : kForms) {
            for (const std::size_t lineLength : lineLengths) {
                for (const Base64LineEnd lineEnd : {Base64LineEnd::kLf, Base64LineEnd::kCrlf}) {
                    SCOPED_TRACE(std::to_string(length) + " bytes, " + Describe(form) +
                                 ", lines of " + std::to_string(lineLength) +
                                 (lineEnd == Base64LineEnd::kCrlf ? " CRLF" : " LF"));
                    const Base64Options options = InLinesOf(lineLength, lineEnd, form);
                    const std::string text = EncodeWith(bytes, options);
                    ASSERT_EQ(text, CutIntoLines(InForm(openSslText, form), lineLength, lineEnd));
                    EXPECT_EQ(ttd::Base64EncodeToString(bytes, options), text);
                }
            }
        }
    }
}

TEST(Base64LinesTest, LengthsCountTheLineEndsAndNeverWrap) {
    const Base64Options unpadded =
        OptionsOf(Base64Variant::kStandard, false, Base64DecodeMode::kStrict);
    // By hand: T = 4 * ceil(n / 3) characters, or ceil(4n / 3) unpadded, and
    // one line end for each of the ceil(T / lineLength) lines.
    const struct {
        std::size_t srcLen;
        Base64Options options;
        std::size_t length;
    } kLengths[] = {
        {0, InLinesOf(1, Base64LineEnd::kCrlf), 0},
        {1, InLinesOf(1, Base64LineEnd::kLf), 8},
        {1, InLinesOf(1, Base64LineEnd::kLf, unpadded), 4},
        {2, InLinesOf(2, Base64LineEnd::kCrlf, unpadded), 3 + 2 * 2},
        {57, InLinesOf(76, Base64LineEnd::kLf), 77},
        {58, InLinesOf(76, Base64LineEnd::kLf), 76 + 1 + 4 + 1},
        {std::size_t{57} * 100, InLinesOf(76, Base64LineEnd::kCrlf), std::size_t{78} * 100},
        {48 * 10 + 1, InLinesOf(64, Base64LineEnd::kLf, unpadded), 65 * 10 + 2 + 1},
        {3, InLinesOf(kSizeMax, Base64LineEnd::kCrlf), 6},
    };
    for (const auto& row : kLengths) {
        EXPECT_EQ(ttd::Base64EncodedLength(row.srcLen, row.options), row.length) << row.srcLen;
    }

    // With k = (SIZE_MAX + 1) / 4, 3k - 3 bytes take T = 4k - 4 = SIZE_MAX - 3
    // characters: in one line that is SIZE_MAX - 2 with LF and SIZE_MAX - 1
    // with CR LF. Unpadded, 3k - 2 bytes take 4k - 2 = SIZE_MAX - 1, and one
    // LF more is SIZE_MAX itself. In lines of one with LF, each character
    // takes two: with j = (SIZE_MAX + 1) / 8, 3j - 3 bytes take 8j - 8 =
    // SIZE_MAX - 7, and 3j - 2 would take 8j, past SIZE_MAX.
    const std::size_t k = kSizeMax / 4 + 1;
    const std::size_t j = kSizeMax / 8 + 1;
    const Base64Options oneLineLf = InLinesOf(kSizeMax, Base64LineEnd::kLf);
    const Base64Options oneLineCrlf = InLinesOf(kSizeMax, Base64LineEnd::kCrlf);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 3, oneLineLf), kSizeMax - 2);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * k - 3, oneLineCrlf), kSizeMax - 1);
    EXPECT_EQ(
        ttd::Base64EncodedLength(3 * k - 2, InLinesOf(kSizeMax, Base64LineEnd::kLf, unpadded)),
        kSizeMax);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * j - 3, InLinesOf(1, Base64LineEnd::kLf)), kSizeMax - 7);
    EXPECT_EQ(ttd::Base64EncodedLength(3 * j - 2, InLinesOf(1, Base64LineEnd::kLf)), kSizeMax);
    EXPECT_EQ(ttd::Base64EncodedLength(kSizeMax, InLinesOf(76, Base64LineEnd::kCrlf)), kSizeMax);

    // A source whose text would not fit is neither read nor written, by the
    // buffer form and by the C function.
    char dest[4] = {kJunk, kJunk, kJunk, kJunk};
    const char source[1] = {'x'};
    const Base64Options lines = InLinesOf(1, Base64LineEnd::kLf);
    EXPECT_EQ(ttd::Base64EncodeTo(dest, source, 3 * j - 2, lines), kSizeMax);
    EXPECT_EQ(ttd_base64_encode(dest, sizeof dest, source, 3 * j - 2, COptionsOf(lines)).status,
              TTD_BASE64_OUTPUT_TOO_SMALL);
    EXPECT_EQ(std::string(dest, 4), std::string(4, kJunk));
}

// A C caller's line end that is none of the enumerators is LF.
TEST(Base64LinesTest, UnknownCLineEndIsLf) {
    ttd_base64_options odd = ttd_base64_standard;
    odd.line_length = 2;
    odd.line_end = static_cast<ttd_base64_line_end>(3);
    char text[8];
    const ttd_base64_result encoded = ttd_base64_encode(text, sizeof text, "foo", 3, odd);
    EXPECT_EQ(std::string(text, encoded.written), "Zm\n9v\n");
}

}  // namespace
