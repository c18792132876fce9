// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_H
#define TEXT_TRANSFORM_DEMO_BASE64_H

// Base64 of RFC 4648, in two families of functions.
//
// For text from outside, C++11 and later have, in namespace
// text_transform_demo, the codec with options: either alphabet, with or
// without padding, size_t lengths, and a decoder that checks its input
// (strictly, or forgivingly as browsers do) and reports what is wrong and
// where. Base64EncodeTo and Base64DecodeTo work on caller-supplied buffers and
// neither allocate, throw nor keep state; Base64EncodeToString,
// Base64DecodeToString and the other container forms allocate their result
// and throw Base64DecodeError for a text that is not valid. C programs reach
// the same codec through text_transform_demo/ttd_base64.h.
//
// Base64Encode and Base64Decode are the demo's: the standard alphabet
// (section 4), "=" padding, no line breaks, int lengths, and a decoder that
// does not validate its input. They work on caller-supplied buffers, allocate
// nothing, throw nothing, keep no state and return `dest`. This part of the
// header, the two functions and their tables, is C as well as C++ (C99 and
// C++11 on), with C linkage. Base64DecodeToStringUnchecked gives the demo
// decoder's bytes as a string.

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
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>
#if __cplusplus >= 201703L
#include <string_view>
#endif

// Marks a result that is a mistake to ignore. Before C++17 the attribute does
// not exist, and Clang rejects it there under -Wpedantic; GCC's own
// warn_unused_result would not yield even to a cast to void.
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
// kStrict: RFC 4648's canonical text. kForgiving: browsers' atob().
// kLineBreaks: what coreutils' "base64 -d" reads. kIgnoreGarbage: the same
// with every byte outside the alphabet dropped first, "base64 -d -i".
enum class Base64DecodeMode : unsigned char { kStrict, kForgiving, kLineBreaks, kIgnoreGarbage };

// What ends each line of wrapped text: LF, or CR LF.
enum class Base64LineEnd : unsigned char { kLf, kCrlf };

// The options of every function of the codec with options. The defaults are
// RFC 4648's canonical form, kBase64Standard below. An aggregate from C++14
// on: Base64Options{Base64Variant::kUrl, false}; in C++11 take a preset or set
// the members one by one.
struct Base64Options {
    Base64Variant variant = Base64Variant::kStandard;
    // Encoding writes "=" to fill the last group to four characters (true) or
    // leaves the group short (false). Strict decoding requires that padding
    // (true) or refuses any "=" (false); the other modes ignore this.
    bool padding = true;
    // Decoding only.
    Base64DecodeMode mode = Base64DecodeMode::kStrict;
    // Encoding only: what ends each line where `lineLength` is not 0.
    Base64LineEnd lineEnd = Base64LineEnd::kLf;
    // Encoding only: 0 writes the text as one line without a line end; any
    // other length cuts it into lines of that many characters, each followed
    // by `lineEnd`, and so is the last, shorter one, as coreutils' base64
    // writes. An empty text has no line.
    std::size_t lineLength = 0;
};

// The options users ask for by name, as functions in every C++ version, so
// that code written for C++11 compiles unchanged in later ones, and as
// constants from C++14 on. Both serve as default arguments.
//
// Base64Standard: the standard alphabet with padding, strict (RFC 4648
// section 4; Go's StdEncoding). The default.
inline Base64Options Base64Standard() { return Base64Options(); }
// Base64StandardUnpadded: the same without "=" (Go's RawStdEncoding).
inline Base64Options Base64StandardUnpadded() {
    Base64Options options;
    options.padding = false;
    return options;
}
// Base64Url: the URL- and file-name-safe alphabet with padding, strict
// (section 5; Go's URLEncoding).
inline Base64Options Base64Url() {
    Base64Options options;
    options.variant = Base64Variant::kUrl;
    return options;
}
// Base64UrlUnpadded: the same without "=" (Go's RawURLEncoding; the parts of
// a JSON Web Token).
inline Base64Options Base64UrlUnpadded() {
    Base64Options options;
    options.variant = Base64Variant::kUrl;
    options.padding = false;
    return options;
}
// Base64Forgiving: the standard alphabet, decoded as browsers' atob() does;
// encodes with padding.
inline Base64Options Base64Forgiving() {
    Base64Options options;
    options.mode = Base64DecodeMode::kForgiving;
    return options;
}

#if __cplusplus >= 201402L
#if __cplusplus >= 201703L
#define TEXT_TRANSFORM_DEMO_CONSTANT inline constexpr
#else
#define TEXT_TRANSFORM_DEMO_CONSTANT constexpr
#endif
TEXT_TRANSFORM_DEMO_CONSTANT Base64Options kBase64Standard{};
TEXT_TRANSFORM_DEMO_CONSTANT Base64Options kBase64StandardUnpadded{Base64Variant::kStandard, false};
TEXT_TRANSFORM_DEMO_CONSTANT Base64Options kBase64Url{Base64Variant::kUrl};
TEXT_TRANSFORM_DEMO_CONSTANT Base64Options kBase64UrlUnpadded{Base64Variant::kUrl, false};
TEXT_TRANSFORM_DEMO_CONSTANT Base64Options kBase64Forgiving{Base64Variant::kStandard, true,
                                                            Base64DecodeMode::kForgiving};
#undef TEXT_TRANSFORM_DEMO_CONSTANT
#endif

// Why Base64DecodeTo stopped; see there for each case. New statuses are
// added at the end, so that every value keeps its meaning.
enum class Base64Status : unsigned char {
    kOk,
    kInvalidCharacter,
    kInvalidPadding,
    kInvalidLength,
    kNonZeroPadBits,
    kOutputTooSmall,
    kCharacterAfterPadding,
    // Only the C functions of ttd_base64.h report it: a null pointer with a
    // non-zero length.
    kNullPointer,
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

// The number of characters Base64EncodeTo writes for `srcLen` bytes: the
// text, 4 * ceil(srcLen / 3) characters with padding, ceil(4 * srcLen / 3)
// without, and with a `lineLength` one line end (1 or 2 characters) for each
// started line of it. Where that number would be SIZE_MAX or more, returns
// SIZE_MAX: no buffer can be that large, so a caller that allocates what this
// returns fails there. `options.mode` plays no part.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::size_t Base64EncodedLength(
    std::size_t srcLen, Base64Options options = {}) noexcept;

// A destination capacity that always suffices for Base64DecodeTo to decode
// `srcLen` characters, whatever they are and whatever the options:
// 3 * floor(srcLen / 4) + floor(3 * (srcLen % 4) / 4). It never exceeds
// srcLen.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::size_t Base64DecodedLengthMax(
    std::size_t srcLen) noexcept;

// Writes the Base64 text of the `srcLen` bytes at `src` to `dest`, in the
// alphabet of `options.variant`, with "=" padding if `options.padding`, in
// lines of `options.lineLength` with their line ends where that is not 0, and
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

// Decodes the `srcLen` characters at `src` (held as char or as bytes) into
// `dest`, checking them, and never reads outside them nor writes past
// `destCapacity` bytes.
//
// Strict mode (the default) accepts exactly RFC 4648's canonical texts in
// the alphabet of `options.variant`: only its 64 characters, no whitespace;
// with `options.padding`, a length that is a multiple of 4, with "=" only as
// the last one or two characters, filling the last group; without it, no "="
// at all and a length whose remainder by 4 is not 1. The bits that the last
// group's last character holds beyond its bytes must be zero (section 3.5).
//
// Line-breaks mode reads what coreutils' "base64 -d" reads, in the alphabet
// of `options.variant`: LF is skipped wherever it stands; every other byte
// outside the alphabet and "=" is an error, CR and space included. The rest
// is read as groups of four letters, three letters and "=", or two letters
// and "=="; a group's padding may be followed by more groups, so that
// encodings put one after another decode ("QQ==QUJD" gives 41 41 42 43); the
// bits beyond a last group's bytes are not checked; a text that ends inside a
// group is an error. Ignore-garbage mode ("base64 -d -i") first drops every
// byte outside the alphabet and "=", then reads the rest so. In both,
// `options.padding` plays no part.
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
// - kInvalidPadding: the character at `position` is a "=" where none can
//   stand: in a group's first or second place, after a group's padding is
//   complete (in strict and forgiving mode), or (strict, without padding)
//   anywhere.
// - kCharacterAfterPadding: the character at `position` is of the alphabet
//   and follows the padding of a group (a "=" third and a letter fourth
//   included): in strict and forgiving mode no group may follow padding, in
//   the other modes no letter may follow a "=" in its group.
// - kNonZeroPadBits (strict mode): the "=" at `position` ends the text with
//   non-zero unused bits in the character before it; or (strict, without
//   padding) the text ends, at `position` = `srcLen`, with such bits.
// - kInvalidLength: the text ends, at `position` = `srcLen`, where it could
//   still have gone on to a valid one: inside a group or its padding.
// - kOutputTooSmall: the valid group whose first alphabet character is at
//   `position` has bytes that do not all fit in `destCapacity`. The text from
//   `position` on was not examined, so a caller can go on decoding from
//   there into more room. A group gives at most 3 bytes, so a capacity of 3
//   or more always makes progress: a loop that decodes a text piece by piece
//   into 3 bytes or more at a time, going on from `position`, ends, and gives
//   the bytes of one call.
//
// In every case `position` is the first character at which the text can no
// longer become a valid one (kOutputTooSmall aside), and `written` counts the
// bytes of the whole groups before the group that stopped decoding. Worked
// cases (text, then status at position, written):
//
//   strict, padding     QUJD         kOk at 4, 3 bytes 41 42 43
//                       QR==         kNonZeroPadBits at 2, 0 ("QR" could still
//                                    go on as "QRAA")
//                       AA=C         kCharacterAfterPadding at 3, 0
//                       AA=@         kInvalidCharacter at 3, 0
//                       AA=          kInvalidLength at 3, 0
//                       A@AA         kInvalidCharacter at 1, 0
//                       A===         kInvalidPadding at 1, 0
//                       QUJDQQ==A    kCharacterAfterPadding at 8, 4
//                       QUJDQQ===    kInvalidPadding at 8, 4
//   strict, no padding  QR           kNonZeroPadBits at 2, 0
//                       QQ           kOk at 2, 1 byte 41
//                       QUJDQ        kInvalidLength at 5, 3
//   forgiving           A            kInvalidLength at 1, 0
//                       AB           kOk at 2, 1 byte 00
//                       AB=          kInvalidLength at 3, 0
//                       AB= =        kOk at 5, 1 byte 00
//                       AAAA=        kInvalidPadding at 4, 3
//                       " QQ==\n"    kOk at 6, 1 byte 41
//   line breaks         QQ==QUJD     kOk at 8, 4 bytes 41 41 42 43
//                       QR==         kOk at 4, 1 byte 41
//                       QUJDQQ       kInvalidLength at 6, 3
//                       QQ=A         kCharacterAfterPadding at 3, 0
//                       QQ===        kInvalidPadding at 4, 1
//                       "QU\r\nJD"   kInvalidCharacter at 2, 0
//   ignore garbage      "QU\r\nJ D!" kOk at 8, 3 bytes 41 42 43
//
// Empty text decodes to nothing with kOk, and so does text of nothing but
// what the mode skips (whitespace forgiving, LF with line breaks, bytes
// outside the alphabet and "=" ignoring garbage). Base64DecodedLengthMax(srcLen) bytes of room
// always suffice, so that kOutputTooSmall does not occur.
//
// `dest` MUST NOT overlap `src`: a group's bytes may be written before
// characters after it are read, and overwritten characters would be decoded.
// `src` may be null where `srcLen` is 0, and `dest` where `destCapacity` is 0;
// otherwise a null pointer is dereferenced.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API Base64DecodeResult
Base64DecodeTo(void* dest, std::size_t destCapacity, const void* src, std::size_t srcLen,
               Base64Options options = {}) noexcept;

// A fixed English text for `status`, in static storage ("a character
// outside the alphabet" for kInvalidCharacter); for a value that is no
// Base64Status, "an unknown status". Never null.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API const char* Base64StatusText(
    Base64Status status) noexcept;

// Describes `result`, what Base64DecodeTo returned for the `textLength`
// characters at `text` with `options`, in one line of English, as snprintf
// does: writes at most `capacity` - 1 characters of it and a NUL into
// `buffer` (nothing where `capacity` is 0, when `buffer` may be null), and
// returns the length of the whole line. For example:
//
//   Base64 decoding stopped at offset 2: a character outside the alphabet,
//   '-' (0x2D); '-' is in the URL-safe alphabet (Base64Variant::kUrl)
//
// It names the status and its offset, and what stands there: the byte, as a
// character where it is printable ASCII and always as 0xNN; that the text
// ends there; for kNonZeroPadBits, the letter that holds the bits. A hint
// follows where one helps: a byte of the other alphabet, whitespace in strict
// mode, a text that lacks only its padding. For kOk it is the status text.
// It reads `text` only within its `textLength` characters; a null `text`
// describes the result without the byte.
TEXT_TRANSFORM_DEMO_API std::size_t Base64DescribeError(char* buffer, std::size_t capacity,
                                                        Base64DecodeResult result, const void* text,
                                                        std::size_t textLength,
                                                        Base64Options options = {}) noexcept;

// Streams: an encoder and a decoder that take their input in pieces of any
// size and write into a destination of whatever capacity the caller has, in
// constant memory. The bytes, status and position are those of one call of
// Base64EncodeTo or Base64DecodeTo on the whole input with the same options,
// however the input is split and whatever the capacities, in every mode and
// with lines (the line position carries over from piece to piece).
//
// Each call says what it did:
//
// - kOk: Update took all of its input and wrote all that it can write
//   before more input or Finish; Finish is done, having written the last
//   group and line end. Calling Finish again then writes nothing and
//   returns kOk.
// - kOutputTooSmall: the destination is full and there is more to write:
//   call again (Update with the input from `consumed` on) with room. The
//   smallest capacity that always makes progress is 1: where less room is
//   left than a group needs, the stream takes that group into its state
//   and writes it out from there, as far as each call's room goes (so a
//   call with no room at all may still take a group).
// - any other status (decoding only): the text is not valid; `position` is
//   where, counted from the start of the whole text, as Base64DecodeTo
//   reports it, and the call took the characters before it. Every byte of
//   the groups before the one that stopped decoding has been written, none
//   of that group. The decoder stays stopped: every later call returns the
//   same status and position, taking and writing nothing.
//
// Nothing is written past `written` bytes from the destination's start. A
// destination and an input of no length may be null; otherwise neither may
// be null, and they MUST NOT overlap.
struct Base64StreamResult {
    Base64Status status;
    // The input bytes (characters) this call took, from the start of its
    // input.
    std::size_t consumed;
    // The output bytes (characters) this call wrote.
    std::size_t written;
    // The decoder's place in the whole text after this call: the characters
    // taken so far, or, after an error, the error's offset. The encoder's:
    // the bytes taken so far. 64 bits wide, for inputs past 4 GiB on every
    // target.
    std::uint64_t position;
};

namespace base64_detail {

// The streams' state, private to their functions; plain data, so that a
// copy of a stream is a copy of its bytes, and small enough for the C API's
// state of 256 bytes.
struct EncoderState {
    // The options as given, which Base64EncodeTo gets for whole lines, and
    // without the line length, for text within a line.
    Base64Options lineOptions;
    Base64Options textOptions;
    std::size_t lineLength;
    std::uint64_t taken;
    // The characters of the current line written so far.
    std::size_t column;
    unsigned char held[2];
    unsigned char heldCount;
    // Text that did not fit in the destination: one group with the line ends
    // inside and after it, 12 characters at most (lines of one character,
    // CR LF).
    char pending[16];
    unsigned char pendingStart;
    unsigned char pendingEnd;
    bool finished;
};

struct DecoderState {
    Base64Options options;
    std::uint64_t taken;
    // The characters of the group that later characters settle (alphabet
    // characters, "=" and a byte that stops decoding; none that the mode
    // skips), and where each stands in the whole text. After a group ended by
    // padding (strict and forgiving mode), that group, until what follows
    // it stops decoding.
    unsigned char carry[5];
    std::uint64_t carryPositions[5];
    unsigned char carrySize;
    bool afterPadding;
    // The bytes of a group decoded from `carry` that have not fit yet.
    unsigned char out[3];
    unsigned char outStart;
    unsigned char outEnd;
    // The last characters taken, which an error's description may show.
    unsigned char recent[4];
    unsigned char recentSize;
    bool finished;
    // After an error: its status and offset, the characters just before and
    // at it, and the bytes of the stopping group's leading letters.
    Base64Status status;
    std::uint64_t errorPosition;
    unsigned char errorText[5];
    unsigned char errorTextLength;
    unsigned char errorTextBefore;
    unsigned char leading[2];
    unsigned char leadingCount;
};

}  // namespace base64_detail

// Encodes a stream of bytes as Base64EncodeTo does with `options`.
class TEXT_TRANSFORM_DEMO_API Base64Encoder {
public:
    explicit Base64Encoder(Base64Options options = {}) noexcept;

    // Encodes the `length` bytes at `bytes`, after the ones before, into
    // `dest`, holding back the last one or two bytes of an unfinished group
    // and writing each line end once its line is full.
    Base64StreamResult Update(char* dest, std::size_t capacity, const void* bytes,
                              std::size_t length) noexcept;

    // Writes what is held back: the last group, with its padding where the
    // options have it, and the last line's end. After it, Update MUST NOT be
    // called (it would take nothing, `consumed` 0).
    Base64StreamResult Finish(char* dest, std::size_t capacity) noexcept;

private:
    base64_detail::EncoderState state_;
};

// Decodes a stream of text as Base64DecodeTo does with `options`.
class TEXT_TRANSFORM_DEMO_API Base64Decoder {
public:
    explicit Base64Decoder(Base64Options options = {}) noexcept;

    // Decodes the `length` characters at `text`, after the ones before, into
    // `dest`, holding back what only later characters can settle: the letters
    // of an unfinished group, and where the options allow one, a last group
    // that is short or padded.
    Base64StreamResult Update(void* dest, std::size_t capacity, const void* text,
                              std::size_t length) noexcept;

    // Ends the text: decodes what is held back, or reports why the text may
    // not end there (kInvalidLength, kNonZeroPadBits).
    Base64StreamResult Finish(void* dest, std::size_t capacity) noexcept;

    // After an error, the bytes that the letters at the start of the group
    // that stopped decoding give as far as they go (none for one letter, 1
    // for two, 2 for three), which a caller that salvages all it can, as
    // coreutils' base64 does, may add to the output; returns how many it
    // wrote to `bytes`. 0 where decoding has not stopped at an error.
    std::size_t LeadingBytes(unsigned char (&bytes)[2]) const noexcept;

    // After an error, the line Base64DescribeError writes for it, with the
    // byte at the error's offset; otherwise the status text of kOk. As
    // snprintf: returns the whole line's length.
    std::size_t DescribeError(char* buffer, std::size_t capacity) const noexcept;

private:
    base64_detail::DecoderState state_;
};

// What Base64DecodeToString, Base64DecodeToVector and Base64DecodeAppend throw
// for a text that is not valid. Derived from std::runtime_error, since the
// fault lies in data from outside, not in the program; what() is the line
// Base64DescribeError writes for it.
class TEXT_TRANSFORM_DEMO_API Base64DecodeError : public std::runtime_error {
public:
    // The error of decoding the `textLength` characters at `text` with
    // `options`, for which Base64DecodeTo returned `result`.
    Base64DecodeError(Base64DecodeResult result, const void* text, std::size_t textLength,
                      Base64Options options);
    ~Base64DecodeError() override;
    Base64DecodeError(const Base64DecodeError&) = default;
    Base64DecodeError& operator=(const Base64DecodeError&) = default;

    Base64Status status() const noexcept { return status_; }
    std::size_t position() const noexcept { return position_; }

private:
    Base64Status status_;
    std::size_t position_;
};

// The container forms. Each takes its bytes or text in any of these:
// std::string, std::vector and std::array of char, signed char, unsigned char
// (std::uint8_t) or, from C++17, std::byte; std::string_view (C++17) and
// std::span of those (C++20); any other contiguous range whose data() points
// to one of those types; a pointer with a length; a string literal, as its
// characters before its first NUL (a char array without one: all of it).
//
// They allocate their result, growing it once, and throw std::bad_alloc where
// it cannot be allocated, std::length_error where it would exceed the
// container's max_size(), and (the checked decoding forms) Base64DecodeError
// for a text that is not valid.
//
//   Base64EncodeToString(bytes, options)    the text of Base64EncodeTo
//   Base64DecodeToString(text, options)     the bytes of Base64DecodeTo, as a string
//   Base64DecodeToVector<B>(text, options)  the same as std::vector<B>, B std::uint8_t
//                                           (the default) or std::byte (C++17)
//   Base64EncodeAppend(out, bytes, options) appends the text to `out`
//   Base64DecodeAppend(out, text, options)  appends the bytes to `out`
//   Base64DecodeToStringUnchecked(text)     the bytes of the demo's Base64Decode
//
// `out` is a std::string, a std::vector<std::uint8_t> or a
// std::vector<std::byte> (C++17). On an error it keeps its size and contents
// (its capacity may have grown). The bytes or text may lie in `out` itself.

namespace base64_detail {

template <typename... Ts>
struct MakeVoid {
    using type = void;
};

template <typename T>
struct IsByte : std::false_type {};
template <>
struct IsByte<char> : std::true_type {};
template <>
struct IsByte<signed char> : std::true_type {};
template <>
struct IsByte<unsigned char> : std::true_type {};
#if __cplusplus >= 201703L
template <>
struct IsByte<std::byte> : std::true_type {};
#endif

// Whether `Range` is contiguous bytes: data() gives a pointer to a byte type,
// and size() their number.
template <typename Range, typename = void>
struct IsByteRange : std::false_type {};
template <typename Range>
struct IsByteRange<Range, typename MakeVoid<decltype(std::declval<const Range&>().data()),
                                            decltype(std::declval<const Range&>().size())>::type>
    : std::integral_constant<
          bool, std::is_pointer<decltype(std::declval<const Range&>().data())>::value &&
                    IsByte<typename std::remove_cv<typename std::remove_pointer<
                        decltype(std::declval<const Range&>().data())>::type>::type>::value> {};

template <typename Range>
using IfByteRange = typename std::enable_if<IsByteRange<Range>::value, int>::type;

// The characters of a char array before its first NUL.
template <std::size_t N>
std::size_t LiteralLength(const char (&literal)[N]) {
    std::size_t length = 0;
    while (length < N && literal[length] != '\0') ++length;
    return length;
}

}  // namespace base64_detail

// The forms on a pointer and a length, which the others call. `bytes` or
// `text` may be null where the length is 0.
TEXT_TRANSFORM_DEMO_API void Base64EncodeAppend(std::string& out, const void* bytes,
                                                std::size_t length, Base64Options options = {});
TEXT_TRANSFORM_DEMO_API void Base64EncodeAppend(std::vector<std::uint8_t>& out, const void* bytes,
                                                std::size_t length, Base64Options options = {});
TEXT_TRANSFORM_DEMO_API void Base64DecodeAppend(std::string& out, const void* text,
                                                std::size_t length, Base64Options options = {});
TEXT_TRANSFORM_DEMO_API void Base64DecodeAppend(std::vector<std::uint8_t>& out, const void* text,
                                                std::size_t length, Base64Options options = {});
#if __cplusplus >= 201703L
TEXT_TRANSFORM_DEMO_API void Base64EncodeAppend(std::vector<std::byte>& out, const void* bytes,
                                                std::size_t length, Base64Options options = {});
TEXT_TRANSFORM_DEMO_API void Base64DecodeAppend(std::vector<std::byte>& out, const void* text,
                                                std::size_t length, Base64Options options = {});
#endif

// Returns the bytes that the demo's Base64Decode writes for `text`, without
// validating it, and exactly as many as it decodes: for G = length / 4 whole
// groups, 3G - P bytes, where P is 2 if the last group's third character is
// "=", 1 if only its fourth is, and 0 otherwise. Decoded NULs are kept,
// trailing ones included ("AAAA" gives three zero bytes); a trailing partial
// group is ignored, and only the text's last group is tested for "=",
// whatever its length. For text from outside, Base64DecodeToString checks.
TEXT_TRANSFORM_DEMO_NODISCARD TEXT_TRANSFORM_DEMO_API std::string Base64DecodeToStringUnchecked(
    const void* text, std::size_t length);

template <typename Out, typename Bytes, base64_detail::IfByteRange<Bytes> = 0>
void Base64EncodeAppend(Out& out, const Bytes& bytes, Base64Options options = {}) {
    Base64EncodeAppend(out, bytes.data(), bytes.size(), options);
}
template <typename Out, std::size_t N>
void Base64EncodeAppend(Out& out, const char (&literal)[N], Base64Options options = {}) {
    Base64EncodeAppend(out, literal, base64_detail::LiteralLength(literal), options);
}
template <typename Out, typename Text, base64_detail::IfByteRange<Text> = 0>
void Base64DecodeAppend(Out& out, const Text& text, Base64Options options = {}) {
    Base64DecodeAppend(out, text.data(), text.size(), options);
}
template <typename Out, std::size_t N>
void Base64DecodeAppend(Out& out, const char (&literal)[N], Base64Options options = {}) {
    Base64DecodeAppend(out, literal, base64_detail::LiteralLength(literal), options);
}

TEXT_TRANSFORM_DEMO_NODISCARD inline std::string Base64EncodeToString(const void* bytes,
                                                                      std::size_t length,
                                                                      Base64Options options = {}) {
    std::string text;
    Base64EncodeAppend(text, bytes, length, options);
    return text;
}
template <typename Bytes, base64_detail::IfByteRange<Bytes> = 0>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64EncodeToString(const Bytes& bytes,
                                                               Base64Options options = {}) {
    return Base64EncodeToString(bytes.data(), bytes.size(), options);
}
template <std::size_t N>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64EncodeToString(const char (&literal)[N],
                                                               Base64Options options = {}) {
    return Base64EncodeToString(literal, base64_detail::LiteralLength(literal), options);
}

TEXT_TRANSFORM_DEMO_NODISCARD inline std::string Base64DecodeToString(const void* text,
                                                                      std::size_t length,
                                                                      Base64Options options = {}) {
    std::string bytes;
    Base64DecodeAppend(bytes, text, length, options);
    return bytes;
}
template <typename Text, base64_detail::IfByteRange<Text> = 0>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64DecodeToString(const Text& text,
                                                               Base64Options options = {}) {
    return Base64DecodeToString(text.data(), text.size(), options);
}
template <std::size_t N>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64DecodeToString(const char (&literal)[N],
                                                               Base64Options options = {}) {
    return Base64DecodeToString(literal, base64_detail::LiteralLength(literal), options);
}

template <typename Byte = std::uint8_t>
TEXT_TRANSFORM_DEMO_NODISCARD std::vector<Byte> Base64DecodeToVector(const void* text,
                                                                     std::size_t length,
                                                                     Base64Options options = {}) {
    std::vector<Byte> bytes;
    Base64DecodeAppend(bytes, text, length, options);
    return bytes;
}
template <typename Byte = std::uint8_t, typename Text, base64_detail::IfByteRange<Text> = 0>
TEXT_TRANSFORM_DEMO_NODISCARD std::vector<Byte> Base64DecodeToVector(const Text& text,
                                                                     Base64Options options = {}) {
    return Base64DecodeToVector<Byte>(text.data(), text.size(), options);
}
template <typename Byte = std::uint8_t, std::size_t N>
TEXT_TRANSFORM_DEMO_NODISCARD std::vector<Byte> Base64DecodeToVector(const char (&literal)[N],
                                                                     Base64Options options = {}) {
    return Base64DecodeToVector<Byte>(literal, base64_detail::LiteralLength(literal), options);
}

template <typename Text, base64_detail::IfByteRange<Text> = 0>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64DecodeToStringUnchecked(const Text& text) {
    return Base64DecodeToStringUnchecked(text.data(), text.size());
}
template <std::size_t N>
TEXT_TRANSFORM_DEMO_NODISCARD std::string Base64DecodeToStringUnchecked(const char (&literal)[N]) {
    return Base64DecodeToStringUnchecked(literal, base64_detail::LiteralLength(literal));
}

}  // namespace text_transform_demo

#endif  // __cplusplus

#endif  // TEXT_TRANSFORM_DEMO_BASE64_H
