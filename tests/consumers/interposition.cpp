// SPDX-License-Identifier: MIT
// A program with a global of its own under the name of the codec's alphabet,
// here the URL-safe one. Linked with the shared library, it must leave the
// library's encoder alone: the library binds its own references to its own
// alphabet. (Linked statically, the two definitions clash at link time.)

#include <cstdio>
#include <cstring>

#include "text_transform_demo/base64.h"

const char Base64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int main() {
    // fb fb ff is 111110 111111 101111 111111: the values 62, 63, 47 and 63.
    const unsigned char bytes[] = {0xFB, 0xFB, 0xFF};
    char text[5];
    Base64Encode(text, bytes, sizeof bytes);
    if (std::strcmp(text, "+/v/") != 0) {
        std::fprintf(stderr, "failed: fb fb ff encoded to %s, not +/v/\n", text);
        return 1;
    }
    std::printf("interposition: the library keeps its own alphabet\n");
    return 0;
}
