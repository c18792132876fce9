// SPDX-License-Identifier: MIT
// A program with C functions of its own under the names of the codec's demo
// functions, Base64Encode and Base64Decode, which are common names, that
// calls only the rest of the library: the codec with options, its container
// forms and presets, and its C functions. Linked with the static library, the
// objects it pulls in must neither define those names nor need them; linked
// with the shared library, the library's own references bind to its own
// definitions. Built with OWN_ALPHABET (with the shared library only: linked
// statically, the two definitions clash), it also has a global of its own
// under the name of the codec's alphabet, here the URL-safe one, which the
// library must leave alone. C++11 and later.

#include <cstdio>
#include <cstring>
#include <string>

#include "text_transform_demo/base64.h"
#include "text_transform_demo/ttd_base64.h"

#ifdef OWN_ALPHABET
const char Base64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
#endif

// The program's own functions, which write what no codec would.
char* Base64Encode(char* dest, const unsigned char*, int) noexcept {
    static const char kOwn[] = "own encoder";
    std::memcpy(dest, kOwn, sizeof kOwn);
    return dest;
}

char* Base64Decode(char* dest, const char*, int) noexcept {
    static const char kOwn[] = "own decoder";
    std::memcpy(dest, kOwn, sizeof kOwn);
    return dest;
}

namespace {

namespace ttd = text_transform_demo;

bool Check(bool holds, const char* what) {
    if (!holds) std::fprintf(stderr, "failed: %s\n", what);
    return holds;
}

}  // namespace

int main() {
    // fb fb ff is 111110 111111 101111 111111: the values 62, 63, 47 and 63,
    // "+/v/" in the standard alphabet.
    const std::string bytes = "\xFB\xFB\xFF";
    char text[5] = {0};
    const std::size_t length = ttd::Base64EncodeTo(text, bytes.data(), bytes.size());
    char cText[4];
    const ttd_base64_result cEncoded =
        ttd_base64_encode(cText, sizeof cText, bytes.data(), bytes.size(), ttd_base64_standard);
    char own[16];
    const bool ok =
        Check(length == 4 && std::strcmp(text, "+/v/") == 0, "Base64EncodeTo gives +/v/") &&
        Check(cEncoded.written == 4 && std::memcmp(cText, "+/v/", 4) == 0,
              "ttd_base64_encode gives +/v/") &&
        Check(ttd::Base64EncodeToString(bytes, ttd::Base64Standard()) == "+/v/",
              "Base64EncodeToString gives +/v/") &&
        Check(ttd::Base64DecodeToString("+/v/") == bytes, "Base64DecodeToString gives fb fb ff") &&
        Check(ttd::Base64DecodeToStringUnchecked("+/v/") == bytes,
              "Base64DecodeToStringUnchecked gives fb fb ff") &&
        Check(std::strcmp(Base64Encode(own, nullptr, 0), "own encoder") == 0 &&
                  std::strcmp(Base64Decode(own, nullptr, 0), "own decoder") == 0,
              "the program's own functions are the ones it calls");
    if (!ok) return 1;
    std::printf("interposition: the library keeps to its own functions and tables\n");
    return 0;
}
