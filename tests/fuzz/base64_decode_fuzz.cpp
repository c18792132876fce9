// SPDX-License-Identifier: MIT
// The decoder on arbitrary characters: whatever they are, it reads only the
// `srcLen` characters and writes only its 3 * (srcLen / 4) + 1 bytes, both
// heap blocks of exactly that size so that AddressSanitizer sees any step out.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_check.h"
#include "text_transform_demo/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int srcLen = static_cast<int>(size);
    std::unique_ptr<char[]> src(new char[size]);
    std::memcpy(src.get(), data, size);
    const std::size_t room = 3 * static_cast<std::size_t>(srcLen / 4) + 1;
    std::unique_ptr<char[]> dest(new char[room]);

    FuzzCheck(Base64Decode(dest.get(), src.get(), srcLen) == dest.get(), "returns dest");
    FuzzCheck(dest[room - 1] == '\0', "the last byte of room is a NUL");
    return 0;
}
