// SPDX-License-Identifier: MIT
// The container forms of the codec: each grows its container once, by the
// most the call can write, has the buffer function write straight into it,
// and cuts it to what was written. Where the standard library has
// resize_and_overwrite, the new room is not zero-filled first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base64_demo.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

namespace {

// Pieces of whole groups, each below 2^31 characters, for the demo's
// decoder and its int lengths.
constexpr std::size_t kDecodePieceGroups = std::size_t{1} << 28;

[[noreturn]] void ThrowTooLong() {
    throw std::length_error("Base64: the result would exceed the container's max_size()");
}

// Grows `out` by `most` characters, has `write` fill them from the old end
// on, and keeps the number of them that it returns.
template <typename Write>
void AppendWritten(std::string& out, std::size_t most, Write write) {
    const std::size_t old = out.size();
    if (most > out.max_size() - old) ThrowTooLong();
#if defined(__cpp_lib_string_resize_and_overwrite)
    out.resize_and_overwrite(old + most, [&](char* data, std::size_t) {
        return old + write(reinterpret_cast<unsigned char*>(data) + old);
    });
#else
    out.resize(old + most);
    out.resize(old + write(reinterpret_cast<unsigned char*>(&out[0]) + old));
#endif
}

template <typename Byte, typename Write>
void AppendWritten(std::vector<Byte>& out, std::size_t most, Write write) {
    const std::size_t old = out.size();
    if (most > out.max_size() - old) ThrowTooLong();
    out.resize(old + most);
    out.resize(old + write(reinterpret_cast<unsigned char*>(out.data()) + old));
}

// Whether the `length` bytes at `bytes` lie in `out`'s elements, which
// growing `out` may move.
template <typename Container>
bool LiesIn(const Container& out, const void* bytes, std::size_t length) {
    if (length == 0 || out.empty()) return false;
    const auto* begin = reinterpret_cast<const unsigned char*>(out.data());
    const auto* at = static_cast<const unsigned char*>(bytes);
    const std::less<const unsigned char*> before;
    return !before(at, begin) && before(at, begin + out.size());
}

template <typename Container>
void EncodeAppend(Container& out, const void* bytes, std::size_t length, Base64Options options) {
    if (LiesIn(out, bytes, length)) {
        const auto* first = static_cast<const char*>(bytes);
        const std::string copy(first, first + length);
        EncodeAppend(out, copy.data(), length, options);
        return;
    }
    const std::size_t textLength = Base64EncodedLength(length, options);
    if (textLength == static_cast<std::size_t>(-1)) ThrowTooLong();
    AppendWritten(out, textLength, [&](unsigned char* dest) {
        return Base64EncodeTo(reinterpret_cast<char*>(dest), bytes, length, options);
    });
}

// Room for the most any text of this length can decode to, so that the
// decoder never runs out of it; a text that is not valid leaves `out` as it
// was, and throws.
template <typename Container>
void DecodeAppend(Container& out, const void* text, std::size_t length, Base64Options options) {
    if (LiesIn(out, text, length)) {
        const auto* first = static_cast<const char*>(text);
        const std::string copy(first, first + length);
        DecodeAppend(out, copy.data(), length, options);
        return;
    }
    // Base64DecodedLengthMax, worked out here: the call would cost a short
    // text a tenth of its time.
    const std::size_t most = length / 4 * 3 + length % 4 * 3 / 4;
    Base64DecodeResult result{};
    AppendWritten(out, most, [&](unsigned char* dest) {
        result = Base64DecodeTo(dest, most, text, length, options);
        return result.status == Base64Status::kOk ? result.written : 0;
    });
    if (result.status != Base64Status::kOk) throw Base64DecodeError(result, text, length, options);
}

// Only the text's last group may be tested for padding. So a piece before the
// last is decoded together with the group after it: the pad test then falls
// on that group, and what it writes there, up to the byte after it, lies
// within the next piece's bytes, which the next call writes again. The last
// call writes dest[3G], the one byte of room beyond the result.
std::size_t DecodeUnchecked(unsigned char* dest, const char* text, std::size_t groups) {
    auto* out = reinterpret_cast<char*>(dest);
    std::size_t left = groups;
    for (; left > kDecodePieceGroups; left -= kDecodePieceGroups) {
        Base64DecodeDemo<true>(out, text, static_cast<int>(4 * (kDecodePieceGroups + 1)));
        text += 4 * kDecodePieceGroups;
        out += 3 * kDecodePieceGroups;
    }
    Base64DecodeDemo<true>(out, text, static_cast<int>(4 * left));
    return 3 * groups - static_cast<std::size_t>(Base64PaddedBytes(text + 4 * left - 4));
}

}  // namespace

void Base64EncodeAppend(std::string& out, const void* bytes, std::size_t length,
                        Base64Options options) {
    EncodeAppend(out, bytes, length, options);
}

void Base64EncodeAppend(std::vector<std::uint8_t>& out, const void* bytes, std::size_t length,
                        Base64Options options) {
    EncodeAppend(out, bytes, length, options);
}

void Base64EncodeAppend(std::vector<std::byte>& out, const void* bytes, std::size_t length,
                        Base64Options options) {
    EncodeAppend(out, bytes, length, options);
}

void Base64DecodeAppend(std::string& out, const void* text, std::size_t length,
                        Base64Options options) {
    DecodeAppend(out, text, length, options);
}

void Base64DecodeAppend(std::vector<std::uint8_t>& out, const void* text, std::size_t length,
                        Base64Options options) {
    DecodeAppend(out, text, length, options);
}

void Base64DecodeAppend(std::vector<std::byte>& out, const void* text, std::size_t length,
                        Base64Options options) {
    DecodeAppend(out, text, length, options);
}

std::string Base64DecodeToStringUnchecked(const void* text, std::size_t length) {
    const std::size_t groups = length / 4;
    std::string bytes;
    if (groups == 0) return bytes;
    AppendWritten(bytes, 3 * groups + 1, [&](unsigned char* dest) {
        return DecodeUnchecked(dest, static_cast<const char*>(text), groups);
    });
    return bytes;
}

namespace {

std::string DescriptionOf(Base64DecodeResult result, const void* text, std::size_t textLength,
                          Base64Options options) {
    std::string line(Base64DescribeError(nullptr, 0, result, text, textLength, options), '\0');
    Base64DescribeError(&line[0], line.size() + 1, result, text, textLength, options);
    return line;
}

}  // namespace

Base64DecodeError::Base64DecodeError(Base64DecodeResult result, const void* text,
                                     std::size_t textLength, Base64Options options)
    : std::runtime_error(DescriptionOf(result, text, textLength, options)),
      status_(result.status),
      position_(result.position) {}

Base64DecodeError::~Base64DecodeError() = default;

}  // namespace text_transform_demo
