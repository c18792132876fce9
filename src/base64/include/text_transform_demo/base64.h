// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_H
#define TEXT_TRANSFORM_DEMO_BASE64_H

// Base64 of RFC 4648 section 4: the standard alphabet, "=" padding, no line
// breaks. Base64Encode and Base64Decode work on caller-supplied buffers,
// allocate nothing, throw nothing, keep no state and return `dest`; they do not
// validate their arguments. This part of the header, the two functions and
// their tables, is C as well as C++ (C99 and C++11 on), with C linkage.
//
// From C++17 on, Base64EncodeToString and Base64DecodeToString give the same
// results as strings of any length; they allocate their result and nothing
// else.

#include <stdint.h>

#include "text_transform_demo/export.h"

#ifdef __cplusplus
#define TEXT_TRANSFORM_DEMO_NOEXCEPT noexcept
extern "C" {
#else
#define TEXT_TRANSFORM_DEMO_NOEXCEPT
#endif

// The 64 characters of the alphabet, in value order, followed by a NUL.
TEXT_TRANSFORM_DEMO_API extern const char Base64Alphabet[65];

// The inverse of Base64Alphabet, indexed by the unsigned value of a byte: each
// alphabet character maps to its value 0..63, every other byte ("=", NUL and all
// bytes from 0x80 up included) to 64.
TEXT_TRANSFORM_DEMO_API extern const uint8_t Base64DecodeTable[256];

// Writes the Base64 text of the `srcLen` bytes at `src` to `dest`: exactly
// 4 * ceil(srcLen / 3) characters, then one NUL, and nothing beyond it. Reads
// exactly those `srcLen` bytes; NUL bytes among them are data.
//
// `dest` MUST have room for 4 * ceil(srcLen / 3) + 1 bytes and MUST NOT overlap
// `src` (the text runs ahead of the source); otherwise the call writes past
// `dest` or reads bytes it has already overwritten.
//
// A `srcLen` of zero or less is the empty source: no byte is read and `dest`
// receives only the NUL.
TEXT_TRANSFORM_DEMO_API char* Base64Encode(char* dest, const unsigned char* src,
                                           int srcLen) TEXT_TRANSFORM_DEMO_NOEXCEPT;

// Decodes the first `srcLen` characters at `src` into `dest`, without
// validating them, and never reads past them. Only whole groups of four
// characters are decoded: G = srcLen / 4 groups (0 when srcLen is zero or less);
// a trailing partial group of one to three characters is ignored.
//
// Each group yields three bytes from the values of its characters; a character
// outside the alphabet counts as the value 64 by the same formulas, so garbage
// in gives garbage out, never an error. Only the last group's third and fourth
// characters are tested for "=": a "=" third leaves one byte of that group, a
// "=" fourth (with a third that is not "=") leaves two. The decoded bytes (which
// may hold NULs) are followed by zero bytes up to and including dest[3G];
// nothing past dest[3G] is written. The output length is not returned.
//
// `dest` MUST have room for 3G + 1 bytes, even when padding makes the output
// shorter, and MUST NOT overlap `src` (the pad test reads the last group after
// every group has been written); otherwise the call writes past `dest` or
// decodes bytes it has already overwritten.
TEXT_TRANSFORM_DEMO_API char* Base64Decode(char* dest, const char* src,
                                           int srcLen) TEXT_TRANSFORM_DEMO_NOEXCEPT;

#ifdef __cplusplus
}  // extern "C"
#endif

#if defined(__cplusplus) && __cplusplus >= 201703L

#include <string>
#include <string_view>

namespace text_transform_demo {

// Returns the Base64 text of `bytes`: exactly the 4 * ceil(n / 3) characters
// that Base64Encode writes for them, without the NUL. NUL bytes are data, and
// the length may be any size_t.
//
// Only the result's allocation can fail: it throws std::length_error where the
// text would exceed std::string::max_size(), or std::bad_alloc.
TEXT_TRANSFORM_DEMO_API std::string Base64EncodeToString(std::string_view bytes);

// Returns the bytes that Base64Decode writes for `text`, without validating it,
// and exactly as many as it decodes: for G = text.size() / 4 whole groups,
// 3G - P bytes, where P is 2 if the last group's third character is "=", 1 if
// only its fourth is, and 0 otherwise. Decoded NULs are kept, trailing ones
// included ("AAAA" gives three zero bytes); a trailing partial group is
// ignored, and only the text's last group is tested for "=", whatever its
// length.
//
// Only the result's allocation can fail: it throws std::length_error where the
// result would exceed std::string::max_size(), or std::bad_alloc.
TEXT_TRANSFORM_DEMO_API std::string Base64DecodeToString(std::string_view text);

}  // namespace text_transform_demo

#endif

#endif  // TEXT_TRANSFORM_DEMO_BASE64_H
