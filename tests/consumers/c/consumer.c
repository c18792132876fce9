// SPDX-License-Identifier: MIT
// An outside project's C program (C99): calls the codec's C functions and
// reads its tables, and exits 0 when they give the published results.

#include <stdio.h>
#include <string.h>

#include "text_transform_demo/base64.h"

// The test vectors of RFC 4648, section 10.
static const struct {
    const char* bytes;
    const char* text;
} kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

enum { kJunk = 0x5A, kRoom = 16 };

static int Check(int holds, const char* what, const char* bytes) {
    if (!holds) fprintf(stderr, "failed: %s of \"%s\"\n", what, bytes);
    return holds;
}

// The encoder writes the text and its NUL, and nothing past them.
static int EncodesVector(const char* bytes, const char* text) {
    char dest[kRoom];
    const size_t length = strlen(text);
    memset(dest, kJunk, sizeof dest);
    Base64Encode(dest, (const unsigned char*)bytes, (int)strlen(bytes));
    return Check(memcmp(dest, text, length + 1) == 0 && dest[length + 1] == kJunk, "encoding",
                 bytes);
}

// The decoder writes the bytes, then zero bytes up to dest[3G] for G groups,
// and nothing past them.
static int DecodesVector(const char* bytes, const char* text) {
    char dest[kRoom];
    const size_t length = strlen(text);
    const size_t written = 3 * (length / 4) + 1;
    size_t i;
    int zeros = 1;
    memset(dest, kJunk, sizeof dest);
    Base64Decode(dest, text, (int)length);
    for (i = strlen(bytes); i < written; ++i) zeros = zeros && dest[i] == 0;
    return Check(memcmp(dest, bytes, strlen(bytes)) == 0 && zeros && dest[written] == kJunk,
                 "decoding", bytes);
}

// The tables: RFC 4648, section 4, Table 1; "=" is no character of the alphabet.
static int TablesHold(void) {
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return Check(strcmp(Base64Alphabet, alphabet) == 0, "the alphabet", "") &&
           Check(Base64DecodeTable['A'] == 0 && Base64DecodeTable['/'] == 63 &&
                     Base64DecodeTable['='] == 64,
                 "the decode table", "");
}

int main(void) {
    int ok = TablesHold();
    size_t i;
    for (i = 0; i < sizeof kVectors / sizeof kVectors[0]; ++i) {
        ok = EncodesVector(kVectors[i].bytes, kVectors[i].text) && ok;
        ok = DecodesVector(kVectors[i].bytes, kVectors[i].text) && ok;
    }
    if (!ok) return 1;
    printf("C consumer: Base64 gives the results of RFC 4648, section 10\n");
    return 0;
}
