// SPDX-License-Identifier: MIT
// The demo's C functions, alone in their object: nothing else in the library
// refers to them, so a program with functions of these names of its own links
// with the rest of the static library.
#include "text_transform_demo/base64.h"

#include "base64_demo.h"

char* Base64Encode(char* dest, const unsigned char* src, int srcLen) noexcept {
    return text_transform_demo::Base64EncodeDemo<true>(dest, src, srcLen);
}

char* Base64Decode(char* dest, const char* src, int srcLen) noexcept {
    return text_transform_demo::Base64DecodeDemo<true>(dest, src, srcLen);
}
