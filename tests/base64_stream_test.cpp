// SPDX-License-Identifier: MIT
// The streams against one call on the whole input: for every way of cutting
// short texts and byte strings into pieces, random cuts of long ones, and
// every destination capacity from 1 byte up, the stream gives the bytes,
// status and position of Base64EncodeTo or Base64DecodeTo on the whole input
// (whose own tests hold it to independent vectors), in every mode, with and
// without lines; and RFC 4648's vectors (section 10) come out of every cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base64_decoder_cases.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;
using namespace std::string_literals;
using ttd::Base64DecodeMode;
using ttd::Base64LineEnd;
using ttd::Base64Options;
using ttd::Base64Status;
using ttd::Base64Variant;

// Where an input is cut: the lengths of its pieces, the last one taking
// what is left.
using Cuts = std::vector<std::size_t>;

struct Outcome {
    std::string bytes;
    Base64Status status;
    std::uint64_t position;

    bool operator==(const Outcome& other) const {
        return bytes == other.bytes && status == other.status && position == other.position;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "status " << static_cast<int>(outcome.status) << " at " << outcome.position
               << ", bytes \"" << outcome.bytes << "\"";
}

Base64Options Options(Base64Variant variant, bool padding, Base64DecodeMode mode,
                      std::size_t lineLength = 0, Base64LineEnd lineEnd = Base64LineEnd::kLf) {
    Base64Options options;
    options.variant = variant;
    options.padding = padding;
    options.mode = mode;
    options.lineLength = lineLength;
    options.lineEnd = lineEnd;
    return options;
}

// Every mode, in both alphabets, padded and not.
std::vector<Base64Options> DecodingOptions() {
    const Base64DecodeMode modes[] = {Base64DecodeMode::kStrict, Base64DecodeMode::kForgiving,
                                      Base64DecodeMode::kLineBreaks,
                                      Base64DecodeMode::kIgnoreGarbage};
    std::vector<Base64Options> all(16);
    int n = 0;
    std::generate(all.begin(), all.end(), [&] {
        const int k = n++;
        return Options((k & 1) != 0 ? Base64Variant::kUrl : Base64Variant::kStandard, (k & 2) != 0,
                       modes[k >> 2]);
    });
    return all;
}

// Without lines, and lines of lengths around a group's and of the MIME and
// PEM lengths, with either line end, padded and not; and URL text in lines.
std::vector<Base64Options> EncodingOptions() {
    const std::size_t lineLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 64, 76};
    std::vector<Base64Options> all(4 * std::size(lineLengths));
    std::size_t n = 0;
    std::generate(all.begin(), all.end(), [&] {
        const std::size_t k = n++;
        return Options(Base64Variant::kStandard, (k & 1) != 0, Base64DecodeMode::kStrict,
                       lineLengths[k / 4],
                       (k & 2) != 0 ? Base64LineEnd::kCrlf : Base64LineEnd::kLf);
    });
    all.push_back(Options(Base64Variant::kUrl, true, Base64DecodeMode::kStrict, 3));
    // Lines longer than any text, as coreutils' base64 -w takes them, up to
    // SIZE_MAX: a run of such lines counted in a size_t would wrap.
    all.insert(all.end(),
               {Options(Base64Variant::kStandard, true, Base64DecodeMode::kStrict, SIZE_MAX / 2),
                Options(Base64Variant::kStandard, true, Base64DecodeMode::kStrict, SIZE_MAX - 1,
                        Base64LineEnd::kCrlf),
                Options(Base64Variant::kStandard, true, Base64DecodeMode::kStrict, SIZE_MAX)});
    return all;
}

Outcome DecodeAtOnce(const std::string& text, Base64Options options) {
    std::string bytes(ttd::Base64DecodedLengthMax(text.size()), '\0');
    const ttd::Base64DecodeResult result =
        ttd::Base64DecodeTo(&bytes[0], bytes.size(), text.data(), text.size(), options);
    bytes.resize(result.written);
    return {bytes, result.status, result.position};
}

std::string EncodeAtOnce(const std::string& bytes, Base64Options options) {
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    text.resize(ttd::Base64EncodeTo(&text[0], bytes.data(), bytes.size(), options));
    return text;
}

// Runs `input` through `stream` piece by piece as `cuts` says, each call
// with `capacity` bytes of room, then finishes it; every call must make
// progress or have ended.
template <typename Stream>
Outcome RunStream(Stream& stream, const std::string& input, const Cuts& cuts,
                  std::size_t capacity) {
    std::string out;
    std::vector<char> room(capacity);
    ttd::Base64StreamResult result{Base64Status::kOk, 0, 0, 0};
    std::size_t at = 0;
    for (std::size_t piece = 0; piece <= cuts.size() && result.status == Base64Status::kOk;
         ++piece) {
        const std::size_t end =
            piece < cuts.size() ? std::min(input.size(), at + cuts[piece]) : input.size();
        while (true) {
            result = stream.Update(room.data(), capacity, input.data() + at, end - at);
            out.append(room.data(), result.written);
            const bool stopped = result.status != Base64Status::kOk &&
                                 result.status != Base64Status::kOutputTooSmall;
            // The call that stops takes the characters before the error.
            if (stopped) {
                EXPECT_EQ(at + result.consumed, result.position);
            }
            at += result.consumed;
            if (result.status != Base64Status::kOutputTooSmall) break;
            EXPECT_GT(result.consumed + result.written, 0u) << "no progress";
            if (result.consumed + result.written == 0) return {out, result.status, result.position};
        }
        if (result.status == Base64Status::kOk) {
            EXPECT_EQ(at, end);
        }
    }
    while (result.status == Base64Status::kOk || result.status == Base64Status::kOutputTooSmall) {
        result = stream.Finish(room.data(), capacity);
        out.append(room.data(), result.written);
        if (result.status != Base64Status::kOutputTooSmall) break;
        EXPECT_GT(result.written, 0u) << "no progress";
        if (result.written == 0) break;
    }
    return {out, result.status, result.position};
}

Outcome DecodeInPieces(const std::string& text, Base64Options options, const Cuts& cuts,
                       std::size_t capacity) {
    ttd::Base64Decoder decoder(options);
    return RunStream(decoder, text, cuts, capacity);
}

Outcome EncodeInPieces(const std::string& bytes, Base64Options options, const Cuts& cuts,
                       std::size_t capacity) {
    ttd::Base64Encoder encoder(options);
    Outcome outcome = RunStream(encoder, bytes, cuts, capacity);
    return outcome;
}

// One cut at every place, and one byte at a time.
std::vector<Cuts> EveryCut(std::size_t length) {
    std::vector<Cuts> all;
    for (std::size_t at = 0; at <= length; ++at) all.push_back({at});
    all.push_back(Cuts(length, 1));
    return all;
}

const std::size_t kCapacities[] = {1, 2, 3, 4, 5, 7, 1000};

// Short texts: the decoder's worked cases, and texts with what each mode
// skips or stops at between and inside groups and padding.
std::vector<std::string> ShortTexts() {
    std::vector<std::string> texts;
    std::transform(std::begin(kDecoderCases), std::end(kDecoderCases), std::back_inserter(texts),
                   [](const decoder_case& c) { return std::string(c.text, c.text_length); });
    const char* const more[] = {"QUJD",
                                "QUJDQQ",
                                "QUJDQUI",
                                "QUJDQQ==",
                                "QUJDQUI=",
                                "QQ==QUJD",
                                "QR==QUJD",
                                "QQ=A",
                                "QQ===",
                                "QU\nJD",
                                "QU\r\nJD",
                                "QUJD\n",
                                "\nQUJD\nQQ==\n",
                                "QU JD",
                                " Q U J D Q Q = = ",
                                "QQ\n=\n=\nQQ==",
                                "QU@D",
                                "QUJDQQ",
                                "Q",
                                "QUJDQ",
                                "-_-_",
                                "+/+/",
                                "QQ==\n\n",
                                "Q\x80JD",
                                "QUJD=",
                                "QUJD\n=",
                                "QUJDAB=C",
                                "A=",
                                "AB=\n=",
                                "QUJD\x00QQ==",
                                "QQ= =",
                                "\n\n\n",
                                "====",
                                "QUJDQUJDQUJDQUJD",
                                "QUJDQUJDQUJDQU\nJD",
                                "QUJDQUJDQUJDQUJ=",
                                "Q@@@"};
    texts.insert(texts.end(), std::begin(more), std::end(more));
    texts.push_back("QUJD\0QQ=="s);
    return texts;
}

TEST(Base64StreamTest, DecoderGivesTheOneCallResultForEveryCutAndCapacity) {
    for (const Base64Options& options : DecodingOptions()) {
        for (const std::string& text : ShortTexts()) {
            const Outcome expected = DecodeAtOnce(text, options);
            for (const Cuts& cuts : EveryCut(text.size())) {
                for (const std::size_t capacity : kCapacities) {
                    ASSERT_EQ(DecodeInPieces(text, options, cuts, capacity), expected)
                        << "text \"" << text << "\", mode " << static_cast<int>(options.mode)
                        << ", padding " << options.padding << ", first cut " << cuts[0] << " of "
                        << cuts.size() << ", capacity " << capacity;
                }
            }
        }
    }
}

TEST(Base64StreamTest, EncoderGivesTheOneCallTextForEveryCutAndCapacity) {
    std::string bytes;
    for (int n = 0; n < 16; ++n) bytes += static_cast<char>(0xF7 * n + 0x1D);
    for (const Base64Options& options : EncodingOptions()) {
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            const std::string input = bytes.substr(0, length);
            const std::string text = EncodeAtOnce(input, options);
            for (const Cuts& cuts : EveryCut(length)) {
                for (const std::size_t capacity : kCapacities) {
                    ASSERT_EQ(EncodeInPieces(input, options, cuts, capacity),
                              (Outcome{text, Base64Status::kOk, length}))
                        << "length " << length << ", line length " << options.lineLength
                        << ", first cut " << cuts[0] << " of " << cuts.size() << ", capacity "
                        << capacity;
                }
            }
        }
    }
}

// RFC 4648, section 10.
struct Vector {
    std::string bytes;
    std::string text;
};
const Vector kRfc4648Vectors[] = {{"", ""},
                                  {"f", "Zg=="},
                                  {"fo", "Zm8="},
                                  {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="},
                                  {"fooba", "Zm9vYmE="},
                                  {"foobar", "Zm9vYmFy"}};

TEST(Base64StreamTest, PublishedVectorsComeOutOfEveryCut) {
    for (const Vector& vector : kRfc4648Vectors) {
        for (const Cuts& cuts : EveryCut(vector.bytes.size())) {
            EXPECT_EQ(EncodeInPieces(vector.bytes, {}, cuts, 1).bytes, vector.text);
        }
        for (const Cuts& cuts : EveryCut(vector.text.size())) {
            EXPECT_EQ(DecodeInPieces(vector.text, {}, cuts, 1),
                      (Outcome{vector.bytes, Base64Status::kOk, vector.text.size()}));
        }
    }
}

// Random cuts, with a fixed seed, of long texts: valid ones with lines, ones
// with a byte changed somewhere, and one with a long run of bytes that some
// modes skip.
TEST(Base64StreamTest, LongTextsGiveTheOneCallResultForRandomCuts) {
    std::mt19937 random(20240527);
    std::string bytes(20000, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
    for (const Base64Options& options : DecodingOptions()) {
        for (const std::size_t lineLength : {0, 76}) {
            Base64Options encoding = options;
            encoding.lineLength = lineLength;
            std::string text = EncodeAtOnce(bytes.substr(0, 14999 + lineLength % 3), encoding);
            for (int round = 0; round < 12; ++round) {
                if (round >= 3 && round < 6)
                    text[random() % text.size()] = "\n=A@ \r"[random() % 6];
                // Far more of what the modes skip than before it.
                if (round >= 6) text.insert(random() % text.size(), 3000, "\n!"[round % 2]);
                Cuts cuts;
                for (std::size_t sum = 0; sum < text.size(); sum += cuts.back()) {
                    cuts.push_back(random() % (round % 2 == 0 ? 5000 : 70));
                }
                const std::size_t capacity =
                    round % 3 == 0 ? 1 + random() % 8 : 1 + random() % 9000;
                ASSERT_EQ(DecodeInPieces(text, options, cuts, capacity),
                          DecodeAtOnce(text, options))
                    << "mode " << static_cast<int>(options.mode) << ", round " << round;
                ASSERT_EQ(EncodeInPieces(bytes, encoding, cuts, capacity),
                          (Outcome{EncodeAtOnce(bytes, encoding), Base64Status::kOk, bytes.size()}))
                    << "round " << round;
            }
        }
    }
}

// What a stopped decoder tells: the leading letters' bytes (worked by
// hand), the description of one call on the whole text, and the same
// result to every later call.
struct StopCase {
    std::string text;
    Base64Options options;
    std::string leading;
};

TEST(Base64StreamTest, StoppedDecoderGivesLeadingBytesAndTheDescription) {
    const Base64Options strict;
    const Base64Options forgiving = ttd::Base64Forgiving();
    const Base64Options lineBreaks =
        Options(Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks);
    const Base64Options ignoreGarbage =
        Options(Base64Variant::kStandard, true, Base64DecodeMode::kIgnoreGarbage);
    const StopCase cases[] = {
        {"QUJDQQ", strict, "A"},  // Q U: 010000 010100
        {"QU@D", strict, "A"},
        {"QUJDQUI", strict, "AB"},
        {"QUJDQ", strict, ""},
        {"QUJDQQ==A", strict, ""},
        {"AB=C", strict, "\0"s},
        {"QR==", strict, "A"},
        {"QUJD QUI@", forgiving, "AB"},
        {"QU\nJ\nD\nQ@", forgiving, ""},
        {"QUJD-", strict, ""},
        {"QUJDQUJDQUJDQU-JD", strict, "A"},
        // coreutils 9.1 "base64 -d" writes these leading bytes after the
        // whole groups' ones.
        {"QUJDQQ", lineBreaks, "A"},
        {"QU@D", lineBreaks, "A"},
        {"QUJD\nQUI", lineBreaks, "AB"},
        {"QQ==QU\nJ@", lineBreaks, "AB"},
        {"QUJDQ", lineBreaks, ""},
        {"QU\r\nJDQU!I", ignoreGarbage, "AB"},
    };
    for (const StopCase& c : cases) {
        const Outcome expected = DecodeAtOnce(c.text, c.options);
        ASSERT_NE(expected.status, Base64Status::kOk) << c.text;
        char wanted[200];
        const ttd::Base64DecodeResult oneCall{
            expected.status, static_cast<std::size_t>(expected.position), expected.bytes.size()};
        const std::size_t wantedLength = ttd::Base64DescribeError(
            wanted, sizeof wanted, oneCall, c.text.data(), c.text.size(), c.options);
        for (const Cuts& cuts : EveryCut(c.text.size())) {
            ttd::Base64Decoder decoder(c.options);
            EXPECT_EQ(RunStream(decoder, c.text, cuts, 3), expected) << c.text;
            unsigned char leading[2];
            const std::size_t count = decoder.LeadingBytes(leading);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(leading), count), c.leading) << c.text;
            char line[200];
            EXPECT_EQ(decoder.DescribeError(line, sizeof line), wantedLength);
            EXPECT_EQ(std::string(line), std::string(wanted)) << c.text;
            char room[4];
            const ttd::Base64StreamResult again = decoder.Update(room, sizeof room, "QUJD", 4);
            EXPECT_EQ(again.status, expected.status);
            EXPECT_EQ(again.position, expected.position);
            EXPECT_EQ(again.consumed + again.written, 0u);
        }
    }
}

TEST(Base64StreamTest, FinishedStreamsStayFinished) {
    ttd::Base64Encoder encoder(
        Options(Base64Variant::kStandard, true, Base64DecodeMode::kStrict, 4));
    char text[16];
    EXPECT_EQ(encoder.Update(text, sizeof text, "fo", 2).written, 0u);
    ttd::Base64StreamResult result = encoder.Finish(text, sizeof text);
    EXPECT_EQ(std::string(text, result.written), "Zm8=\n");
    result = encoder.Finish(text, sizeof text);
    EXPECT_EQ(result.status, Base64Status::kOk);
    EXPECT_EQ(result.written, 0u);

    ttd::Base64Decoder decoder;
    EXPECT_EQ(decoder.Update(text, sizeof text, "Zm8", 3).written, 0u);
    result = decoder.Finish(text, sizeof text);
    EXPECT_EQ(result.status, Base64Status::kInvalidLength);
    EXPECT_EQ(result.position, 3u);
    unsigned char leading[2];
    EXPECT_EQ(decoder.LeadingBytes(leading), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(leading), 2), "fo");
}

}  // namespace
