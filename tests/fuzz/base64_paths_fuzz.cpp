// SPDX-License-Identifier: MIT
// Both paths of the codec on arbitrary input, taken as bytes to encode and as
// text to decode: they must write the same bytes and nothing else. Sources
// are heap blocks of exactly the input's size, so AddressSanitizer sees any
// read past them; destinations are junk-filled with a margin on both sides,
// compared whole.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base64_paths.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ttd::Base64PublicPath() != ttd::Base64Path::kAvx2) return 0;  // nothing to compare with
    std::unique_ptr<unsigned char[]> src(new unsigned char[size]);
    std::memcpy(src.get(), data, size);
    const int length = static_cast<int>(size);

    const std::size_t textRoom = 4 * ((size + 2) / 3) + 1;
    FuzzCheck(
        DestinationAfter(
            textRoom, [&](char* dest) { return ttd::Base64EncodeAvx2(dest, src.get(), length); }) ==
            DestinationAfter(
                textRoom,
                [&](char* dest) { return ttd::Base64EncodeScalar(dest, src.get(), length); }),
        "both encoders write the same bytes");

    const char* text = reinterpret_cast<const char*>(src.get());
    const std::size_t bytesRoom = 3 * (size / 4) + 1;
    FuzzCheck(
        DestinationAfter(bytesRoom,
                         [&](char* dest) { return ttd::Base64DecodeAvx2(dest, text, length); }) ==
            DestinationAfter(
                bytesRoom, [&](char* dest) { return ttd::Base64DecodeScalar(dest, text, length); }),
        "both decoders write the same bytes");
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#endif
