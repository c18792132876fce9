// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_H
#define TEXT_TRANSFORM_DEMO_BASE64_H

// Base64 of RFC 4648, in two families of functions.
//
// Base64Encode and Base64Decode: the standard alphabet (section 4), "="
// padding, no line breaks, int lengths, and a decoder that does not validate
// its input. They work on caller-supplied buffers, allocate nothing, throw
// nothing, keep no state and return `dest`. This part of the header, the two
// functions and their tables, is C as well as C++ (C99 and C++11 on), with C
// linkage. From C++17 on, Base64EncodeToString and Base64DecodeToString give
// the same results as strings of any length.
//
// For text from outside, C++11 and later have Base64EncodeTo and
// Base64DecodeTo in namespace text_transform_demo: either alphabet, with or
// without padding, size_t lengths, and a decoder that checks its input
// (strictly, or forgivingly as browsers do) and reports what is wrong and
// where. Neither allocates, throws or keeps state.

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

#ifdef __cplusplus

#include <cstddef>

// Marks a result that is a mistake to ignore. Before C++17 the attribute does
// not exist, and Clang rejects it there under -Wpedantic.
#if __cplusplus >= 201703L
#define TEXT_TRANSFORM_DEMO_NODISCARD [[nodiscard]]
#else
#define TEXT_TRANSFORM_DEMO_NODISCARD
#endif

namespace text_transform_demo {

// Which 64 characters stand for the values 0..63. Both alphabets share
// A-Z a-z 0-9 for 0..61; the standard one (RFC 4648 section 4) has "+" and
// "/" for 62 and 63, the URL- and file-name-safe one (section 5) "-" and "_".
enum class Base64Variant : unsigned char { kStandard, kUrl };

// How Base64DecodeTo reads a text; both are described there.
enum class Base64DecodeMode : unsigned char { kStrict, kForgiving };

// The options of Base64EncodedLength, Base64EncodeTo and Base64DecodeTo. An
// aggregate from C++14 on: Base64Options{Base64Variant::kUrl, false}. In C++11
// set its members one by one. The defaults are RFC 4648's canonical form.
struct Base64Options {
    Base64Variant variant = Base64Variant::kStandard;
    // Encoding writes "=" to fill the last group to four characters (true) or
    // leaves the group short (false). Strict decoding requires that padding
    // (true) or refuses any "=" (false); forgiving decoding ignores this.
    bool padding = true;
    // Decoding only.
    Base64DecodeMode mode = Base64DecodeMode::kStrict;
};

// Why Base64DecodeTo stopped; see there for each case.
enum class Base64Status : unsigned char {
    kOk,
    kInvalidCharacter,
    kInvalidPadding,
    kInvalidLength,
    kNonZeroPadBits,
    kOutputTooSmall,
};

struct Base64DecodeResult {
    Base64Status status;
    // kOk: srcLen. Otherwise the index in the text at which decoding stopped,
    // as Base64DecodeTo says for each status.
    std::size_t position;
    // How many bytes were written to the destination, from its start; nothing
    // beyond them was written.
    std::size_t written;
};

// The number of characters Base64EncodeTo writes for `srcLen` bytes:
// 4 * ceil(srcLen / 3) with padding, ceil(4 * srcLen / 3) without. Where that
// number would be SIZE_MAX or more, returns SIZE_MAX: no buffer can be that
// large, so a caller that allocates what this returns fails there. Only
// `options.padding` matters.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::size_t Base64EncodedLength(
    std::size_t srcLen, Base64Options options = {}) noexcept;

// A destination capacity that always suffices for Base64DecodeTo to decode
// `srcLen` characters, whatever they are and whatever the options:
// 3 * floor(srcLen / 4) + floor(3 * (srcLen % 4) / 4). It never exceeds
// srcLen.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::size_t Base64DecodedLengthMax(
    std::size_t srcLen) noexcept;

// Writes the Base64 text of the `srcLen` bytes at `src` to `dest`, in the
// alphabet of `options.variant`, with "=" padding if `options.padding`, and
// returns its length, Base64EncodedLength(srcLen, options). It writes exactly
// those characters: no NUL, and nothing beyond them. It reads exactly the
// `srcLen` bytes; NUL bytes among them are data. `options.mode` plays no part.
//
// `dest` MUST have room for Base64EncodedLength(srcLen, options) characters
// and MUST NOT overlap `src` (the text runs ahead of the source); otherwise
// the call writes past `dest` or reads bytes it has already overwritten.
// `src` may be null where `srcLen` is 0, and `dest` where the length is 0.
//
// Where Base64EncodedLength(srcLen, options) is SIZE_MAX, nothing is read or
// written and SIZE_MAX is returned.
TEXT_TRANSFORM_DEMO_API std::size_t Base64EncodeTo(char* dest, const void* src, std::size_t srcLen,
                                                   Base64Options options = {}) noexcept;

// Decodes the `srcLen` characters at `src` into `dest`, checking them, and
// never reads outside them nor writes past `destCapacity` bytes.
//
// Strict mode (the default) accepts exactly RFC 4648's canonical texts in
// the alphabet of `options.variant`: only its 64 characters, no whitespace;
// with `options.padding`, a length that is a multiple of 4, with "=" only as
// the last one or two characters, filling the last group; without it, no "="
// at all and a length whose remainder by 4 is not 1. The bits that the last
// group's last character holds beyond its bytes must be zero (section 3.5).
//
// Forgiving mode is the "forgiving-base64 decode" of the WHATWG Infra
// Standard, which browsers' atob() runs, in the alphabet of
// `options.variant`: ASCII whitespace (tab, LF, FF, CR, space) is skipped
// wherever it stands, padding included; one or two "=" may end a text whose
// length without whitespace is a multiple of 4, and none may stand elsewhere;
// a last group of 2 or 3 characters needs no padding, one of 1 character is an
// error; every other character outside the alphabet is an error (so "+" and
// "/" are in URL text, and "-" and "_" in standard text); bits beyond the last
// group's bytes are ignored. `options.padding` plays no part.
//
// The text decodes group by group: four alphabet characters (with their "=",
// and in forgiving mode without whitespace), or the text's last, shorter
// group. A group's bytes are written once the group is found valid, and
// decoding stops at the first group that is not:
//
// - kOk: the whole text is valid and decoded; `position` is `srcLen`.
// - kInvalidCharacter: the character at `position` is outside the alphabet
//   and is not "=" (nor, in forgiving mode, whitespace), wherever it stands.
// - kInvalidPadding: the character at `position` is "=" where none can stand,
//   or an alphabet character after the padding.
// - kNonZeroPadBits (strict mode): the "=" at `position` ends the text with
//   non-zero unused bits in the character before it; or (strict, without
//   padding) the text ends, at `position` = `srcLen`, with such bits.
// - kInvalidLength: the text ends, at `position` = `srcLen`, where it could
//   still have gone on to a valid one: inside a group or its padding.
// - kOutputTooSmall: the valid group whose first alphabet character is at
//   `position` has bytes that do not all fit in `destCapacity`. The text from
//   `position` on was not examined, so a caller can go on decoding from
//   there into more room.
//
// In every case `position` is the first character at which the text can no
// longer become a valid one (kOutputTooSmall aside), and `written` counts the
// bytes of the whole groups before the group that stopped decoding. Worked
// cases (text, then status at position, written):
//
//   strict, padding     QUJD         kOk at 4, 3 bytes 41 42 43
//                       QR==         kNonZeroPadBits at 2, 0 ("QR" could still
//                                    go on as "QRAA")
//                       AA=C         kInvalidPadding at 3, 0
//                       AA=@         kInvalidCharacter at 3, 0
//                       AA=          kInvalidLength at 3, 0
//                       A@AA         kInvalidCharacter at 1, 0
//                       QUJDQQ==A    kInvalidPadding at 8, 4
//   strict, no padding  QR           kNonZeroPadBits at 2, 0
//                       QQ           kOk at 2, 1 byte 41
//                       QUJDQ        kInvalidLength at 5, 3
//   forgiving           A            kInvalidLength at 1, 0
//                       AB           kOk at 2, 1 byte 00
//                       AB=          kInvalidLength at 3, 0
//                       AB= =        kOk at 5, 1 byte 00
//                       AAAA=        kInvalidPadding at 4, 3
//                       A===         kInvalidPadding at 1, 0
//                       " QQ==\n"    kOk at 6, 1 byte 41
//
// Empty text, and in forgiving mode text of whitespace alone, decodes to
// nothing with kOk. Base64DecodedLengthMax(srcLen) bytes of room always
// suffice, so that kOutputTooSmall does not occur.
//
// `dest` MUST NOT overlap `src`: a group's bytes may be written before
// characters after it are read, and overwritten characters would be decoded.
// `src` may be null where `srcLen` is 0, and `dest` where `destCapacity` is 0.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API Base64DecodeResult
Base64DecodeTo(void* dest, std::size_t destCapacity, const char* src, std::size_t srcLen,
               Base64Options options = {}) noexcept;

}  // namespace text_transform_demo

#endif  // __cplusplus

#if defined(__cplusplus) && __cplusplus >= 201703L

#include <stdexcept>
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

// Returns the text that Base64EncodeTo writes for `bytes` with `options`.
// With the default options it is the text of Base64EncodeToString(bytes).
//
// Only the result's allocation can fail: it throws std::length_error where the
// text would exceed std::string::max_size(), or std::bad_alloc.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::string Base64EncodeToString(
    std::string_view bytes, Base64Options options);

// What Base64DecodeToStringChecked throws for a text that is not valid: the
// status and position that Base64DecodeTo reports for it. Derived from
// std::runtime_error, since the fault lies in data from outside, not in the
// program.
class TEXT_TRANSFORM_DEMO_API Base64DecodeError : public std::runtime_error {
public:
    Base64DecodeError(Base64Status status, std::size_t position);
    ~Base64DecodeError() override;
    Base64DecodeError(const Base64DecodeError&) = default;
    Base64DecodeError& operator=(const Base64DecodeError&) = default;

    Base64Status status() const noexcept { return status_; }
    std::size_t position() const noexcept { return position_; }

private:
    Base64Status status_;
    std::size_t position_;
};

// Returns the bytes that Base64DecodeTo decodes from `text` with `options`,
// exactly as many as the text holds, NULs included.
//
// A text that is not valid throws Base64DecodeError with Base64DecodeTo's
// status and position. An exception rather than a result type, because the
// decoded bytes are the function's value, as they are of the other string
// forms; a caller who wants the outcome as a value, without exceptions, has
// Base64DecodeTo, which reports the same. Allocating the result can throw
// std::bad_alloc.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::string Base64DecodeToStringChecked(
    std::string_view text, Base64Options options = {});

}  // namespace text_transform_demo

#endif

#endif  // TEXT_TRANSFORM_DEMO_BASE64_H
