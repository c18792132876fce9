// SPDX-License-Identifier: MIT
// The cipher on an arbitrary key and NUL-free text, taken from the input as
// the key, one NUL, then the text (further NULs dropped). The result keeps its
// length, holds no NUL, equals published RC4 with the NUL-avoidance rule at
// every position, and a second call restores the text. An empty key must leave
// the text as it was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "oracle.h"
#include "text_transform_demo/rc4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string key = input.substr(0, split);
    std::string text = split < input.size() ? input.substr(split + 1) : std::string();
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());

    const std::string expected = key.empty() ? text : oracle::Rc4WithNulAvoidance(text, key);
    std::string buffer = text;
    CRC4 cipher;
    FuzzCheck(cipher.Crypt(buffer.data(), key.c_str()) == buffer.data(), "returns text");
    FuzzCheck(std::strlen(buffer.c_str()) == text.size(), "same length, no NUL");
    FuzzCheck(buffer == expected, "published RC4 with the NUL-avoidance rule");
    cipher.Crypt(buffer.data(), key.c_str());
    FuzzCheck(buffer == text, "the second call restores the text");
    return 0;
}
