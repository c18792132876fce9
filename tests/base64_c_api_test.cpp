// SPDX-License-Identifier: MIT
// The codec's C functions as C++ sees them: the same results as the C++ API,
// and their own manners, a capacity for the encoder, null pointers refused,
// hints that name the C constants. The C consumer runs the decoder's table
// through them from C.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base64_decoder_cases.h"
#include "base64_options.h"
#include "text_transform_demo/base64.h"
#include "text_transform_demo/ttd_base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr char kJunk = '\x5A';

struct Outcome {
    ttd_base64_result result;
    std::string written;
    bool untouchedBeyond;  // every byte past `written` still junk
};

template <typename Call>
Outcome RunInto(std::size_t capacity, Call call) {
    std::vector<char> block(capacity + 16, kJunk);
    const ttd_base64_result result = call(block.data(), capacity);
    const std::size_t written = std::min(result.written, capacity);
    return {result, std::string(block.data(), written),
            std::all_of(block.begin() + static_cast<long>(written), block.end(),
                        [](char c) { return c == kJunk; })};
}

TEST(Base64CApiTest, DecoderTableGivesTheCppApisResults) {
    for (const decoder_case& c : kDecoderCases) {
        SCOPED_TRACE("\"" + std::string(c.text, c.text_length) + "\"");
        const std::size_t room = ttd_base64_decoded_length_max(c.text_length);
        const Outcome decoded = RunInto(room, [&](char* dest, std::size_t capacity) {
            return ttd_base64_decode(dest, capacity, c.text, c.text_length, *c.options);
        });
        EXPECT_EQ(decoded.result.status, c.status);
        EXPECT_EQ(decoded.result.position, c.position);
        EXPECT_EQ(decoded.written, std::string(c.written, c.written_length));
        EXPECT_TRUE(decoded.untouchedBeyond);
    }
}

TEST(Base64CApiTest, PresetsAreTheCppOnes) {
    const struct {
        const ttd_base64_options& c;
        ttd::Base64Options cpp;
    } kPresets[] = {
        {ttd_base64_standard, ttd::Base64Standard()},
        {ttd_base64_standard_unpadded, ttd::Base64StandardUnpadded()},
        {ttd_base64_url, ttd::Base64Url()},
        {ttd_base64_url_unpadded, ttd::Base64UrlUnpadded()},
        {ttd_base64_forgiving, ttd::Base64Forgiving()},
    };
    // RFC 4648, section 5: fb ff is "+/8=" and "-_8=" in the two alphabets.
    const std::string bytes = "\xFB\xFF";
    for (const auto& preset : kPresets) {
        const std::string text = ttd::Base64EncodeToString(bytes, preset.cpp);
        const Outcome encoded = RunInto(8, [&](char* dest, std::size_t capacity) {
            return ttd_base64_encode(dest, capacity, bytes.data(), bytes.size(), preset.c);
        });
        EXPECT_EQ(encoded.written, text);
        EXPECT_EQ(ttd_base64_encoded_length(bytes.size(), preset.c), text.size());
        const std::string spaced = " " + text;  // valid only where forgiving
        const Outcome decoded = RunInto(2, [&](char* dest, std::size_t capacity) {
            return ttd_base64_decode(dest, capacity, spaced.data(), spaced.size(), preset.c);
        });
        char room[2];
        const ttd::Base64DecodeResult cpp =
            ttd::Base64DecodeTo(room, sizeof room, spaced.data(), spaced.size(), preset.cpp);
        EXPECT_EQ(decoded.result.status, static_cast<ttd_base64_status>(cpp.status)) << text;
    }
}

TEST(Base64CApiTest, EncoderWritesNothingWhereTheTextDoesNotFit) {
    // RFC 4648, section 10: "foobar" is "Zm9vYmFy".
    const Outcome fits = RunInto(8, [](char* dest, std::size_t capacity) {
        return ttd_base64_encode(dest, capacity, "foobar", 6, ttd_base64_standard);
    });
    EXPECT_EQ(fits.result.status, TTD_BASE64_OK);
    EXPECT_EQ(fits.result.position, 6u);
    EXPECT_EQ(fits.written, "Zm9vYmFy");
    EXPECT_TRUE(fits.untouchedBeyond);
    const Outcome tooSmall = RunInto(7, [](char* dest, std::size_t capacity) {
        return ttd_base64_encode(dest, capacity, "foobar", 6, ttd_base64_standard);
    });
    EXPECT_EQ(tooSmall.result.status, TTD_BASE64_OUTPUT_TOO_SMALL);
    EXPECT_EQ(tooSmall.result.written, 0u);
    EXPECT_TRUE(tooSmall.untouchedBeyond);
    // A source whose text no buffer can hold.
    char one = kJunk;
    EXPECT_EQ(ttd_base64_encode(&one, 1, "x", SIZE_MAX, ttd_base64_standard).status,
              TTD_BASE64_OUTPUT_TOO_SMALL);
    EXPECT_EQ(one, kJunk);
}

TEST(Base64CApiTest, NullPointerWithALengthIsRefusedAndWithoutOneIsFine) {
    char dest[8];
    const struct {
        ttd_base64_result result;
        ttd_base64_status status;
    } kCalls[] = {
        {ttd_base64_encode(dest, 8, nullptr, 3, ttd_base64_standard), TTD_BASE64_NULL_POINTER},
        {ttd_base64_encode(nullptr, 8, "foo", 3, ttd_base64_standard), TTD_BASE64_NULL_POINTER},
        {ttd_base64_encode(nullptr, 0, nullptr, 0, ttd_base64_standard), TTD_BASE64_OK},
        {ttd_base64_encode(nullptr, 0, "foo", 3, ttd_base64_standard), TTD_BASE64_OUTPUT_TOO_SMALL},
        {ttd_base64_decode(dest, 8, nullptr, 4, ttd_base64_standard), TTD_BASE64_NULL_POINTER},
        {ttd_base64_decode(nullptr, 8, "Zm9v", 4, ttd_base64_standard), TTD_BASE64_NULL_POINTER},
        {ttd_base64_decode(nullptr, 0, nullptr, 0, ttd_base64_standard), TTD_BASE64_OK},
        {ttd_base64_decode(nullptr, 0, "Zm9v", 4, ttd_base64_standard),
         TTD_BASE64_OUTPUT_TOO_SMALL},
    };
    for (const auto& call : kCalls) {
        EXPECT_EQ(call.result.status, call.status);
        EXPECT_EQ(call.result.written, 0u);
    }
    EXPECT_EQ(
        ttd_base64_describe(nullptr, 16, {TTD_BASE64_OK, 0, 0}, nullptr, 0, ttd_base64_standard),
        8u);  // "no error", written nowhere
}

TEST(Base64CApiTest, WordsNameTheCConstants) {
    EXPECT_STREQ(ttd_base64_status_text(TTD_BASE64_NULL_POINTER),
                 "a null pointer with a non-zero length");
    EXPECT_STREQ(ttd_base64_status_text(static_cast<ttd_base64_status>(8)), "an unknown status");
    EXPECT_STREQ(ttd_base64_status_text(static_cast<ttd_base64_status>(256)), "an unknown status");
    const std::string stopped = "Base64 decoding stopped at offset ";
    const struct {
        std::string text;
        const ttd_base64_options& options;
        std::string line;  // by hand
    } kLines[] = {
        {"QUJD-_", ttd_base64_standard,
         stopped + "4: a character outside the alphabet, '-' (0x2D); '-' is in the URL-safe "
                   "alphabet (TTD_BASE64_URL)"},
        {"QUJD/", ttd_base64_url,
         stopped + "4: a character outside the alphabet, '/' (0x2F); '/' is in the standard "
                   "alphabet (TTD_BASE64_STANDARD)"},
        {"QU\tJD", ttd_base64_standard,
         stopped + "2: a character outside the alphabet, 0x09; whitespace is skipped only in "
                   "forgiving mode (TTD_BASE64_FORGIVING)"},
        {"QUI", ttd_base64_standard,
         stopped + "3: the text ends inside a group; only its padding is missing: decode it "
                   "with padding = 0"},
    };
    for (const auto& row : kLines) {
        char bytes[8];
        const ttd_base64_result result =
            ttd_base64_decode(bytes, sizeof bytes, row.text.data(), row.text.size(), row.options);
        char line[200];
        EXPECT_EQ(ttd_base64_describe(line, sizeof line, result, row.text.data(), row.text.size(),
                                      row.options),
                  row.line.size());
        EXPECT_EQ(std::string(line), row.line);
        // The stream decoder's description of the same text, one piece.
        ttd_base64_decoder decoder;
        ttd_base64_decoder_init(&decoder, row.options);
        (void)ttd_base64_decoder_update(&decoder, bytes, sizeof bytes, row.text.data(),
                                        row.text.size());
        (void)ttd_base64_decoder_finish(&decoder, bytes, sizeof bytes);
        EXPECT_EQ(ttd_base64_decoder_describe(&decoder, line, sizeof line), row.line.size());
        EXPECT_EQ(std::string(line), row.line);
    }
}

// Feeds `text` to `decoder` one byte at a time into 1 byte of room, then
// finishes it: the bytes it wrote and its last result.
std::string DecodeByteByByte(ttd_base64_decoder& decoder, const char* text, std::size_t length,
                             ttd_base64_stream_result& last) {
    std::string bytes;
    unsigned char room;
    for (std::size_t at = 0; at < length;) {
        last = ttd_base64_decoder_update(&decoder, &room, 1, text + at, 1);
        bytes.append(reinterpret_cast<char*>(&room), last.written);
        at += last.consumed;
        if (last.status != TTD_BASE64_OK && last.status != TTD_BASE64_OUTPUT_TOO_SMALL) {
            return bytes;
        }
    }
    do {
        last = ttd_base64_decoder_finish(&decoder, &room, 1);
        bytes.append(reinterpret_cast<char*>(&room), last.written);
    } while (last.status == TTD_BASE64_OUTPUT_TOO_SMALL);
    return bytes;
}

TEST(Base64CApiTest, StreamDecoderInTheCStateGivesTheTablesResults) {
    for (const decoder_case& c : kDecoderCases) {
        SCOPED_TRACE("\"" + std::string(c.text, c.text_length) + "\"");
        ttd_base64_decoder decoder;
        ttd_base64_decoder_init(&decoder, *c.options);
        ttd_base64_stream_result last{};
        const std::string bytes = DecodeByteByByte(decoder, c.text, c.text_length, last);
        EXPECT_EQ(last.status, c.status);
        EXPECT_EQ(last.position, c.position);
        EXPECT_EQ(bytes, std::string(c.written, c.written_length));
    }
    // "QUJDQQ" stops where its last group ends early; Q and Q give "A".
    ttd_base64_decoder decoder;
    ttd_base64_decoder_init(&decoder, ttd_base64_standard);
    ttd_base64_stream_result last{};
    EXPECT_EQ(DecodeByteByByte(decoder, "QUJDQQ", 6, last), "ABC");
    unsigned char leading[2];
    ASSERT_EQ(ttd_base64_decoder_leading_bytes(&decoder, leading), 1u);
    EXPECT_EQ(leading[0], 'A');
}

// A copy of the state is a copy of the stream: both go on alike.
TEST(Base64CApiTest, StreamEncoderStateCopiesGoOnAlike) {
    const ttd_base64_options lines = {TTD_BASE64_STANDARD, 1, TTD_BASE64_STRICT, TTD_BASE64_CRLF,
                                      4};
    ttd_base64_encoder encoder;
    ttd_base64_encoder_init(&encoder, lines);
    char text[32];
    std::size_t written = ttd_base64_encoder_update(&encoder, text, sizeof text, "foob", 4).written;
    ttd_base64_encoder copy = encoder;
    for (ttd_base64_encoder* stream : {&encoder, &copy}) {
        std::string whole(text, written);
        char rest[32];
        whole.append(rest, ttd_base64_encoder_update(stream, rest, sizeof rest, "ar", 2).written);
        whole.append(rest, ttd_base64_encoder_finish(stream, rest, sizeof rest).written);
        // RFC 4648 section 10: "foobar" is "Zm9vYmFy"; in lines of 4.
        EXPECT_EQ(whole, "Zm9v\r\nYmFy\r\n");
    }
}

TEST(Base64CApiTest, StreamsRefuseANullState) {
    ttd_base64_encoder_init(nullptr, ttd_base64_standard);
    ttd_base64_decoder_init(nullptr, ttd_base64_standard);
    char room[4];
    EXPECT_EQ(ttd_base64_encoder_update(nullptr, room, 4, "f", 1).status, TTD_BASE64_NULL_POINTER);
    EXPECT_EQ(ttd_base64_encoder_finish(nullptr, room, 4).status, TTD_BASE64_NULL_POINTER);
    EXPECT_EQ(ttd_base64_decoder_update(nullptr, room, 4, "Zg", 2).status, TTD_BASE64_NULL_POINTER);
    EXPECT_EQ(ttd_base64_decoder_finish(nullptr, room, 4).status, TTD_BASE64_NULL_POINTER);
    unsigned char leading[2];
    EXPECT_EQ(ttd_base64_decoder_leading_bytes(nullptr, leading), 0u);
    EXPECT_GT(ttd_base64_decoder_describe(nullptr, nullptr, 0), 0u);
    ttd_base64_decoder decoder;
    ttd_base64_decoder_init(&decoder, ttd_base64_standard);
    EXPECT_EQ(ttd_base64_decoder_update(&decoder, room, 4, nullptr, 2).status,
              TTD_BASE64_NULL_POINTER);
    EXPECT_EQ(ttd_base64_decoder_update(&decoder, nullptr, 4, "Zg", 2).status,
              TTD_BASE64_NULL_POINTER);
    EXPECT_EQ(ttd_base64_decoder_update(&decoder, nullptr, 0, nullptr, 0).status, TTD_BASE64_OK);
}

// Values outside the enumerators, as a C caller may pass, are the defaults.
TEST(Base64CApiTest, UnknownOptionValuesAreTheDefaults) {
    ttd_base64_options odd = {static_cast<ttd_base64_variant>(7), 5,
                              static_cast<ttd_base64_mode>(9), static_cast<ttd_base64_line_end>(3),
                              0};
    char text[4];
    const ttd_base64_result encoded = ttd_base64_encode(text, sizeof text, "\xFB\xFF", 2, odd);
    EXPECT_EQ(std::string(text, encoded.written), "+/8=");
    EXPECT_EQ(ttd_base64_decode(nullptr, 0, " ", 1, odd).status, TTD_BASE64_INVALID_CHARACTER);
}

}  // namespace
