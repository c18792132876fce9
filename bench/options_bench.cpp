// SPDX-License-Identifier: MIT
// Throughput of the codec with options beside the demo's functions, on each
// path this CPU runs alone (each vector path beside the demo's functions of
// the same path) and through the public functions: the checked decoder in
// each mode on clean text; decoding of wrapped text in the modes that skip
// line breaks, as MIME wraps it (76 characters, then CR LF), PEM (64, then
// LF), coreutils' base64 (76, then LF) and PEM with CR LF, each mode with the
// breaks it reads (line breaks LF alone); the URL alphabet and unpadded text,
// alone and together, beside the standard form; encoding the same in lines
// of 76 characters with LF (coreutils' base64) or CR LF (MIME), 64 with LF
// (PEM) and 100 with LF (a length without rounds of its own). Bytes per
// second count the plain bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base64_paths.h"
#include "checked_paths.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;
using ttd::Base64Options;

// The texts of one size, in every form, and room for the results, each at
// the start of a 4 KiB slot of one arena, the destinations 2 KiB into theirs:
// a destination a few bytes after its source modulo 4 KiB would make the
// loads wait on unrelated stores.
struct Texts {
    std::vector<unsigned char> arena;
    const unsigned char* bytes = nullptr;
    std::map<std::string, std::string_view> text;
    char* encoded = nullptr;
    unsigned char* decoded = nullptr;
};

std::string Wrapped(const std::string& text, std::size_t line, const std::string& breakChars) {
    std::string wrapped;
    for (std::size_t at = 0; at < text.size(); at += line) {
        wrapped += text.substr(at, line) + breakChars;
    }
    return wrapped;
}

Base64Options OptionsOf(ttd::Base64Variant variant, bool padding, ttd::Base64DecodeMode mode) {
    Base64Options options;
    options.variant = variant;
    options.padding = padding;
    options.mode = mode;
    return options;
}

const Base64Options kStandard =
    OptionsOf(ttd::Base64Variant::kStandard, true, ttd::Base64DecodeMode::kStrict);
const Base64Options kUrl =
    OptionsOf(ttd::Base64Variant::kUrl, true, ttd::Base64DecodeMode::kStrict);
const Base64Options kUnpadded =
    OptionsOf(ttd::Base64Variant::kStandard, false, ttd::Base64DecodeMode::kStrict);
const Base64Options kUrlUnpadded =
    OptionsOf(ttd::Base64Variant::kUrl, false, ttd::Base64DecodeMode::kStrict);
const Base64Options kForgiving =
    OptionsOf(ttd::Base64Variant::kStandard, true, ttd::Base64DecodeMode::kForgiving);
const Base64Options kLineBreaks =
    OptionsOf(ttd::Base64Variant::kStandard, true, ttd::Base64DecodeMode::kLineBreaks);
const Base64Options kIgnoreGarbage =
    OptionsOf(ttd::Base64Variant::kStandard, true, ttd::Base64DecodeMode::kIgnoreGarbage);

Base64Options InLines(std::size_t lineLength, ttd::Base64LineEnd lineEnd) {
    Base64Options options = kStandard;
    options.lineLength = lineLength;
    options.lineEnd = lineEnd;
    return options;
}

std::string Encode(const std::vector<unsigned char>& bytes, const Base64Options& options) {
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    ttd::Base64EncodeToScalar(text.data(), bytes.data(), bytes.size(), options);
    return text;
}

Texts& TextsFor(std::size_t length) {
    static std::map<std::size_t, Texts> cache;
    Texts& texts = cache[length];
    if (!texts.text.empty()) return texts;

    std::mt19937 random(4648);
    std::vector<unsigned char> bytes(length);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<unsigned char>(random()); });
    const std::string standard = Encode(bytes, kStandard);
    const std::pair<const char*, std::string> forms[] = {
        {"standard", standard},
        {"url", Encode(bytes, kUrl)},
        {"unpadded", Encode(bytes, kUnpadded)},
        {"url_unpadded", Encode(bytes, kUrlUnpadded)},
        {"mime", Wrapped(standard, 76, "\r\n")},
        {"pem", Wrapped(standard, 64, "\n")},
        {"coreutils", Wrapped(standard, 76, "\n")},
        {"pem_crlf", Wrapped(standard, 64, "\r\n")},
    };
    const std::size_t slot = (standard.size() * 2 + 4096) / 4096 * 4096;
    const std::size_t slots = std::size(forms) + 3;  // the bytes and two destinations
    texts.arena.resize(slots * slot + 4096);
    unsigned char* base = texts.arena.data();
    base += (4096 - reinterpret_cast<std::uintptr_t>(base) % 4096) % 4096;
    std::copy(bytes.begin(), bytes.end(), base);
    texts.bytes = base;
    for (std::size_t n = 0; n < std::size(forms); ++n) {
        unsigned char* at = base + (n + 1) * slot;
        std::copy(forms[n].second.begin(), forms[n].second.end(), at);
        texts.text[forms[n].first] =
            std::string_view(reinterpret_cast<const char*>(at), forms[n].second.size());
    }
    texts.encoded = reinterpret_cast<char*>(base + (slots - 2) * slot + 2048);
    texts.decoded = base + (slots - 1) * slot + 2048;
    return texts;
}

using Decoder = char* (*)(char*, const char*, int);
using Encoder = char* (*)(char*, const unsigned char*, int);

// The demo's functions on the same path, for comparison.
std::pair<Decoder, Encoder> DemoFunctionsOf(const std::string& path) {
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (path == "AVX2") return {ttd::Base64DecodeAvx2, ttd::Base64EncodeAvx2};
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    if (path == "AVX-512") return {ttd::Base64DecodeAvx512Vbmi, ttd::Base64EncodeAvx512Vbmi};
#endif
    if (path == "scalar") return {ttd::Base64DecodeScalar, ttd::Base64EncodeScalar};
    return {Base64Decode, Base64Encode};
}

void CountBytes(benchmark::State& state, std::size_t length) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

void DecodeDemo(benchmark::State& state, Decoder decode, std::size_t length) {
    Texts& texts = TextsFor(length);
    const std::string_view text = texts.text["standard"];
    char* dest = reinterpret_cast<char*>(texts.decoded);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(decode(dest, text.data(), static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    CountBytes(state, length);
}

// `decode` is a path's function, or the public one itself (not the tests'
// wrapper of it), which the demo's rows call directly too.
template <typename Decode>
void DecodeChecked(benchmark::State& state, Decode decode, std::size_t length,
                   const std::string& form, Base64Options options) {
    Texts& texts = TextsFor(length);
    const std::string_view text = texts.text[form];
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(
            decode(texts.decoded, length + 1, text.data(), text.size(), options));
        benchmark::ClobberMemory();
    }
    CountBytes(state, length);
}

void EncodeDemo(benchmark::State& state, Encoder encode, std::size_t length) {
    Texts& texts = TextsFor(length);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(encode(texts.encoded, texts.bytes, static_cast<int>(length)));
        benchmark::ClobberMemory();
    }
    CountBytes(state, length);
}

template <typename Encode>
void EncodeWithOptions(benchmark::State& state, Encode encode, std::size_t length,
                       Base64Options options) {
    Texts& texts = TextsFor(length);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(encode(texts.encoded, texts.bytes, length, options));
        benchmark::ClobberMemory();
    }
    CountBytes(state, length);
}

// Short texts from the empty one to 64 characters (48 bytes), whose ends
// cost most, with each remainder of the unpadded length by 4 and on either
// side of each path's hand-over, then long ones.
constexpr std::size_t kLengths[] = {0,  1,  2,  3,  6,  7,  8,  9,  12,      16,     24,
                                    27, 32, 36, 40, 45, 47, 48, 64, 4 << 10, 1 << 20};

void RegisterAll() {
    for (const CheckedPath& path : CheckedPathsThatRun()) {
        const std::string name = path.name;
        const auto demo = DemoFunctionsOf(name);
        for (std::size_t length : kLengths) {
            const std::string suffix = "/" + name + "/" + std::to_string(length);
            benchmark::RegisterBenchmark(("Decode/demo" + suffix).c_str(), DecodeDemo, demo.first,
                                         length);
            const std::pair<const char*, std::pair<const char*, Base64Options>> decoders[] = {
                {"strict", {"standard", kStandard}},
                {"forgiving", {"standard", kForgiving}},
                {"strict_url", {"url", kUrl}},
                {"strict_unpadded", {"unpadded", kUnpadded}},
                {"strict_url_unpadded", {"url_unpadded", kUrlUnpadded}},
                {"forgiving_mime", {"mime", kForgiving}},
                {"forgiving_pem", {"pem", kForgiving}},
                {"forgiving_coreutils", {"coreutils", kForgiving}},
                {"forgiving_pem_crlf", {"pem_crlf", kForgiving}},
                {"line_breaks", {"standard", kLineBreaks}},
                {"line_breaks_coreutils", {"coreutils", kLineBreaks}},
                {"line_breaks_pem", {"pem", kLineBreaks}},
                {"ignore_garbage", {"standard", kIgnoreGarbage}},
                {"ignore_garbage_mime", {"mime", kIgnoreGarbage}},
                {"ignore_garbage_pem", {"pem", kIgnoreGarbage}},
                {"ignore_garbage_coreutils", {"coreutils", kIgnoreGarbage}},
                {"ignore_garbage_pem_crlf", {"pem_crlf", kIgnoreGarbage}},
            };
            for (const auto& decoder : decoders) {
                const std::string decodeName = "Decode/" + std::string(decoder.first) + suffix;
                if (name == "public") {
                    benchmark::RegisterBenchmark(
                        decodeName.c_str(), DecodeChecked<decltype(&ttd::Base64DecodeTo)>,
                        &ttd::Base64DecodeTo, length, decoder.second.first, decoder.second.second);
                } else {
                    benchmark::RegisterBenchmark(
                        decodeName.c_str(), DecodeChecked<decltype(path.decode)>, path.decode,
                        length, decoder.second.first, decoder.second.second);
                }
            }
            benchmark::RegisterBenchmark(("Encode/demo" + suffix).c_str(), EncodeDemo, demo.second,
                                         length);
            const std::pair<const char*, Base64Options> encoders[] = {
                {"standard", kStandard},
                {"url", kUrl},
                {"unpadded", kUnpadded},
                {"lines76", InLines(76, ttd::Base64LineEnd::kLf)},
                {"mime", InLines(76, ttd::Base64LineEnd::kCrlf)},
                {"pem", InLines(64, ttd::Base64LineEnd::kLf)},
                {"lines100", InLines(100, ttd::Base64LineEnd::kLf)}};
            for (const auto& encoder : encoders) {
                const std::string encodeName = "Encode/" + std::string(encoder.first) + suffix;
                if (name == "public") {
                    benchmark::RegisterBenchmark(encodeName.c_str(),
                                                 EncodeWithOptions<decltype(&ttd::Base64EncodeTo)>,
                                                 &ttd::Base64EncodeTo, length, encoder.second);
                } else {
                    benchmark::RegisterBenchmark(encodeName.c_str(),
                                                 EncodeWithOptions<decltype(path.encode)>,
                                                 path.encode, length, encoder.second);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
