// SPDX-License-Identifier: MIT
// The streams beside one call on the whole input: 1 MiB of text, encoded
// from its 768 KiB of bytes or decoded, into one contiguous destination, the
// input handed over in pieces of 64 KiB and of 4 KiB (a piece size of 0 is
// the one call). Encoding writes one line and lines of 76 with LF; decoding
// reads one line strictly, lines of 76 and LF as coreutils' base64 does, and
// lines of 76 and CR LF forgivingly. Bytes per second count the text's
// characters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

// Compares encoding and decoding 1 MiB of Base64 text in one call with feeding it piece by piece
// to a stream object. Encode and Decode hold the timed loops; the small functions after them pick
// the options, and the registered argument picks the piece size. Both draw on the same
// pseudo-random bytes from Bytes, and Decode first has Encoded turn them into text with the
// options it will decode with. A stream takes its pieces in order through Update, then one Finish,
// with a running count placing the next output.
constexpr std::size_t kTextLength = std::size_t{1} << 20;

const std::vector<unsigned char>& Bytes() {
    // Built on first use and then shared, so the benchmarks read identical bytes.
    static const std::vector<unsigned char> bytes = [] {
        // Four characters carry three bytes, so 1,048,576 characters need 786,432 bytes. That is a
        // multiple of three, so the text ends without padding.
        std::vector<unsigned char> random(kTextLength / 4 * 3);
        // The fixed seed makes the sequence the same from run to run.
        std::mt19937 generator(42);
        std::generate(random.begin(), random.end(),
                      [&] { return static_cast<unsigned char>(generator()); });
        return random;
    }();
    return bytes;
}

std::string Encoded(ttd::Base64Options options) {
    const std::vector<unsigned char>& bytes = Bytes();
    // Sized with the same options as the encoding, since line ends lengthen the text.
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    ttd::Base64EncodeTo(&text[0], bytes.data(), bytes.size(), options);
    return text;
}

// Works on its own copy of the options, so the caller's stay as they were.
ttd::Base64Options InLines(ttd::Base64Options options, ttd::Base64LineEnd lineEnd) {
    options.lineLength = 76;
    options.lineEnd = lineEnd;
    return options;
}

void Encode(benchmark::State& state, ttd::Base64Options options) {
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char>& bytes = Bytes();
    // Allocated once, outside the loop, so the rows compare codec work and not allocation.
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    for ([[maybe_unused]] auto _ : state) {
        if (piece == 0) {
            benchmark::DoNotOptimize(
                ttd::Base64EncodeTo(&text[0], bytes.data(), bytes.size(), options));
        } else {
            // A new encoder per iteration, as its state spans the pieces: 65,536 and 4,096 both
            // leave remainder 1 when divided by three, so a piece can end inside a three-byte
            // group.
            ttd::Base64Encoder encoder(options);
            std::size_t written = 0;
            for (std::size_t at = 0; at < bytes.size(); at += piece) {
                // Cuts the last piece to what is left, so the read never passes the end of the
                // input.
                const std::size_t length = bytes.size() - at < piece ? bytes.size() - at : piece;
                written += encoder.Update(&text[written], text.size() - written, &bytes[at], length)
                               .written;
            }
            // Finish must follow the last Update, to write out what the encoder still holds. If
            // written has already reached text.size(), the index is still valid, because
            // std::string allows operator[] at size().
            written += encoder.Finish(&text[written], text.size() - written).written;
            benchmark::DoNotOptimize(written);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Decode(benchmark::State& state, ttd::Base64Options options) {
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    const std::string text = Encoded(options);
    // Decoding yields at most three bytes for four characters, so a buffer as long as the text has
    // room to spare and &bytes[written] stays inside the vector.
    std::vector<unsigned char> bytes(text.size());
    for ([[maybe_unused]] auto _ : state) {
        if (piece == 0) {
            benchmark::DoNotOptimize(
                ttd::Base64DecodeTo(bytes.data(), bytes.size(), text.data(), text.size(), options));
        } else {
            ttd::Base64Decoder decoder(options);
            std::size_t written = 0;
            for (std::size_t at = 0; at < text.size(); at += piece) {
                // Wrapped text isn't a multiple of the piece size: its line ends push it past
                // sixteen pieces of 64 KiB, leaving a short seventeenth.
                const std::size_t length = text.size() - at < piece ? text.size() - at : piece;
                written +=
                    decoder.Update(&bytes[written], bytes.size() - written, &text[at], length)
                        .written;
            }
            written += decoder.Finish(&bytes[written], bytes.size() - written).written;
            benchmark::DoNotOptimize(written);
        }
        benchmark::ClobberMemory();
    }
    // The text's size includes its line ends, so wrapped rows count those characters as well.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EncodeOneLine(benchmark::State& state) { Encode(state, ttd::Base64Standard()); }
void EncodeLines(benchmark::State& state) {
    Encode(state, InLines(ttd::Base64Standard(), ttd::Base64LineEnd::kLf));
}
void DecodeStrict(benchmark::State& state) { Decode(state, ttd::Base64Standard()); }
void DecodeLineBreaks(benchmark::State& state) {
    ttd::Base64Options options = InLines(ttd::Base64Standard(), ttd::Base64LineEnd::kLf);
    // InLines shapes the text that Encoded makes; this mode lets the decoder read past the LFs in
    // it.
    options.mode = ttd::Base64DecodeMode::kLineBreaks;
    Decode(state, options);
}
void DecodeForgivingCrlfLines(benchmark::State& state) {
    Decode(state, InLines(ttd::Base64Forgiving(), ttd::Base64LineEnd::kCrlf));
}

}  // namespace

// The arguments are piece sizes in bytes: 0 takes the one-call branch, the others are 65,536 and
// 4,096.
BENCHMARK(EncodeOneLine)->Arg(0)->Arg(64 << 10)->Arg(4 << 10);
BENCHMARK(EncodeLines)->Arg(0)->Arg(64 << 10)->Arg(4 << 10);
BENCHMARK(DecodeStrict)->Arg(0)->Arg(64 << 10)->Arg(4 << 10);
BENCHMARK(DecodeLineBreaks)->Arg(0)->Arg(64 << 10)->Arg(4 << 10);
BENCHMARK(DecodeForgivingCrlfLines)->Arg(0)->Arg(64 << 10)->Arg(4 << 10);

BENCHMARK_MAIN();
