// SPDX-License-Identifier: MIT
// Throughput of the codec and the cipher beside OpenSSL's. Each set of peers
// runs on the same buffers; bytes per second count the plain bytes: the
// encoder's source, the decoder's output, the cipher's text. Every path of the
// codec that the CPU runs is measured alone beside the public functions, and
// memcpy of exactly the bytes each codec writes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"
#include "text_transform_demo/rc4.h"

// The low-level RC4 interface is deprecated in OpenSSL 3 but is its plainest RC4.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rc4.h>

namespace {

namespace ttd = text_transform_demo;

// Keys of 16 bytes, and of 1 and 3 bytes (the demo's key has 3), cut from one text.
constexpr char kKeyBytes[] = "0123456789abcdef";

std::string KeyOf(const benchmark::State& state) {
    return std::string(kKeyBytes, static_cast<std::size_t>(state.range(1)));
}

// `count` elements of a buffer that BuffersFor places.
template <typename T>
struct Placed {
    T* start = nullptr;
    std::size_t count = 0;

    T* data() const { return start; }
    std::size_t size() const { return count; }
};

struct Buffers {
    std::vector<char> codecArea;           // holds the three buffers below
    Placed<unsigned char> bytes;           // the plain bytes, none of them NUL
    Placed<char> text;                     // their Base64 text and its NUL
    Placed<char> decoded;                  // room for the decoder's output
    std::vector<char> cipherText;          // the bytes again, as a NUL-terminated text
    std::vector<unsigned char> rc4Output;  // OpenSSL's RC4 of them, kept apart
    std::vector<char> copyArea;            // memcpy's source and destination
};

// How far apart a buffer of `count` bytes and the one after it lie: 2 KiB
// apart modulo 4 KiB. At a distance near a multiple of 4 KiB, a CPU that
// matches loads against earlier stores by their low 12 address bits would
// make the loads from one wait on unrelated stores to the other. memcpy's
// source and destination lie as far apart.
std::size_t CopyDistance(std::size_t count) { return (count + 4095) / 4096 * 4096 + 2048; }

// The codec's buffers in one area: each is the source of the one after it,
// the bytes the encoder's, the text the decoder's.
void PlaceCodecBuffers(Buffers& buffers, std::size_t length) {
    const std::size_t textSize = 4 * ((length + 2) / 3) + 1;
    const std::size_t decodedSize = 3 * (textSize - 1) / 4 + 1;
    const std::size_t textOffset = CopyDistance(length);
    const std::size_t decodedOffset = textOffset + CopyDistance(textSize);
    buffers.codecArea.resize(decodedOffset + decodedSize);
    char* area = buffers.codecArea.data();
    buffers.bytes = {reinterpret_cast<unsigned char*>(area), length};
    buffers.text = {area + textOffset, textSize};
    buffers.decoded = {area + decodedOffset, decodedSize};
}

Buffers& BuffersFor(std::size_t length) {
    static std::map<std::size_t, Buffers> cache;
    Buffers& buffers = cache[length];
    if (buffers.codecArea.empty()) {
        PlaceCodecBuffers(buffers, length);
        for (std::size_t n = 0; n < length; ++n) {
            buffers.bytes.data()[n] = static_cast<unsigned char>(1 + n * 131 % 255);
        }
        Base64Encode(buffers.text.data(), buffers.bytes.data(), static_cast<int>(length));
        buffers.cipherText.assign(buffers.bytes.data(), buffers.bytes.data() + length);
        buffers.cipherText.push_back('\0');
        buffers.rc4Output.resize(length);
        buffers.copyArea.resize(CopyDistance(buffers.text.size()) + buffers.text.size());
    }
    return buffers;
}

Buffers& BuffersFor(const benchmark::State& state) {
    return BuffersFor(static_cast<std::size_t>(state.range(0)));
}

int Length(const Buffers& buffers) { return static_cast<int>(buffers.bytes.size()); }
int TextLength(const Buffers& buffers) { return static_cast<int>(buffers.text.size() - 1); }

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

using Encoder = char* (*)(char*, const unsigned char*, int);
using Decoder = char* (*)(char*, const char*, int);

void RunEncoder(benchmark::State& state, Encoder encode) {
    Buffers& buffers = BuffersFor(state);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(
            encode(buffers.text.data(), buffers.bytes.data(), Length(buffers)));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void RunDecoder(benchmark::State& state, Decoder decode) {
    Buffers& buffers = BuffersFor(state);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(
            decode(buffers.decoded.data(), buffers.text.data(), TextLength(buffers)));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void RunCopy(benchmark::State& state, std::size_t count) {
    char* from = BuffersFor(state).copyArea.data();
    char* to = from + CopyDistance(count);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(std::memcpy(to, from, count));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_Base64Encode(benchmark::State& state) { RunEncoder(state, Base64Encode); }
void BM_Base64EncodeScalar(benchmark::State& state) { RunEncoder(state, ttd::Base64EncodeScalar); }
void BM_EVP_EncodeBlock(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    auto* text = reinterpret_cast<unsigned char*>(buffers.text.data());
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(text, buffers.bytes.data(), Length(buffers)));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
void BM_MemcpyEncodedText(benchmark::State& state) {
    RunCopy(state, BuffersFor(state).text.size());
}

void BM_Base64Decode(benchmark::State& state) { RunDecoder(state, Base64Decode); }
void BM_Base64DecodeScalar(benchmark::State& state) { RunDecoder(state, ttd::Base64DecodeScalar); }
void BM_EVP_DecodeBlock(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    auto* decoded = reinterpret_cast<unsigned char*>(buffers.decoded.data());
    const auto* text = reinterpret_cast<const unsigned char*>(buffers.text.data());
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(decoded, text, TextLength(buffers)));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
void BM_MemcpyDecodedBytes(benchmark::State& state) {
    RunCopy(state, BuffersFor(state).decoded.size());
}

// The string forms, beside a caller that sizes a std::string itself and
// calls the C function into it. Both allocate and fill a new string on every
// call, as a caller keeping each result must.
void BM_Base64EncodeToString(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    const std::string_view bytes(reinterpret_cast<const char*>(buffers.bytes.data()),
                                 buffers.bytes.size());
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(ttd::Base64EncodeToString(bytes));
    }
    CountBytes(state);
}
void BM_Base64EncodeIntoCallersString(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    for ([[maybe_unused]] auto _ : state) {
        std::string text(static_cast<std::size_t>(TextLength(buffers)), '\0');
        Base64Encode(text.data(), buffers.bytes.data(), Length(buffers));
        benchmark::DoNotOptimize(text);
    }
    CountBytes(state);
}
void BM_Base64DecodeToStringUnchecked(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    const std::string_view text(buffers.text.data(), buffers.text.size() - 1);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(ttd::Base64DecodeToStringUnchecked(text));
    }
    CountBytes(state);
}
// The caller works the decoded length out from the pad characters itself.
void BM_Base64DecodeIntoCallersString(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    const int textLength = TextLength(buffers);
    const char* last = buffers.text.data() + textLength - 4;
    const std::size_t padded = last[2] == '=' ? 2 : (last[3] == '=' ? 1 : 0);
    for ([[maybe_unused]] auto _ : state) {
        std::string bytes(3 * static_cast<std::size_t>(textLength / 4), '\0');
        Base64Decode(bytes.data(), buffers.text.data(), textLength);
        bytes.resize(bytes.size() - padded);
        benchmark::DoNotOptimize(bytes);
    }
    CountBytes(state);
}

// Each vector path alone, where the CPU has what it needs, whichever path the
// public functions take.
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
void BM_Base64EncodeAvx2(benchmark::State& state) {
    if (!CpuRunsAvx2Path()) {
        state.SkipWithError("this CPU has no AVX2");
        return;
    }
    RunEncoder(state, ttd::Base64EncodeAvx2);
}
void BM_Base64DecodeAvx2(benchmark::State& state) {
    if (!CpuRunsAvx2Path()) {
        state.SkipWithError("this CPU has no AVX2");
        return;
    }
    RunDecoder(state, ttd::Base64DecodeAvx2);
}
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
constexpr char kNoAvx512Vbmi[] = "this CPU lacks one of AVX-512 F, BW, VBMI and BMI2";
void BM_Base64EncodeAvx512Vbmi(benchmark::State& state) {
    if (!CpuRunsAvx512VbmiPath()) {
        state.SkipWithError(kNoAvx512Vbmi);
        return;
    }
    RunEncoder(state, ttd::Base64EncodeAvx512Vbmi);
}
void BM_Base64DecodeAvx512Vbmi(benchmark::State& state) {
    if (!CpuRunsAvx512VbmiPath()) {
        state.SkipWithError(kNoAvx512Vbmi);
        return;
    }
    RunDecoder(state, ttd::Base64DecodeAvx512Vbmi);
}
#endif

// Each Crypt call keys the cipher afresh, so the peer sets its key on every
// iteration too.
void BM_CRC4_Crypt(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    const std::string key = KeyOf(state);
    CRC4 cipher;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(cipher.Crypt(buffers.cipherText.data(), key.c_str()));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// OpenSSL's RC4 yields NUL bytes, so it writes to a buffer of its own: in
// place, it would cut short the text that CRC4 is measured on.
void BM_OpenSSL_RC4(benchmark::State& state) {
    Buffers& buffers = BuffersFor(state);
    const auto* text = reinterpret_cast<const unsigned char*>(buffers.cipherText.data());
    const std::string key = KeyOf(state);
    RC4_KEY schedule;
    for ([[maybe_unused]] auto _ : state) {
        RC4_set_key(&schedule, static_cast<int>(key.size()),
                    reinterpret_cast<const unsigned char*>(key.data()));
        RC4(&schedule, buffers.bytes.size(), text, buffers.rc4Output.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

}  // namespace

#define CODEC_SIZES Arg(48)->Arg(64)->Arg(4 << 10)->Arg(48 << 10)->Arg(1 << 20)
BENCHMARK(BM_Base64Encode)->CODEC_SIZES;
BENCHMARK(BM_Base64EncodeScalar)->CODEC_SIZES;
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
BENCHMARK(BM_Base64EncodeAvx2)->CODEC_SIZES;
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
BENCHMARK(BM_Base64EncodeAvx512Vbmi)->CODEC_SIZES;
#endif
BENCHMARK(BM_EVP_EncodeBlock)->CODEC_SIZES;
BENCHMARK(BM_MemcpyEncodedText)->CODEC_SIZES;
BENCHMARK(BM_Base64Decode)->CODEC_SIZES;
BENCHMARK(BM_Base64DecodeScalar)->CODEC_SIZES;
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
BENCHMARK(BM_Base64DecodeAvx2)->CODEC_SIZES;
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
BENCHMARK(BM_Base64DecodeAvx512Vbmi)->CODEC_SIZES;
#endif
BENCHMARK(BM_EVP_DecodeBlock)->CODEC_SIZES;
BENCHMARK(BM_MemcpyDecodedBytes)->CODEC_SIZES;

#define STRING_SIZES Arg(64)->Arg(4 << 10)->Arg(1 << 20)
BENCHMARK(BM_Base64EncodeToString)->STRING_SIZES;
BENCHMARK(BM_Base64EncodeIntoCallersString)->STRING_SIZES;
BENCHMARK(BM_Base64DecodeToStringUnchecked)->STRING_SIZES;
BENCHMARK(BM_Base64DecodeIntoCallersString)->STRING_SIZES;

// Text length, key length.
#define RC4_CASES \
    Args({64, 16})->Args({4 << 10, 16})->Args({1 << 20, 16})->Args({64, 1})->Args({64, 3})
BENCHMARK(BM_CRC4_Crypt)->RC4_CASES;
BENCHMARK(BM_OpenSSL_RC4)->RC4_CASES;

int main(int argc, char** argv) {
    benchmark::AddCustomContext("Base64Encode and Base64Decode take",
                                std::string("the ") + PathName(ttd::Base64PublicPath()) + " path");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
