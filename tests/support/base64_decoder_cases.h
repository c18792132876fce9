/* SPDX-License-Identifier: MIT */
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_DECODER_CASES_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_DECODER_CASES_H

/* The checked decoder's worked cases, in C99 that C++ compiles too, so that
 * the C++ tests and the C consumer run the same table through their own
 * API. Worked by hand from the rules; `written` is what the whole groups
 * before the one that stops decoding hold. */

#include <stddef.h>

#include "text_transform_demo/ttd_base64.h"

/* Pairs encoded inputs with decoding options and the outcome the decoder must produce: a status,
   the index where it stopped and the bytes it had written by then. A caller walks the table,
   decodes each row's text through its own API and compares all three results, on failing rows as
   well as successful ones. The rows are positional initialisers that use the option objects and
   shorthand macros defined above them, so member order, definitions and table must stay in step.
   The shorthands are undefined after the table, while the option objects and the table remain
   visible to the including file. */
struct decoder_case {
    /* Encoded input, to be passed together with its length, because a row may hold a NUL or a byte
       from 0x80 up. Where plain char is signed, "\x80" is a negative value and must be converted
       to unsigned char before it is compared or used as an index. */
    const char* text;
    /* Comes from sizeof on the literal minus its terminator: "\x80\0 " counts 3, where strlen
       would stop at 1. A row built from a char pointer instead of a literal would get the size of
       the pointer here. */
    size_t text_length;
    /* Borrowed pointer to an object with static storage duration; its address is a constant
       expression, which C requires in the initialiser of a static table. */
    const ttd_base64_options* options;
    /* Reason decoding stopped, or OK when the whole text was taken. What follows a lone "="
       decides between two errors: in "AA=C" the C belongs to the alphabet and counts as a
       character after the padding, while in "AA=@" the @ is an invalid character. */
    ttd_base64_status status;
    /* Zero-based index into the original text, skipped bytes included. It equals the text length
       for OK and for an invalid length; for a bad character or misplaced "=" it is that byte's
       index. For non-zero pad bits it lies just past the last data character: 2 in "QR==", and 7,
       the end, in the unpadded "QUJDQUJ". */
    size_t position;
    /* Expected output on failure too. A padded group counts as whole once its last "=" is read, so
       "QUJDQQ==A" still yields ABCA, whereas "QUJDQQ=\xFF" breaks inside its second group and
       yields ABC. */
    const char* written;
    /* Needed because output can contain NULs: "AAAA=" must have written three zero bytes before it
       fails, which a string comparison would take for empty output. */
    size_t written_length;
};

/* A literal and its length, NULs inside it included. */
#define TTD_CASE_BYTES(literal) literal, sizeof(literal) - 1

/* Padding is required, unused bits must be zero and a line feed is an error. */
#define TTD_STRICT &ttd_base64_standard
/* Any "=" is refused, so "QQ==" stops at 2 without output. A last group of two or three characters
   is accepted if its unused bits are zero; a single character, as in "QUJDQ", cannot fill a byte
   and is an invalid length. */
#define TTD_UNPADDED &ttd_base64_standard_unpadded
/* Padding may be left out but not left half done: "AB" decodes, "AB=" is an invalid length, and
   "AB= =" decodes because the space between is skipped. */
#define TTD_FORGIVING &ttd_base64_forgiving
/* Here "-" is 62 and "_" is 63, and "+" and "/" are refused. Padding is accepted, as "QQ==" before
   the trailing characters shows. */
#define TTD_URL &ttd_base64_url
/* "-_8" has the values 62, 63 and 60, bits 111110 111111 111100, giving FB FF with 00 left over,
   so the check of unused bits passes. */
#define TTD_URL_UNPADDED &ttd_base64_url_unpadded

/* Shows that the alphabet and the mode are independent: "PDw_Pz8+" gets past the "_" at 3 and
   stops at the "+" at 7, while the standard forgiving options stop at the "_". */
static const ttd_base64_options ttd_url_forgiving = {TTD_BASE64_URL, 1, TTD_BASE64_FORGIVING,
                                                     TTD_BASE64_LF, 0};
/* Padding ends a group here, not the text: "QQ==QUJD" gives A and then ABC, where the strict
   options would stop at index 4. */
static const ttd_base64_options ttd_line_breaks = {TTD_BASE64_STANDARD, 1, TTD_BASE64_LINE_BREAKS,
                                                   TTD_BASE64_LF, 0};
/* Without padding, which these modes do not look at. */
static const ttd_base64_options ttd_url_line_breaks = {TTD_BASE64_URL, 0, TTD_BASE64_LINE_BREAKS,
                                                       TTD_BASE64_LF, 0};
/* "=" is never dropped as garbage. In "@@==" both @ vanish, leaving padding with no data before
   it, so the error is at index 2; dropped bytes still count towards the position. */
static const ttd_base64_options ttd_ignore_garbage = {TTD_BASE64_STANDARD, 1,
                                                      TTD_BASE64_IGNORE_GARBAGE, TTD_BASE64_LF, 0};
/* The alphabet decides what is dropped and therefore how characters group. "PDw/Pz8+" makes two
   whole groups in the standard alphabet, but loses two characters here and ends in a group of two,
   which is refused although padding is set to 0. */
static const ttd_base64_options ttd_url_ignore_garbage = {
    TTD_BASE64_URL, 0, TTD_BASE64_IGNORE_GARBAGE, TTD_BASE64_LF, 0};

static const struct decoder_case kDecoderCases[] = {
    /* Strict, padded. */
    {TTD_CASE_BYTES("QUJD"), TTD_STRICT, TTD_BASE64_OK, 4, TTD_CASE_BYTES("ABC")},
    /* R is 010001: 0001 left over. */
    {TTD_CASE_BYTES("QR=="), TTD_STRICT, TTD_BASE64_NON_ZERO_PAD_BITS, 2, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QQ=="), TTD_STRICT, TTD_BASE64_OK, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QUI="), TTD_STRICT, TTD_BASE64_OK, 4, TTD_CASE_BYTES("AB")},
    /* J is 001001: 01 left over. */
    {TTD_CASE_BYTES("QUJ="), TTD_STRICT, TTD_BASE64_NON_ZERO_PAD_BITS, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("AA=C"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("AA=@"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("AA="), TTD_STRICT, TTD_BASE64_INVALID_LENGTH, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("A@AA"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 1, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("A==="), TTD_STRICT, TTD_BASE64_INVALID_PADDING, 1, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("===="), TTD_STRICT, TTD_BASE64_INVALID_PADDING, 0, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QUJDQQ"), TTD_STRICT, TTD_BASE64_INVALID_LENGTH, 6, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJDQQ==A"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 8,
     TTD_CASE_BYTES("ABCA")},
    {TTD_CASE_BYTES("QUJDQQ==="), TTD_STRICT, TTD_BASE64_INVALID_PADDING, 8,
     TTD_CASE_BYTES("ABCA")},
    {TTD_CASE_BYTES("QUJD\nQUJD"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 4,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJD-_"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 4, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJD\x80QUJ"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 4,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJDQQ=\xFF"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 7,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES(""), TTD_STRICT, TTD_BASE64_OK, 0, TTD_CASE_BYTES("")},
    /* Strict, unpadded. */
    {TTD_CASE_BYTES("QR"), TTD_UNPADDED, TTD_BASE64_NON_ZERO_PAD_BITS, 2, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QQ"), TTD_UNPADDED, TTD_BASE64_OK, 2, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QUI"), TTD_UNPADDED, TTD_BASE64_OK, 3, TTD_CASE_BYTES("AB")},
    {TTD_CASE_BYTES("QUJDQ"), TTD_UNPADDED, TTD_BASE64_INVALID_LENGTH, 5, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QQ=="), TTD_UNPADDED, TTD_BASE64_INVALID_PADDING, 2, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QUJDQUJ"), TTD_UNPADDED, TTD_BASE64_NON_ZERO_PAD_BITS, 7,
     TTD_CASE_BYTES("ABC")},
    /* Forgiving. */
    {TTD_CASE_BYTES("A"), TTD_FORGIVING, TTD_BASE64_INVALID_LENGTH, 1, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("AB"), TTD_FORGIVING, TTD_BASE64_OK, 2, TTD_CASE_BYTES("\0")},
    {TTD_CASE_BYTES("AB="), TTD_FORGIVING, TTD_BASE64_INVALID_LENGTH, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("AB= ="), TTD_FORGIVING, TTD_BASE64_OK, 5, TTD_CASE_BYTES("\0")},
    {TTD_CASE_BYTES("AAAA="), TTD_FORGIVING, TTD_BASE64_INVALID_PADDING, 4,
     TTD_CASE_BYTES("\0\0\0")},
    {TTD_CASE_BYTES("A==="), TTD_FORGIVING, TTD_BASE64_INVALID_PADDING, 1, TTD_CASE_BYTES("")},
    /* Unused bits are ignored. */
    {TTD_CASE_BYTES("QR=="), TTD_FORGIVING, TTD_BASE64_OK, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES(" Q\tQ\n=\r=\f "), TTD_FORGIVING, TTD_BASE64_OK, 10, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES(" \n\t "), TTD_FORGIVING, TTD_BASE64_OK, 4, TTD_CASE_BYTES("")},
    /* VT is no space. */
    {TTD_CASE_BYTES("QUJD\x0BQUJD"), TTD_FORGIVING, TTD_BASE64_INVALID_CHARACTER, 4,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJDQQ==Q"), TTD_FORGIVING, TTD_BASE64_CHARACTER_AFTER_PADDING, 8,
     TTD_CASE_BYTES("ABCA")},
    {TTD_CASE_BYTES("QUJDQQ== @"), TTD_FORGIVING, TTD_BASE64_INVALID_CHARACTER, 9,
     TTD_CASE_BYTES("ABCA")},
    {TTD_CASE_BYTES("QU JD Q"), TTD_FORGIVING, TTD_BASE64_INVALID_LENGTH, 7, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("PDw_Pz8-"), TTD_FORGIVING, TTD_BASE64_INVALID_CHARACTER, 3,
     TTD_CASE_BYTES("")},
    /* The URL alphabet. */
    {TTD_CASE_BYTES("PDw_Pz8-"), TTD_URL, TTD_BASE64_OK, 8, TTD_CASE_BYTES("<<\?\?\?>")},
    {TTD_CASE_BYTES("PDw/Pz8+"), TTD_URL, TTD_BASE64_INVALID_CHARACTER, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("PDw_Pz8+"), &ttd_url_forgiving, TTD_BASE64_INVALID_CHARACTER, 7,
     TTD_CASE_BYTES("<<?")},
    {TTD_CASE_BYTES("-_8"), TTD_URL_UNPADDED, TTD_BASE64_OK, 3, TTD_CASE_BYTES("\xFB\xFF")},
    {TTD_CASE_BYTES("-_8="), TTD_URL_UNPADDED, TTD_BASE64_INVALID_PADDING, 3, TTD_CASE_BYTES("")},
    /* After the padding, a character of the variant's alphabet, of the values
     * 0, 61, 62 and 63, is a character after the padding; one of the other
     * variant's is a character outside the alphabet. */
    {TTD_CASE_BYTES("QQ==A"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 4,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==9"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 4,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==+"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 4,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==/"), TTD_STRICT, TTD_BASE64_CHARACTER_AFTER_PADDING, 4,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==_"), TTD_STRICT, TTD_BASE64_INVALID_CHARACTER, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==A"), TTD_URL, TTD_BASE64_CHARACTER_AFTER_PADDING, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==9"), TTD_URL, TTD_BASE64_CHARACTER_AFTER_PADDING, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==-"), TTD_URL, TTD_BASE64_CHARACTER_AFTER_PADDING, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==_"), TTD_URL, TTD_BASE64_CHARACTER_AFTER_PADDING, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ==/"), TTD_URL, TTD_BASE64_INVALID_CHARACTER, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== A"), TTD_FORGIVING, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== 9"), TTD_FORGIVING, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== +"), TTD_FORGIVING, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== /"), TTD_FORGIVING, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== -"), TTD_FORGIVING, TTD_BASE64_INVALID_CHARACTER, 5, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== A"), &ttd_url_forgiving, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== 9"), &ttd_url_forgiving, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== -"), &ttd_url_forgiving, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== _"), &ttd_url_forgiving, TTD_BASE64_CHARACTER_AFTER_PADDING, 5,
     TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QQ== +"), &ttd_url_forgiving, TTD_BASE64_INVALID_CHARACTER, 5,
     TTD_CASE_BYTES("A")},
    /* Line breaks: LF skipped anywhere, padding in any group, unused bits
     * ignored, every group whole. */
    {TTD_CASE_BYTES("QQ==QUJD"), &ttd_line_breaks, TTD_BASE64_OK, 8, TTD_CASE_BYTES("AABC")},
    {TTD_CASE_BYTES("QUI=\nQQ==\n"), &ttd_line_breaks, TTD_BASE64_OK, 10, TTD_CASE_BYTES("ABA")},
    {TTD_CASE_BYTES("QU\nJD\n"), &ttd_line_breaks, TTD_BASE64_OK, 6, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QQ=\n="), &ttd_line_breaks, TTD_BASE64_OK, 5, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("\n\n"), &ttd_line_breaks, TTD_BASE64_OK, 2, TTD_CASE_BYTES("")},
    /* R is 010001 and J 001001: their bits past the bytes are not checked. */
    {TTD_CASE_BYTES("QR=="), &ttd_line_breaks, TTD_BASE64_OK, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QUJ="), &ttd_line_breaks, TTD_BASE64_OK, 4, TTD_CASE_BYTES("AB")},
    {TTD_CASE_BYTES("QUJDQQ"), &ttd_line_breaks, TTD_BASE64_INVALID_LENGTH, 6,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJDQQ=\n"), &ttd_line_breaks, TTD_BASE64_INVALID_LENGTH, 8,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QQ=A"), &ttd_line_breaks, TTD_BASE64_CHARACTER_AFTER_PADDING, 3,
     TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QQ==="), &ttd_line_breaks, TTD_BASE64_INVALID_PADDING, 4, TTD_CASE_BYTES("A")},
    {TTD_CASE_BYTES("QUJD\n="), &ttd_line_breaks, TTD_BASE64_INVALID_PADDING, 5,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("Q==="), &ttd_line_breaks, TTD_BASE64_INVALID_PADDING, 1, TTD_CASE_BYTES("")},
    /* CR and space are errors, as every byte but LF outside the alphabet. */
    {TTD_CASE_BYTES("QU\r\nJD"), &ttd_line_breaks, TTD_BASE64_INVALID_CHARACTER, 2,
     TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QUJD QUJD"), &ttd_line_breaks, TTD_BASE64_INVALID_CHARACTER, 4,
     TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QUJD-_"), &ttd_line_breaks, TTD_BASE64_INVALID_CHARACTER, 4,
     TTD_CASE_BYTES("ABC")},
    /* A short last group needs its padding, whatever `padding` says. */
    {TTD_CASE_BYTES("-_8"), &ttd_url_line_breaks, TTD_BASE64_INVALID_LENGTH, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("-_8=\n"), &ttd_url_line_breaks, TTD_BASE64_OK, 5, TTD_CASE_BYTES("\xFB\xFF")},
    /* Ignore garbage: every byte outside the alphabet and "=" dropped, then
     * as with line breaks. */
    {TTD_CASE_BYTES("QU\r\nJ D!"), &ttd_ignore_garbage, TTD_BASE64_OK, 8, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QU-_JD"), &ttd_ignore_garbage, TTD_BASE64_OK, 6, TTD_CASE_BYTES("ABC")},
    {TTD_CASE_BYTES("QQ==\n!QUJD"), &ttd_ignore_garbage, TTD_BASE64_OK, 10, TTD_CASE_BYTES("AABC")},
    {TTD_CASE_BYTES("\x80\0 "), &ttd_ignore_garbage, TTD_BASE64_OK, 3, TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("@@=="), &ttd_ignore_garbage, TTD_BASE64_INVALID_PADDING, 2,
     TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QQ=!A"), &ttd_ignore_garbage, TTD_BASE64_CHARACTER_AFTER_PADDING, 4,
     TTD_CASE_BYTES("")},
    {TTD_CASE_BYTES("QUJDQ!"), &ttd_ignore_garbage, TTD_BASE64_INVALID_LENGTH, 6,
     TTD_CASE_BYTES("ABC")},
    /* "/" and "+" are garbage in URL text: PDwP gives 3C 3C 0F, z8 is short. */
    {TTD_CASE_BYTES("PDw/Pz8+"), &ttd_url_ignore_garbage, TTD_BASE64_INVALID_LENGTH, 8,
     TTD_CASE_BYTES("<<\x0F")},
};

#undef TTD_STRICT
#undef TTD_UNPADDED
#undef TTD_FORGIVING
#undef TTD_URL
#undef TTD_URL_UNPADDED

#endif /* TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_DECODER_CASES_H */
