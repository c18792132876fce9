// SPDX-License-Identifier: MIT
// An outside project's C program (C99): calls the demo's C functions and
// reads their tables, and runs the checked decoder's table of worked cases,
// which the C++ tests share, through the C API; exits 0 when all give the
// published or worked results.

#include <stdio.h>
#include <string.h>

#include "../../support/base64_decoder_cases.h"
#include "text_transform_demo/base64.h"
#include "text_transform_demo/ttd_base64.h"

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

// Each worked case: its status, position and bytes, and nothing written past
// them; and every description is one line that names the offset.
static int DecodesCase(const struct decoder_case* c) {
    unsigned char dest[kRoom];
    char line[160];
    char offset[32];
    size_t i;
    int untouched = 1;
    ttd_base64_result result;
    memset(dest, kJunk, sizeof dest);
    result = ttd_base64_decode(dest, sizeof dest, c->text, c->text_length, *c->options);
    for (i = result.written; i < sizeof dest; ++i) untouched = untouched && dest[i] == kJunk;
    ttd_base64_describe(line, sizeof line, result, c->text, c->text_length, *c->options);
    sprintf(offset, "offset %lu:", (unsigned long)c->position);
    return Check(result.status == c->status && result.position == c->position &&
                     result.written == c->written_length &&
                     memcmp(dest, c->written, c->written_length) == 0 && untouched &&
                     (c->status == TTD_BASE64_OK || strstr(line, offset) != NULL),
                 "the C API's decoding", c->text);
}

int main(void) {
    int ok = TablesHold();
    size_t i;
    for (i = 0; i < sizeof kVectors / sizeof kVectors[0]; ++i) {
        ok = EncodesVector(kVectors[i].bytes, kVectors[i].text) && ok;
        ok = DecodesVector(kVectors[i].bytes, kVectors[i].text) && ok;
    }
    for (i = 0; i < sizeof kDecoderCases / sizeof kDecoderCases[0]; ++i) {
        ok = DecodesCase(&kDecoderCases[i]) && ok;
    }
    if (!ok) return 1;
    printf("C consumer: Base64 gives the results of RFC 4648, section 10, and the worked cases\n");
    return 0;
}
