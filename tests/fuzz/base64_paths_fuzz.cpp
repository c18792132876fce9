// SPDX-License-Identifier: MIT
// Every vector path of the codec that the CPU runs, against the scalar path,
// on arbitrary input, taken as bytes to encode and as text to decode: they
// must write the same bytes and nothing else, and the codec with options
// must also give the same status, position and count, in every mode, with
// room enough and with room for half the bytes. Each path is chosen by the
// CPU's features, whichever path the public functions take. Sources are heap
// blocks of exactly the input's size, so AddressSanitizer sees any read past
// them; destinations are junk-filled with a margin on both sides, compared
// whole.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base64_options.h"
#include "base64_paths.h"
#include "checked_paths.h"
#include "expected_path.h"
#include "fuzz_check.h"

namespace {

namespace ttd = text_transform_demo;

constexpr std::size_t kMargin = 32;
constexpr unsigned char kJunk = 0x5A;

// The codec with options: what a path did, the destination block whole.
struct Outcome {
    ttd::Base64DecodeResult result;
    std::size_t length;
    std::vector<unsigned char> block;

    bool operator==(const Outcome& other) const {
        return result.status == other.result.status && result.position == other.result.position &&
               result.written == other.result.written && length == other.length &&
               block == other.block;
    }
};

Outcome Decoded(const CheckedPath& path, const char* text, std::size_t size, std::size_t capacity,
                const ttd::Base64Options& options) {
    Outcome outcome{{}, 0, std::vector<unsigned char>(kMargin + capacity + kMargin, kJunk)};
    outcome.result = path.decode(outcome.block.data() + kMargin, capacity, text, size, options);
    return outcome;
}

Outcome Encoded(const CheckedPath& path, const unsigned char* bytes, std::size_t size,
                const ttd::Base64Options& options) {
    const std::size_t room = ttd::Base64EncodedLength(size, options);
    Outcome outcome{{}, 0, std::vector<unsigned char>(room + kMargin, kJunk)};
    outcome.length =
        path.encode(reinterpret_cast<char*>(outcome.block.data()), bytes, size, options);
    return outcome;
}

// Every path of the codec with options gives what the scalar one gives.
void CheckCheckedPaths(const unsigned char* src, std::size_t size) {
    static const std::vector<CheckedPath> paths = CheckedPathsThatRun();
    const char* text = reinterpret_cast<const char*>(src);
    const std::size_t room = ttd::Base64DecodedLengthMax(size);
    for (ttd::Base64Variant variant : {ttd::Base64Variant::kStandard, ttd::Base64Variant::kUrl}) {
        for (const auto& modeAndPadding :
             {std::make_pair(ttd::Base64DecodeMode::kStrict, true),
              std::make_pair(ttd::Base64DecodeMode::kStrict, false),
              std::make_pair(ttd::Base64DecodeMode::kForgiving, true),
              std::make_pair(ttd::Base64DecodeMode::kLineBreaks, true),
              std::make_pair(ttd::Base64DecodeMode::kIgnoreGarbage, true)}) {
            const ttd::Base64Options options =
                OptionsOf(variant, modeAndPadding.second, modeAndPadding.first);
            for (std::size_t capacity : {room, room / 2}) {
                const Outcome expected = Decoded(paths.front(), text, size, capacity, options);
                for (auto path = paths.begin() + 1; path != paths.end(); ++path) {
                    FuzzCheck(Decoded(*path, text, size, capacity, options) == expected,
                              "every checked decoder gives what the scalar one gives");
                }
            }
            // Encoding reads the alphabet and the padding alone.
            if (options.mode != ttd::Base64DecodeMode::kStrict) continue;
            const Outcome expected = Encoded(paths.front(), src, size, options);
            for (auto path = paths.begin() + 1; path != paths.end(); ++path) {
                FuzzCheck(Encoded(*path, src, size, options) == expected,
                          "every encoder with options writes the same text");
            }
        }
    }
}

}  // namespace

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

namespace {

template <typename Call>
std::vector<char> DestinationAfter(std::size_t room, Call call) {
    std::vector<char> block(kMargin + room + kMargin, '\x5A');
    FuzzCheck(call(block.data() + kMargin) == block.data() + kMargin, "returns dest");
    return block;
}

using Encoder = char* (*)(char*, const unsigned char*, int);
using Decoder = char* (*)(char*, const char*, int);

struct VectorPath {
    Encoder encode;
    Decoder decode;
};

// Each vector path this CPU runs; says on standard error which it leaves out.
std::vector<VectorPath> PathsThatRun() {
    std::vector<VectorPath> paths;
    if (CpuRunsAvx2Path()) {
        paths.push_back({ttd::Base64EncodeAvx2, ttd::Base64DecodeAvx2});
    } else {
        std::fprintf(stderr, "left out: the AVX2 path (this CPU has no AVX2)\n");
    }
    if (CpuRunsAvx512VbmiPath()) {
        paths.push_back({ttd::Base64EncodeAvx512Vbmi, ttd::Base64DecodeAvx512Vbmi});
    } else {
        std::fprintf(stderr,
                     "left out: the AVX-512 VBMI path (this CPU lacks one of AVX-512 F, BW, "
                     "VBMI and BMI2)\n");
    }
    return paths;
}

const std::vector<VectorPath> kPaths = PathsThatRun();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<unsigned char[]> src(new unsigned char[size]);
    std::memcpy(src.get(), data, size);
    const int length = static_cast<int>(size);
    const char* text = reinterpret_cast<const char*>(src.get());
    const std::size_t textRoom = 4 * ((size + 2) / 3) + 1;
    const std::size_t bytesRoom = 3 * (size / 4) + 1;
    const std::vector<char> expectedText = DestinationAfter(
        textRoom, [&](char* dest) { return ttd::Base64EncodeScalar(dest, src.get(), length); });
    const std::vector<char> expectedBytes = DestinationAfter(
        bytesRoom, [&](char* dest) { return ttd::Base64DecodeScalar(dest, text, length); });

    for (const VectorPath& path : kPaths) {
        FuzzCheck(DestinationAfter(
                      textRoom, [&](char* dest) { return path.encode(dest, src.get(), length); }) ==
                      expectedText,
                  "both encoders write the same bytes");
        FuzzCheck(DestinationAfter(bytesRoom,
                                   [&](char* dest) { return path.decode(dest, text, length); }) ==
                      expectedBytes,
                  "both decoders write the same bytes");
    }
    CheckCheckedPaths(src.get(), size);
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<unsigned char[]> src(new unsigned char[size]);
    std::memcpy(src.get(), data, size);
    CheckCheckedPaths(src.get(), size);
    return 0;
}

#endif
