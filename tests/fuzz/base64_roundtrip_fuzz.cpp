// SPDX-License-Identifier: MIT
// Encoding then decoding arbitrary bytes, NUL bytes included, gives them back;
// the text has the RFC 4648 length, alphabet and padding. Both destinations
// are exactly as large as the functions promise to need.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_check.h"
#include "text_transform_demo/base64.h"

namespace {

bool InAlphabet(char c) { return c != '\0' && std::strchr(Base64Alphabet, c) != nullptr; }

void CheckTextForm(const char* text, std::size_t sourceLength) {
    const std::size_t length = 4 * ((sourceLength + 2) / 3);
    const std::size_t pads = (3 - sourceLength % 3) % 3;
    FuzzCheck(std::strlen(text) == length, "text length is 4 * ceil(n / 3)");
    for (std::size_t n = 0; n < length; ++n) {
        FuzzCheck(n < length - pads ? InAlphabet(text[n]) : text[n] == '=',
                  "alphabet characters, then only the padding");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<unsigned char[]> source(new unsigned char[size]);
    std::memcpy(source.get(), data, size);
    const std::size_t textRoom = 4 * ((size + 2) / 3) + 1;
    std::unique_ptr<char[]> text(new char[textRoom]);
    Base64Encode(text.get(), source.get(), static_cast<int>(size));
    CheckTextForm(text.get(), size);

    const int textLength = static_cast<int>(textRoom - 1);
    const std::size_t decodedRoom = 3 * static_cast<std::size_t>(textLength / 4) + 1;
    std::unique_ptr<char[]> decoded(new char[decodedRoom]);
    Base64Decode(decoded.get(), text.get(), textLength);
    FuzzCheck(std::memcmp(decoded.get(), source.get(), size) == 0, "the bytes come back");
    for (std::size_t n = size; n < decodedRoom; ++n) {
        FuzzCheck(decoded[n] == '\0', "zero bytes after the decoded ones");
    }
    return 0;
}
