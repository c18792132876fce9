// SPDX-License-Identifier: MIT
// The C functions of the codec with options: each converts its arguments,
// refuses a null pointer that comes with a length, and calls the C++
// function.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "base64_describe.h"
#include "base64_stream.h"
#include "text_transform_demo/base64.h"
#include "text_transform_demo/ttd_base64.h"

namespace {

namespace ttd = text_transform_demo;

// Both enumerations are compared as int, because a C enumerator and a scoped C++ enumerator have
// no common comparison. Being constexpr, it can be evaluated inside the static_assert below.
constexpr bool SameValue(ttd_base64_status c, ttd::Base64Status cpp) {
    return static_cast<int>(c) == static_cast<int>(cpp);
}
// These equalities let ResultOf and StreamResultOf turn a C++ status into a C one with a plain
// cast, and StatusOf do the reverse. A status added to one enumeration needs its twin in the other
// and a line here, or the casts would pass on a number with another meaning.
static_assert(SameValue(TTD_BASE64_OK, ttd::Base64Status::kOk) &&
                  SameValue(TTD_BASE64_INVALID_CHARACTER, ttd::Base64Status::kInvalidCharacter) &&
                  SameValue(TTD_BASE64_INVALID_PADDING, ttd::Base64Status::kInvalidPadding) &&
                  SameValue(TTD_BASE64_INVALID_LENGTH, ttd::Base64Status::kInvalidLength) &&
                  SameValue(TTD_BASE64_NON_ZERO_PAD_BITS, ttd::Base64Status::kNonZeroPadBits) &&
                  SameValue(TTD_BASE64_OUTPUT_TOO_SMALL, ttd::Base64Status::kOutputTooSmall) &&
                  SameValue(TTD_BASE64_CHARACTER_AFTER_PADDING,
                            ttd::Base64Status::kCharacterAfterPadding) &&
                  SameValue(TTD_BASE64_NULL_POINTER, ttd::Base64Status::kNullPointer),
              "the C statuses have the values of Base64Status");

// The value a C caller stored in an enumeration, read as its integer. C lets
// an enumeration hold any value of its integer type, but in C++ one that
// none of the enumerators' bits cover is not a value of the type, and loading
// it as the type is undefined; a copy of its bytes reads it safely.
template <typename Enum>
std::underlying_type_t<Enum> StoredValue(const Enum& stored) {
    std::underlying_type_t<Enum> value;
    // The sizes agree because an enumeration is stored as its underlying type. The parameter is a
    // reference so that the call itself does not load the value as the enumeration.
    std::memcpy(&value, &stored, sizeof value);
    return value;
}

// Compares integers on both sides, so a stored value outside the enumeration simply matches no
// enumerator.
template <typename Enum>
bool Holds(const Enum& stored, Enum enumerator) {
    return StoredValue(stored) == static_cast<std::underlying_type_t<Enum>>(enumerator);
}

// The three lenient modes are tested by name and everything else ends in strict, so a number that
// is no mode at all gets the strictest decoding instead of an error.
ttd::Base64DecodeMode ModeOf(const ttd_base64_mode& mode) {
    if (Holds(mode, TTD_BASE64_FORGIVING)) return ttd::Base64DecodeMode::kForgiving;
    if (Holds(mode, TTD_BASE64_LINE_BREAKS)) return ttd::Base64DecodeMode::kLineBreaks;
    if (Holds(mode, TTD_BASE64_IGNORE_GARBAGE)) return ttd::Base64DecodeMode::kIgnoreGarbage;
    return ttd::Base64DecodeMode::kStrict;
}

// Options are never refused: an unknown variant becomes the standard alphabet, an unknown line end
// becomes LF, and any nonzero padding, 1 or -1 alike, means padded. The line length is passed on
// unchanged.
ttd::Base64Options OptionsOf(const ttd_base64_options& options) {
    ttd::Base64Options converted;
    converted.variant = Holds(options.variant, TTD_BASE64_URL) ? ttd::Base64Variant::kUrl
                                                               : ttd::Base64Variant::kStandard;
    converted.padding = options.padding != 0;
    converted.mode = ModeOf(options.mode);
    converted.lineLength = options.line_length;
    converted.lineEnd = Holds(options.line_end, TTD_BASE64_CRLF) ? ttd::Base64LineEnd::kCrlf
                                                                 : ttd::Base64LineEnd::kLf;
    return converted;
}

// The cast needs no range check, since the static_assert on the statuses ties the values together.
// The way back, in the overload below, goes through StatusOf, because a C caller may have filled
// in the struct with any number.
ttd_base64_result ResultOf(ttd::Base64DecodeResult result) {
    return {static_cast<ttd_base64_status>(result.status), result.position, result.written};
}

// A status that is none of the enumerators is described as unknown.
ttd::Base64Status StatusOf(const ttd_base64_status& status) {
    const auto value = StoredValue(status);
    const auto known =
        static_cast<std::underlying_type_t<ttd_base64_status>>(TTD_BASE64_NULL_POINTER);
    // TTD_BASE64_NULL_POINTER serves as the highest known status, so every larger value collapses
    // to the one number just after it. A status added behind it must take its place here, or it
    // would be described as unknown.
    return static_cast<ttd::Base64Status>(value <= known ? value : known + 1);
}

ttd::Base64DecodeResult ResultOf(const ttd_base64_result& result) {
    return {StatusOf(result.status), result.position, result.written};
}

// Whether a pointer is null although bytes are to be read or written there.
bool NullWithLength(const void* pointer, std::size_t length) {
    return pointer == nullptr && length > 0;
}

constexpr ttd_base64_result kNullPointer = {TTD_BASE64_NULL_POINTER, 0, 0};
constexpr ttd_base64_stream_result kStreamNullPointer = {TTD_BASE64_NULL_POINTER, 0, 0, 0};

// The C states hold the streams' state: the storage is the C struct's, the
// state lives in it from its _init function on, and copying the bytes
// copies the stream.
using EncoderState = ttd::base64_detail::EncoderState;
using DecoderState = ttd::base64_detail::DecoderState;
// If the C++ state outgrows the C struct or needs stricter alignment, the build stops here, before
// an _init function could construct it beyond or askew in the caller's storage.
static_assert(sizeof(EncoderState) <= sizeof(ttd_base64_encoder), "the encoder's state fits");
static_assert(alignof(EncoderState) <= alignof(ttd_base64_encoder),
              "the encoder's state is aligned in the C state");
// This also implies a trivial destructor, which is why the C interface can do without a function
// that releases a stream.
static_assert(std::is_trivially_copyable<EncoderState>::value, "a copy of the bytes is a copy");
static_assert(sizeof(DecoderState) <= sizeof(ttd_base64_decoder), "the decoder's state fits");
static_assert(alignof(DecoderState) <= alignof(ttd_base64_decoder),
              "the decoder's state is aligned in the C state");
static_assert(std::is_trivially_copyable<DecoderState>::value, "a copy of the bytes is a copy");

// State is named by the caller and Storage is deduced. The storage must have been through the
// matching _init function, as nothing here can tell an initialised state from raw bytes.
// std::launder is needed because the pointer to the storage's bytes does not by itself refer to
// the object constructed in them.
template <typename State, typename Storage>
State& StateIn(Storage* storage) {
    return *std::launder(reinterpret_cast<State*>(storage->state));
}

template <typename State, typename Storage>
const State& StateIn(const Storage* storage) {
    return *std::launder(reinterpret_cast<const State*>(storage->state));
}

// The C struct is filled by position: consumed, written, then position. In ttd_base64_result the
// position comes before the written count, so the two orders must not be mixed up.
ttd_base64_stream_result StreamResultOf(ttd::Base64StreamResult result) {
    return {static_cast<ttd_base64_status>(result.status), result.consumed, result.written,
            result.position};
}

}  // namespace

// The initialisers of these presets go by position: variant, padding, mode, line end, line length.
// Reordering the fields of ttd_base64_options would silently change or break them.
const ttd_base64_options ttd_base64_standard = {TTD_BASE64_STANDARD, 1, TTD_BASE64_STRICT,
                                                TTD_BASE64_LF, 0};
const ttd_base64_options ttd_base64_standard_unpadded = {TTD_BASE64_STANDARD, 0, TTD_BASE64_STRICT,
                                                         TTD_BASE64_LF, 0};
const ttd_base64_options ttd_base64_url = {TTD_BASE64_URL, 1, TTD_BASE64_STRICT, TTD_BASE64_LF, 0};
const ttd_base64_options ttd_base64_url_unpadded = {TTD_BASE64_URL, 0, TTD_BASE64_STRICT,
                                                    TTD_BASE64_LF, 0};
const ttd_base64_options ttd_base64_forgiving = {TTD_BASE64_STANDARD, 1, TTD_BASE64_FORGIVING,
                                                 TTD_BASE64_LF, 0};

// Like the other functions here it is noexcept, so an exception would end the program instead of
// unwinding into C frames.
size_t ttd_base64_encoded_length(size_t src_len, ttd_base64_options options) noexcept {
    return ttd::Base64EncodedLength(src_len, OptionsOf(options));
}

size_t ttd_base64_decoded_length_max(size_t src_len) noexcept {
    return ttd::Base64DecodedLengthMax(src_len);
}

ttd_base64_result ttd_base64_encode(char* dest, size_t dest_capacity, const void* src,
                                    size_t src_len, ttd_base64_options options) noexcept {
    if (NullWithLength(src, src_len) || NullWithLength(dest, dest_capacity)) return kNullPointer;
    const ttd::Base64Options converted = OptionsOf(options);
    // The whole length is known before the first character is written, so a short buffer is
    // refused untouched. With 3 source bytes and no line ends the length is 4: a capacity of 3
    // gives TTD_BASE64_OUTPUT_TOO_SMALL with both counts 0, a capacity of 4 succeeds.
    const std::size_t length = ttd::Base64EncodedLength(src_len, converted);
    // SIZE_MAX, a text too long for any buffer, exceeds every capacity too.
    if (length > dest_capacity) return {TTD_BASE64_OUTPUT_TOO_SMALL, 0, 0};
    // Base64EncodeTo is given no capacity, so it relies on the comparison above. On success the
    // position is the full source length.
    return {TTD_BASE64_OK, src_len, ttd::Base64EncodeTo(dest, src, src_len, converted)};
}

ttd_base64_result ttd_base64_decode(void* dest, size_t dest_capacity, const void* src,
                                    size_t src_len, ttd_base64_options options) noexcept {
    if (NullWithLength(src, src_len) || NullWithLength(dest, dest_capacity)) return kNullPointer;
    // Unlike encoding, the capacity is handed down, and Base64DecodeTo's own result reports what
    // went wrong and where.
    return ResultOf(ttd::Base64DecodeTo(dest, dest_capacity, src, src_len, OptionsOf(options)));
}

const char* ttd_base64_status_text(ttd_base64_status status) noexcept {
    return ttd::Base64StatusText(StatusOf(status));
}

size_t ttd_base64_describe(char* buffer, size_t capacity, ttd_base64_result result,
                           const void* text, size_t text_length,
                           ttd_base64_options options) noexcept {
    // The function returns a size and has no status to report a null buffer with, so such a buffer
    // is treated as one of capacity 0.
    if (NullWithLength(buffer, capacity)) capacity = 0;
    const ttd::Base64DecodeResult converted = ResultOf(result);
    const ttd::Base64ErrorSite site{converted.status, converted.position,
                                    static_cast<const unsigned char*>(text), text_length, 0};
    return ttd::Base64Describe(buffer, capacity, site, OptionsOf(options), ttd::Base64Naming::kC);
}

void ttd_base64_encoder_init(ttd_base64_encoder* encoder, ttd_base64_options options) noexcept {
    if (encoder == nullptr) return;
    // Placement new starts the state's lifetime in the caller's storage without allocating, and
    // EncoderInit then fills it in. Calling this again on a used encoder begins a new stream over
    // the old one.
    ttd::EncoderInit(*::new (static_cast<void*>(encoder->state)) EncoderState, OptionsOf(options));
}

ttd_base64_stream_result ttd_base64_encoder_update(ttd_base64_encoder* encoder, char* dest,
                                                   size_t dest_capacity, const void* src,
                                                   size_t src_len) noexcept {
    // The encoder is tested first, and a refused call returns before StateIn, so the stream is
    // left as it was and can go on with a corrected call.
    if (encoder == nullptr || NullWithLength(src, src_len) || NullWithLength(dest, dest_capacity)) {
        return kStreamNullPointer;
    }
    return StreamResultOf(
        ttd::EncoderUpdate(StateIn<EncoderState>(encoder), dest, dest_capacity, src, src_len));
}

ttd_base64_stream_result ttd_base64_encoder_finish(ttd_base64_encoder* encoder, char* dest,
                                                   size_t dest_capacity) noexcept {
    // A null destination with capacity 0 still reaches EncoderFinish, which then has no room to
    // write in.
    if (encoder == nullptr || NullWithLength(dest, dest_capacity)) return kStreamNullPointer;
    return StreamResultOf(ttd::EncoderFinish(StateIn<EncoderState>(encoder), dest, dest_capacity));
}

void ttd_base64_decoder_init(ttd_base64_decoder* decoder, ttd_base64_options options) noexcept {
    if (decoder == nullptr) return;
    // The same construction as for the encoder; it must come before any other call on this
    // decoder, including the two that only read it.
    ttd::DecoderInit(*::new (static_cast<void*>(decoder->state)) DecoderState, OptionsOf(options));
}

ttd_base64_stream_result ttd_base64_decoder_update(ttd_base64_decoder* decoder, void* dest,
                                                   size_t dest_capacity, const void* src,
                                                   size_t src_len) noexcept {
    if (decoder == nullptr || NullWithLength(src, src_len) || NullWithLength(dest, dest_capacity)) {
        return kStreamNullPointer;
    }
    return StreamResultOf(
        ttd::DecoderUpdate(StateIn<DecoderState>(decoder), dest, dest_capacity, src, src_len));
}

ttd_base64_stream_result ttd_base64_decoder_finish(ttd_base64_decoder* decoder, void* dest,
                                                   size_t dest_capacity) noexcept {
    if (decoder == nullptr || NullWithLength(dest, dest_capacity)) return kStreamNullPointer;
    return StreamResultOf(ttd::DecoderFinish(StateIn<DecoderState>(decoder), dest, dest_capacity));
}

// The bound in bytes[2] is not enforced, as the parameter is really a pointer; the caller must
// supply room for two. A null argument gives 0, and the const overload of StateIn keeps the
// decoder unchanged.
size_t ttd_base64_decoder_leading_bytes(const ttd_base64_decoder* decoder,
                                        unsigned char bytes[2]) noexcept {
    if (decoder == nullptr || bytes == nullptr) return 0;
    return ttd::DecoderLeadingBytes(StateIn<DecoderState>(decoder), bytes);
}

size_t ttd_base64_decoder_describe(const ttd_base64_decoder* decoder, char* buffer,
                                   size_t capacity) noexcept {
    // Done before the branch, so that both paths below get the corrected capacity.
    if (NullWithLength(buffer, capacity)) capacity = 0;
    if (decoder == nullptr) {
        // A null decoder has no state to describe, so the text for the null pointer status is
        // written instead, with no input and a preset standing in for the options.
        return ttd_base64_describe(buffer, capacity, kNullPointer, nullptr, 0, ttd_base64_standard);
    }
    return ttd::DecoderDescribe(StateIn<DecoderState>(decoder), buffer, capacity,
                                ttd::Base64Naming::kC);
}
