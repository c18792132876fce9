/* SPDX-License-Identifier: MIT */
#ifndef TEXT_TRANSFORM_DEMO_TTD_BASE64_H
#define TEXT_TRANSFORM_DEMO_TTD_BASE64_H

/* The codec with options for C (C99 on; C++ compiles it too): either
 * alphabet of RFC 4648, with or without padding, size_t lengths, and a
 * decoder that checks its input, strictly or forgivingly as browsers do, and
 * says what is wrong and where. The same codec as Base64EncodeTo and
 * Base64DecodeTo of base64.h, whose declarations there describe every rule.
 *
 * No function allocates, keeps state or throws, and none reads or writes
 * outside the lengths it is given: a buffer the caller passes MUST hold the
 * length or capacity that goes with it, or the call reads or writes past it.
 * A null pointer with a non-zero length is reported as
 * TTD_BASE64_NULL_POINTER, never followed; with a zero length it is fine. */

#include <stddef.h>
#include <stdint.h>

#include "text_transform_demo/export.h"

#ifdef __cplusplus
#define TTD_BASE64_NOEXCEPT noexcept
extern "C" {
#else
#define TTD_BASE64_NOEXCEPT
#endif

/* Which characters stand for the values 62 and 63: "+" and "/" (RFC 4648
 * section 4), or "-" and "_" (section 5). */
typedef enum ttd_base64_variant { TTD_BASE64_STANDARD = 0, TTD_BASE64_URL = 1 } ttd_base64_variant;

/* How a text is read: RFC 4648's canonical form only; as atob() does; as
 * coreutils' "base64 -d" does; as "base64 -d -i" does. */
typedef enum ttd_base64_mode {
    TTD_BASE64_STRICT = 0,
    TTD_BASE64_FORGIVING = 1,
    TTD_BASE64_LINE_BREAKS = 2,
    TTD_BASE64_IGNORE_GARBAGE = 3
} ttd_base64_mode;

/* What ends each line of wrapped text. */
typedef enum ttd_base64_line_end { TTD_BASE64_LF = 0, TTD_BASE64_CRLF = 1 } ttd_base64_line_end;

/* What stopped a call; the values are those of Base64Status, and new ones
 * are added at the end. */
typedef enum ttd_base64_status {
    TTD_BASE64_OK = 0,
    TTD_BASE64_INVALID_CHARACTER = 1,
    TTD_BASE64_INVALID_PADDING = 2,
    TTD_BASE64_INVALID_LENGTH = 3,
    TTD_BASE64_NON_ZERO_PAD_BITS = 4,
    TTD_BASE64_OUTPUT_TOO_SMALL = 5,
    TTD_BASE64_CHARACTER_AFTER_PADDING = 6,
    TTD_BASE64_NULL_POINTER = 7
} ttd_base64_status;

/* `padding` is non-zero for "=" padding: written by the encoder, required
 * by strict decoding (which refuses any "=" without it). `line_length`, where
 * it is not 0, cuts the encoder's text into lines of that many characters,
 * each followed by `line_end`, the last one too. A variant, mode or line end
 * that is none of the enumerators is read as TTD_BASE64_STANDARD,
 * TTD_BASE64_STRICT or TTD_BASE64_LF. */
typedef struct ttd_base64_options {
    ttd_base64_variant variant;
    int padding;
    ttd_base64_mode mode;
    ttd_base64_line_end line_end;
    size_t line_length;
} ttd_base64_options;

/* The presets: the standard alphabet padded and strict (RFC 4648 section 4,
 * Go's StdEncoding); without padding (RawStdEncoding); the URL-safe alphabet
 * padded (URLEncoding) and unpadded (RawURLEncoding, JSON Web Tokens); and
 * the standard alphabet decoded as atob() does. */
TEXT_TRANSFORM_DEMO_API extern const ttd_base64_options ttd_base64_standard;
TEXT_TRANSFORM_DEMO_API extern const ttd_base64_options ttd_base64_standard_unpadded;
TEXT_TRANSFORM_DEMO_API extern const ttd_base64_options ttd_base64_url;
TEXT_TRANSFORM_DEMO_API extern const ttd_base64_options ttd_base64_url_unpadded;
TEXT_TRANSFORM_DEMO_API extern const ttd_base64_options ttd_base64_forgiving;

/* What a call did: its status; where it stopped (the source length on
 * success; for a decoding error, the offset in the text that Base64DecodeTo
 * reports); how many bytes or characters it wrote, from the destination's
 * start. Nothing past `written` is written. */
typedef struct ttd_base64_result {
    ttd_base64_status status;
    size_t position;
    size_t written;
} ttd_base64_result;

/* The length of the text of `src_len` bytes, 4 * ceil(n / 3) with padding,
 * ceil(4n / 3) without; SIZE_MAX where it would be SIZE_MAX or more. */
TEXT_TRANSFORM_DEMO_API size_t ttd_base64_encoded_length(size_t src_len, ttd_base64_options options)
    TTD_BASE64_NOEXCEPT;

/* A capacity that always suffices to decode `src_len` characters; never
 * more than `src_len`. */
TEXT_TRANSFORM_DEMO_API size_t ttd_base64_decoded_length_max(size_t src_len) TTD_BASE64_NOEXCEPT;

/* Writes the text of the `src_len` bytes at `src` to `dest`, exactly
 * ttd_base64_encoded_length(src_len, options) characters and no NUL:
 * TTD_BASE64_OK with `written` that length. Where that length exceeds
 * `dest_capacity`, TTD_BASE64_OUTPUT_TOO_SMALL, and nothing is written.
 * `dest` MUST NOT overlap `src`. */
TEXT_TRANSFORM_DEMO_API ttd_base64_result
ttd_base64_encode(char* dest, size_t dest_capacity, const void* src, size_t src_len,
                  ttd_base64_options options) TTD_BASE64_NOEXCEPT;

/* Decodes the `src_len` characters at `src` into `dest`, checking them, as
 * Base64DecodeTo does, with the same status, position and bytes written. A
 * capacity of 3 bytes or more always makes progress; one of
 * ttd_base64_decoded_length_max(src_len) never runs out. `dest` MUST NOT
 * overlap `src`. */
TEXT_TRANSFORM_DEMO_API ttd_base64_result
ttd_base64_decode(void* dest, size_t dest_capacity, const void* src, size_t src_len,
                  ttd_base64_options options) TTD_BASE64_NOEXCEPT;

/* A fixed English text for `status`, in static storage; "an unknown status"
 * for any other value. Never null. */
TEXT_TRANSFORM_DEMO_API const char* ttd_base64_status_text(ttd_base64_status status)
    TTD_BASE64_NOEXCEPT;

/* Describes `result` of decoding the `text_length` characters at `text` with
 * `options` in one line, as snprintf does: at most `capacity` - 1 characters
 * and a NUL into `buffer` (nothing where `capacity` is 0, when `buffer` may be
 * null); returns the whole line's length. The line names the status and its
 * offset, what stands there (the byte, printable as itself and always as
 * 0xNN, or the text's end), and a hint where one helps, naming this header's
 * constants:
 *
 *   Base64 decoding stopped at offset 2: a character outside the alphabet,
 *   '-' (0x2D); '-' is in the URL-safe alphabet (TTD_BASE64_URL)
 *
 * `text` is read only within its `text_length` characters; a null one
 * describes the result without the byte. */
TEXT_TRANSFORM_DEMO_API size_t ttd_base64_describe(char* buffer, size_t capacity,
                                                   ttd_base64_result result, const void* text,
                                                   size_t text_length,
                                                   ttd_base64_options options) TTD_BASE64_NOEXCEPT;

/* Streams, as the C++ classes Base64Encoder and Base64Decoder of base64.h
 * describe them: input in pieces of any size, output into any capacity (1 byte
 * or more always makes progress), the results of one call on the whole input.
 * `position` is the stream's place in the whole input after the call, or a
 * decoding error's offset in the whole text. */
typedef struct ttd_base64_stream_result {
    ttd_base64_status status;
    size_t consumed;
    size_t written;
    uint64_t position;
} ttd_base64_stream_result;

/* A stream's state, which the caller owns: 256 bytes, aligned as uint64_t, in
 * any storage (a local variable, a struct member, the heap); its contents are
 * private. Copying a state copies the stream. Each MUST be set up by its
 * _init function before any other call; a null state pointer gets
 * TTD_BASE64_NULL_POINTER. */
typedef struct ttd_base64_encoder {
    uint64_t state[32];
} ttd_base64_encoder;
typedef struct ttd_base64_decoder {
    uint64_t state[32];
} ttd_base64_decoder;

TEXT_TRANSFORM_DEMO_API void ttd_base64_encoder_init(
    ttd_base64_encoder* encoder, ttd_base64_options options) TTD_BASE64_NOEXCEPT;
TEXT_TRANSFORM_DEMO_API ttd_base64_stream_result
ttd_base64_encoder_update(ttd_base64_encoder* encoder, char* dest, size_t dest_capacity,
                          const void* src, size_t src_len) TTD_BASE64_NOEXCEPT;
TEXT_TRANSFORM_DEMO_API ttd_base64_stream_result ttd_base64_encoder_finish(
    ttd_base64_encoder* encoder, char* dest, size_t dest_capacity) TTD_BASE64_NOEXCEPT;

TEXT_TRANSFORM_DEMO_API void ttd_base64_decoder_init(
    ttd_base64_decoder* decoder, ttd_base64_options options) TTD_BASE64_NOEXCEPT;
TEXT_TRANSFORM_DEMO_API ttd_base64_stream_result
ttd_base64_decoder_update(ttd_base64_decoder* decoder, void* dest, size_t dest_capacity,
                          const void* src, size_t src_len) TTD_BASE64_NOEXCEPT;
TEXT_TRANSFORM_DEMO_API ttd_base64_stream_result ttd_base64_decoder_finish(
    ttd_base64_decoder* decoder, void* dest, size_t dest_capacity) TTD_BASE64_NOEXCEPT;
/* After an error, the bytes of the stopping group's leading letters, as
 * Base64Decoder::LeadingBytes gives them; returns how many (0 to 2). */
TEXT_TRANSFORM_DEMO_API size_t ttd_base64_decoder_leading_bytes(
    const ttd_base64_decoder* decoder, unsigned char bytes[2]) TTD_BASE64_NOEXCEPT;
/* After an error, its description as ttd_base64_describe writes it; for a
 * null state, that of TTD_BASE64_NULL_POINTER. */
TEXT_TRANSFORM_DEMO_API size_t ttd_base64_decoder_describe(const ttd_base64_decoder* decoder,
                                                           char* buffer,
                                                           size_t capacity) TTD_BASE64_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#undef TTD_BASE64_NOEXCEPT

#endif /* TEXT_TRANSFORM_DEMO_TTD_BASE64_H */
