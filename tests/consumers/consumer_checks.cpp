// SPDX-License-Identifier: MIT
// Built by outside projects against the libraries, with the include lines a
// user writes: the checks that published results come out. Compiled into a
// program, or into a consumer's own shared library.

#include "consumer_checks.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "text_transform_demo/base64.h"
#include "text_transform_demo/rc4.h"
#include "text_transform_demo/version.h"

namespace {

bool Check(bool holds, const char* what) {
    if (!holds) std::fprintf(stderr, "failed: %s\n", what);
    return holds;
}

// RFC 4648, section 10, extended by one letter: "hello" is "aGVsbG8=".
bool Base64Works() {
    const unsigned char bytes[] = {'h', 'e', 'l', 'l', 'o'};
    char text[9];
    char decoded[7];
    Base64Encode(text, bytes, sizeof bytes);
    Base64Decode(decoded, text, 8);
    return Check(std::strcmp(text, "aGVsbG8=") == 0, "\"hello\" encodes to aGVsbG8=") &&
           Check(std::strcmp(decoded, "hello") == 0, "aGVsbG8= decodes to \"hello\"");
}

// The codec with options, as a C++11 caller sets them, and from C++14 on as
// an aggregate: RFC 4648's "foobar" without padding in the URL alphabet is
// "Zm9vYmFy", and "aGVsbG8" (unpadded, by hand) is "hello".
bool CheckedCodecWorks() {
    namespace ttd = text_transform_demo;
#if __cplusplus >= 201402L
    const ttd::Base64Options unpadded{ttd::Base64Variant::kUrl, false};
#else
    ttd::Base64Options unpadded;
    unpadded.variant = ttd::Base64Variant::kUrl;
    unpadded.padding = false;
#endif
    char text[8];
    const std::size_t length = ttd::Base64EncodeTo(text, "foobar", 6, unpadded);
    unsigned char bytes[5];
    const ttd::Base64DecodeResult decoded =
        ttd::Base64DecodeTo(bytes, sizeof bytes, "aGVsbG8", 7, unpadded);
    return Check(length == 8 && std::memcmp(text, "Zm9vYmFy", 8) == 0,
                 "\"foobar\" encodes to Zm9vYmFy") &&
           Check(decoded.status == ttd::Base64Status::kOk && decoded.written == 5 &&
                     std::memcmp(bytes, "hello", 5) == 0,
                 "aGVsbG8 decodes to \"hello\"");
}

// Wikipedia, "RC4": "Plaintext" under the key "Key".
bool Rc4Works() {
    const char expected[] = "\xbb\xf3\x16\xe8\xd9\x40\xaf\x0a\xd3";
    char text[] = "Plaintext";
    CRC4 cipher;
    cipher.Crypt(text, "Key");
    const bool encrypted = Check(std::strcmp(text, expected) == 0, "RC4 of \"Plaintext\"");
    cipher.Crypt(text, "Key");
    return encrypted && Check(std::strcmp(text, "Plaintext") == 0, "RC4 restores \"Plaintext\"");
}

// The version header's numbers and its string both say 0.4.0.
bool VersionIsKnown() {
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d.%d.%d", TEXT_TRANSFORM_DEMO_VERSION_MAJOR,
                  TEXT_TRANSFORM_DEMO_VERSION_MINOR, TEXT_TRANSFORM_DEMO_VERSION_PATCH);
    return Check(std::strcmp(numbers, "0.4.0") == 0, "the version numbers are 0, 4 and 0") &&
           Check(std::strcmp(TEXT_TRANSFORM_DEMO_VERSION_STRING, "0.4.0") == 0,
                 "the version string is \"0.4.0\"");
}

}  // namespace

int RunConsumerChecks() {
    const bool base64 = Base64Works();
    const bool checked = CheckedCodecWorks();
    const bool rc4 = Rc4Works();
    const bool version = VersionIsKnown();
    if (!base64 || !checked || !rc4 || !version) return 1;
    std::printf("consumer: Base64 and RC4 give the published results\n");
    return 0;
}
