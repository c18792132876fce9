// SPDX-License-Identifier: MIT
// Every vector path of the codec that the CPU runs, against the scalar path,
// on arbitrary input, taken as bytes to encode and as text to decode: they
// must write the same bytes and nothing else. Each path is chosen by the
// CPU's features, whichever path the public functions take. Sources are heap
// blocks of exactly the input's size, so AddressSanitizer sees any read past
// them; destinations are junk-filled with a margin on both sides, compared
// whole.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base64_paths.h"
#include "expected_path.h"
#include "fuzz_check.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

namespace {

namespace ttd = text_transform_demo;

constexpr std::size_t kMargin = 32;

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
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#endif
