// SPDX-License-Identifier: MIT
// The streams on arbitrary input cut at arbitrary places. The input's first
// byte picks the options, the second the line length, the third the
// destination's capacity per call, the fourth how many of the next bytes are
// the lengths of the pieces; the rest is the input, read both as bytes to
// encode and as text to decode.
//
// Properties:
// - the decoder gives the bytes, status and position of one Base64DecodeTo
//   call on the whole text, and every call stays within its buffers;
// - the encoder gives the text of one Base64EncodeTo call on the whole input,
//   cut into lines of the line length, each with its line end;
// - forgiving decoding of that text in the same alphabet, in the same
//   pieces, gives the bytes back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr unsigned char kJunk = 0x5A;

struct Outcome {
    std::string out;
    ttd::Base64Status status;
    std::uint64_t position;
};

// Runs `input` through `stream` in pieces of the `cuts` lengths (the last
// piece takes the rest) with `capacity` bytes of room per call, and finishes.
template <typename Stream>
Outcome Run(Stream& stream, const std::string& input, const std::vector<std::size_t>& cuts,
            std::size_t capacity) {
    std::vector<unsigned char> room(capacity + 1);
    Outcome outcome{"", ttd::Base64Status::kOk, 0};
    std::size_t at = 0;
    const auto keep = [&](const ttd::Base64StreamResult& result) {
        FuzzCheck(result.written <= capacity && room[capacity] == kJunk,
                  "writes within the destination");
        outcome.out.append(reinterpret_cast<const char*>(room.data()), result.written);
        outcome.status = result.status;
        outcome.position = result.position;
    };
    for (std::size_t piece = 0; piece <= cuts.size(); ++piece) {
        const std::size_t end = piece < cuts.size() && at + cuts[piece] < input.size()
                                    ? at + cuts[piece]
                                    : input.size();
        do {
            room.assign(capacity + 1, kJunk);
            const ttd::Base64StreamResult result = stream.Update(
                reinterpret_cast<char*>(room.data()), capacity, input.data() + at, end - at);
            FuzzCheck(result.consumed <= end - at, "takes within its input");
            at += result.consumed;
            keep(result);
            if (outcome.status == ttd::Base64Status::kOutputTooSmall) {
                FuzzCheck(result.consumed + result.written > 0, "a call makes progress");
            }
        } while (outcome.status == ttd::Base64Status::kOutputTooSmall);
        if (outcome.status != ttd::Base64Status::kOk) return outcome;
        FuzzCheck(at == end, "takes all of a piece");
    }
    do {
        room.assign(capacity + 1, kJunk);
        keep(stream.Finish(reinterpret_cast<char*>(room.data()), capacity));
    } while (outcome.status == ttd::Base64Status::kOutputTooSmall);
    return outcome;
}

std::string EncodedInLines(const std::string& bytes, ttd::Base64Options options) {
    ttd::Base64Options unwrapped = options;
    unwrapped.lineLength = 0;
    std::string text(ttd::Base64EncodedLength(bytes.size(), unwrapped), '\0');
    text.resize(ttd::Base64EncodeTo(text.data(), bytes.data(), bytes.size(), unwrapped));
    if (options.lineLength == 0) return text;
    const char* lineEnd = options.lineEnd == ttd::Base64LineEnd::kCrlf ? "\r\n" : "\n";
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += options.lineLength) {
        lines += text.substr(at, options.lineLength) + lineEnd;
    }
    return lines;
}

// 1 to 16 bytes, or from 8 KiB up.
std::size_t CapacityOf(std::uint8_t choice) {
    if (choice < 128) return 1 + choice % 16u;
    return 1 + std::size_t{choice} * 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size < 4u + data[3] % 32) return 0;
    ttd::Base64Options options;
    options.variant = (data[0] & 1) != 0 ? ttd::Base64Variant::kUrl : ttd::Base64Variant::kStandard;
    options.padding = (data[0] & 2) != 0;
    const ttd::Base64DecodeMode modes[] = {
        ttd::Base64DecodeMode::kStrict, ttd::Base64DecodeMode::kForgiving,
        ttd::Base64DecodeMode::kLineBreaks, ttd::Base64DecodeMode::kIgnoreGarbage};
    options.mode = modes[data[0] >> 2 & 3];
    options.lineEnd = (data[0] & 16) != 0 ? ttd::Base64LineEnd::kCrlf : ttd::Base64LineEnd::kLf;
    const std::size_t lineLength = data[1];
    const std::size_t capacity = CapacityOf(data[2]);
    const std::size_t cutCount = data[3] % 32;
    const std::vector<std::size_t> cuts(data + 4, data + 4 + cutCount);
    const std::string input(reinterpret_cast<const char*>(data + 4 + cutCount),
                            size - 4 - cutCount);

    ttd::Base64Decoder decoder(options);
    const Outcome decoded = Run(decoder, input, cuts, capacity);
    std::string bytes(ttd::Base64DecodedLengthMax(input.size()), '\0');
    const ttd::Base64DecodeResult once =
        ttd::Base64DecodeTo(bytes.data(), bytes.size(), input.data(), input.size(), options);
    bytes.resize(once.written);
    FuzzCheck(
        decoded.status == once.status && decoded.position == once.position && decoded.out == bytes,
        "the decoder gives the result of one call");

    ttd::Base64Options lines = options;
    lines.lineLength = lineLength;
    ttd::Base64Encoder encoder(lines);
    const Outcome encoded = Run(encoder, input, cuts, capacity);
    FuzzCheck(encoded.status == ttd::Base64Status::kOk && encoded.position == input.size() &&
                  encoded.out == EncodedInLines(input, lines),
              "the encoder gives the text of one call, in lines");

    ttd::Base64Options forgivingOptions = ttd::Base64Forgiving();
    forgivingOptions.variant = options.variant;
    ttd::Base64Decoder forgiving(forgivingOptions);
    const Outcome back = Run(forgiving, encoded.out, cuts, capacity);
    FuzzCheck(back.status == ttd::Base64Status::kOk && back.out == input,
              "the text decodes to the input");
    return 0;
}
