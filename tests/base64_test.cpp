// SPDX-License-Identifier: MIT
#include "text_transform_demo/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "guarded_memory.h"
#include "oracle.h"

namespace {

namespace ttd = text_transform_demo;
using namespace std::string_literals;

// Pre-fills every destination, so each byte a call writes or leaves is seen.
constexpr char kJunk = '\x5A';
constexpr std::size_t kGuardLength = 16;

// The standard alphabet as RFC 4648 section 4 lists it.
const std::string kRfcAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A heap block of exactly `bytes.size()` bytes, so that AddressSanitizer catches
// any read past the source (or any read at all of an empty one).
std::unique_ptr<char[]> ExactCopy(const std::string& bytes) {
    std::unique_ptr<char[]> block(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

bool AllJunk(std::vector<char>::const_iterator begin, std::vector<char>::const_iterator end) {
    return std::all_of(begin, end, [](char c) { return c == kJunk; });
}

// Calls `transform` on a junk-filled destination of `room` bytes between two
// guards, checks that it returned the destination and left both guards alone,
// and returns the `room` bytes.
template <typename Transform>
std::string WrittenBytes(std::size_t room, Transform transform) {
    std::vector<char> block(kGuardLength + room + kGuardLength, kJunk);
    const auto dest = block.begin() + static_cast<long>(kGuardLength);
    const auto end = dest + static_cast<long>(room);
    EXPECT_EQ(transform(&*dest), &*dest);
    EXPECT_TRUE(AllJunk(block.begin(), dest)) << "wrote before the destination";
    EXPECT_TRUE(AllJunk(end, block.end())) << "wrote past the " << room << " bytes of room";
    return std::string(dest, end);
}

// The Base64 text of `bytes` with its NUL, as written into exactly 4 ceil(n/3) + 1 bytes.
std::string Encoded(const std::string& bytes, int srcLen) {
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    const std::size_t room = 4 * ((std::max(srcLen, 0) + 2u) / 3) + 1;
    return WrittenBytes(room, [&](char* dest) {
        return Base64Encode(dest, reinterpret_cast<const unsigned char*>(src.get()), srcLen);
    });
}

std::string Encoded(const std::string& bytes) {
    return Encoded(bytes, static_cast<int>(bytes.size()));
}

// All 3G + 1 bytes the decoder writes for the first `srcLen` characters of `text`.
std::string Decoded(const std::string& text, int srcLen) {
    const std::unique_ptr<char[]> src = ExactCopy(text);
    const std::size_t room = 3 * static_cast<std::size_t>(std::max(srcLen, 0) / 4) + 1;
    return WrittenBytes(room, [&](char* dest) { return Base64Decode(dest, src.get(), srcLen); });
}

std::string Decoded(const std::string& text) {
    return Decoded(text, static_cast<int>(text.size()));
}

struct CodecVector {
    std::string bytes;
    std::string text;
};

const CodecVector kCodecVectors[] = {
    // RFC 4648, section 10.
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    // By hand: all bits set give the last character, all clear the first.
    {"\xFF\xFF\xFF", "////"},
    {"\0\0\0"s, "AAAA"},
    {"f\0o"s, "ZgBv"},
    // Computed with coreutils base64.
    {"This is a test for Base64 cypher", "VGhpcyBpcyBhIHRlc3QgZm9yIEJhc2U2NCBjeXBoZXI="},
};

TEST(Base64Test, VectorsEncodeDecodeAndRoundTrip) {
    for (const CodecVector& vector : kCodecVectors) {
        SCOPED_TRACE(vector.text);
        EXPECT_EQ(Encoded(vector.bytes), vector.text + '\0');
        // The decoder pads its output with zeros up to 3G + 1 bytes.
        const std::size_t room = vector.text.size() / 4 * 3 + 1;
        const std::string padded = vector.bytes + std::string(room - vector.bytes.size(), '\0');
        EXPECT_EQ(Decoded(vector.text), padded);
        EXPECT_EQ(Decoded(Encoded(vector.bytes).substr(0, vector.text.size())), padded);

        EXPECT_EQ(ttd::Base64EncodeToString(vector.bytes), vector.text);
        EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(vector.text), vector.bytes);
        EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(ttd::Base64EncodeToString(vector.bytes)),
                  vector.bytes);
    }
}

std::string Repeated(const std::string& piece, int times) {
    std::string repeated;
    for (int n = 0; n < times; ++n) repeated += piece;
    return repeated;
}

struct DecoderCase {
    std::string text;
    int srcLen;
    std::string written;  // every byte from dest[0] to dest[3G]
    std::size_t length;   // how many of them are decoded bytes
};

// Worked by hand from the group formulas; characters outside the alphabet have
// the value 64.
const DecoderCase kDecoderCases[] = {
    {"QUJD", 4, "ABC\0"s, 3},
    {"QUI=", 4, "AB\0\0"s, 2},
    {"QQ==", 4, "A\0\0\0"s, 1},
    {"QQ=A", 4, "A\0\0\0"s, 1},  // the third character decides
    {"====", 4, "\x04\0\0\0"s, 1},
    {"QQ==QUJD", 8, "\x41\x10\x40\x41\x42\x43\0"s, 6},  // "=" before the last group is no pad
    {"*+,-", 4, "\x03\xF0\x40\0"s, 3},
    {"AAAA", 4, "\0\0\0\0"s, 3},  // decoded NULs, the last ones included
    {"AA==", 4, "\0\0\0\0"s, 1},
    {"\x80\xFF\xC3\xA9", 4, "\x04\x10\x40\0"s, 3},
    // Long enough for a vector block: a group, and then 16 groups, of the
    // lowest byte from 0x80 up, before groups of "A".
    {"\x80\x80\x80\x80"s + std::string(64, 'A'), 68, "\x04\x10\x40"s + std::string(49, '\0'), 51},
    {std::string(64, '\x80') + "AAAA", 68, Repeated("\x04\x10\x40", 16) + std::string(4, '\0'), 51},
    // A trailing partial group is ignored; nothing of it is written.
    {"QUJDQ", 5, "ABC\0"s, 3},
    {"QUJDQUI", 7, "ABC\0"s, 3},
    {"QUJ", 3, "\0"s, 0},
    {"QUJD", 2, "\0"s, 0},
    // Zero or less: an empty text; the empty source proves nothing is read.
    {"", 0, "\0"s, 0},
    {"", -4, "\0"s, 0},
    {"", INT_MIN, "\0"s, 0},
};

TEST(Base64Test, DecoderWritesExactlyTheWorkedBytes) {
    for (const DecoderCase& c : kDecoderCases) {
        SCOPED_TRACE("\"" + c.text + "\", length " + std::to_string(c.srcLen));
        EXPECT_EQ(Decoded(c.text, c.srcLen), c.written);
        if (c.srcLen >= 0) {
            const std::string_view text(c.text.data(), static_cast<std::size_t>(c.srcLen));
            EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(text), c.written.substr(0, c.length));
        }
    }
}

// How many bytes of Base64Decode's output are decoded bytes, by the pad rule:
// three a whole group, less two where the last group's third character is
// "=" and less one where only its fourth is.
std::size_t DecodedLength(const std::string& text) {
    const std::size_t groups = text.size() / 4;
    if (groups == 0) return 0;
    const char third = text[4 * groups - 2];
    const char fourth = text[4 * groups - 1];
    return 3 * groups - (third == '=' ? 2 : (fourth == '=' ? 1 : 0));
}

// The string forms against the C functions: every length of random bytes and
// its text cut short of a whole group, then garbage and texts thick with "=".
TEST(Base64Test, StringFormsAgreeWithTheCFunctions) {
    std::mt19937 random(4648);
    std::uniform_int_distribution<int> byte(0, 255);
    auto randomBytes = [&](std::size_t length) {
        std::string bytes(length, '\0');
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
        return bytes;
    };
    auto expectDecodersAgree = [](const std::string& text) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " characters");
        const std::string written = Decoded(text);
        EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(text), written.substr(0, DecodedLength(text)));
    };

    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string bytes = randomBytes(length);
        const std::string text = Encoded(bytes);  // with its NUL
        EXPECT_EQ(ttd::Base64EncodeToString(bytes), text.substr(0, text.size() - 1));
        for (std::size_t cut = 1; cut <= std::min<std::size_t>(4, text.size()); ++cut) {
            expectDecodersAgree(text.substr(0, text.size() - cut));
        }
    }

    std::uniform_int_distribution<std::size_t> length(0, 300);
    std::uniform_int_distribution<int> pick(0, 3);
    for (int round = 0; round < 500; ++round) {
        expectDecodersAgree(randomBytes(length(random)));
        std::string padHeavy(length(random), '=');
        for (char& c : padHeavy) {
            if (pick(random) == 0) c = kRfcAlphabet[static_cast<std::size_t>(byte(random) % 64)];
        }
        expectDecodersAgree(padHeavy);
    }
}

// With no whole group there is no last group to test for pad characters: a
// decoder that tested one anyway would read the two "=" before the source
// and clear the bytes before the destination.
TEST(Base64Test, NoWholeGroupLooksAtNothingBeforeTheSource) {
    const std::string block = "==QUJ";
    const std::unique_ptr<char[]> bytes = ExactCopy(block);
    const char* src = bytes.get() + 2;
    for (int srcLen = 3; srcLen >= -2; --srcLen) {
        SCOPED_TRACE(srcLen);
        // The length goes in by value. Taken by reference, it stays in memory
        // past GCC's first range analysis, so with link-time optimisation GCC
        // unrolls the scalar group loop for the up to eight groups that path
        // takes before it learns that no group is decoded, and warns about the
        // stores of the groups past the one byte of room, which it then drops.
        const auto decode = [src, srcLen](char* dest) { return Base64Decode(dest, src, srcLen); };
        EXPECT_EQ(WrittenBytes(1, decode), "\0"s);
    }
}

// The string form likewise, for texts of no whole group that follow "=" or
// letters, or an unreadable page, and for the empty view, whose pointer is
// null.
TEST(Base64Test, StringFormOfNoWholeGroupLooksAtNothingBeforeTheText) {
    for (const std::string before : {"==", "QQ==", "QUI="}) {
        for (const std::string text : {"", "A", "AB", "A=B", "===", "QUJ"}) {
            std::string trace = "\"" + text;
            trace += "\" after \"" + before + "\"";
            SCOPED_TRACE(trace);
            const std::unique_ptr<char[]> bytes = ExactCopy(before + text);
            EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(bytes.get() + before.size(), text.size()),
                      "");
            const GuardedBlock block(text.size(), GuardedBlock::Edge::kStartAtGuard);
            std::copy(text.begin(), text.end(), block.bytes());
            EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(block.bytes(), text.size()), "");
        }
    }
    EXPECT_EQ(ttd::Base64DecodeToStringUnchecked(std::string_view()), "");
}

TEST(Base64Test, EncoderTakesNonPositiveLengthsAsTheEmptySource) {
    for (int srcLen : {0, -1, -3, INT_MIN}) {
        SCOPED_TRACE(srcLen);
        EXPECT_EQ(Encoded("", srcLen), "\0"s);
    }
}

TEST(Base64Test, EveryLengthRoundTripsAndMatchesOpenSsl) {
    // 300 bytes that take every value, NUL included, in a scattered order.
    std::string source;
    for (unsigned n = 0; n < 300; ++n) source.push_back(static_cast<char>((n * 167 + 13) & 0xFF));

    for (std::size_t length = 0; length <= source.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string bytes = source.substr(0, length);
        const std::string text = Encoded(bytes);
        ASSERT_EQ(text, oracle::Base64Encode(bytes) + '\0');
        const std::string decoded = Decoded(text.substr(0, text.size() - 1));
        EXPECT_EQ(decoded.substr(0, length), bytes);
        EXPECT_TRUE(std::all_of(decoded.begin() + static_cast<long>(length), decoded.end(),
                                [](char c) { return c == '\0'; }));
    }
}

TEST(Base64Test, DecodeTableInvertsTheAlphabet) {
    EXPECT_EQ(std::string(Base64Alphabet), kRfcAlphabet);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::size_t position = kRfcAlphabet.find(static_cast<char>(byte));
        EXPECT_EQ(Base64DecodeTable[byte], position == std::string::npos ? 64 : position) << byte;
    }
}

// The value 64 contributes by its place in the group: nothing in the first,
// 0x04 to the first byte in the second, 0x10 to the second byte in the third,
// 0x40 to the third byte in the fourth (worked from the group formulas).
TEST(Base64Test, EveryByteOutsideTheAlphabetDecodesAsTheValue64) {
    const std::string kWrittenFor64At[4] = {"\0\0\0"s, "\x04\0\0"s, "\0\x10\0"s, "\0\0\x40"s};
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (kRfcAlphabet.find(static_cast<char>(byte)) != std::string::npos) continue;
        for (int place = 0; place < 4; ++place) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " in place " + std::to_string(place));
            // A whole last group of "A" keeps "=" out of the pad places.
            std::string text = "AAAAAAAA";
            text[static_cast<std::size_t>(place)] = static_cast<char>(byte);
            EXPECT_EQ(Decoded(text), kWrittenFor64At[place] + "\0\0\0\0"s);
        }
    }
}

}  // namespace
