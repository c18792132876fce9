// SPDX-License-Identifier: MIT
// The string forms of the codec. They run the public functions, whatever path
// those take, writing straight into the result: the demo's functions over
// pieces short enough for an int length, the functions with options in one
// call.

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

namespace {

// Pieces of whole groups, each below 2^31 bytes and characters. An encoded
// piece of whole groups is exactly its part of the text, so pieces simply
// follow one another.
constexpr std::size_t kEncodePieceBytes = std::size_t{3} << 29;
constexpr std::size_t kDecodePieceGroups = std::size_t{1} << 28;

const char* Describe(Base64Status status) {
    switch (status) {
        case Base64Status::kOk:
            return "no error";
        case Base64Status::kInvalidCharacter:
            return "a character outside the alphabet";
        case Base64Status::kInvalidPadding:
            return "\"=\" where none can stand, or a character after the padding";
        case Base64Status::kInvalidLength:
            return "the text ends inside a group";
        case Base64Status::kNonZeroPadBits:
            return "non-zero bits after the last byte";
        case Base64Status::kOutputTooSmall:
            return "no room for the next group";
    }
    return "an unknown status";
}

// Formatted by snprintf rather than std::to_string, whose inline digit table
// a shared library would export.
std::string DecodeErrorMessage(Base64Status status, std::size_t position) {
    char message[160];
    std::snprintf(message, sizeof message, "Base64 text not valid at position %zu: %s", position,
                  Describe(status));
    return message;
}

}  // namespace

// Each call writes a NUL after its text. The next piece writes over it, and
// the last one falls on the string's own terminator, which is NUL already.
std::string Base64EncodeToString(std::string_view bytes) {
    const std::size_t groups = bytes.size() / 3 + (bytes.size() % 3 != 0 ? 1 : 0);
    // 4 * groups could wrap around where the text could not exist anyway.
    if (groups > std::string().max_size() / 4) {
        throw std::length_error("Base64EncodeToString: the text would exceed max_size()");
    }
    std::string text(4 * groups, '\0');
    char* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left > kEncodePieceBytes; left -= kEncodePieceBytes) {
        Base64Encode(out, in, static_cast<int>(kEncodePieceBytes));
        in += kEncodePieceBytes;
        out += kEncodePieceBytes / 3 * 4;
    }
    Base64Encode(out, in, static_cast<int>(left));
    return text;
}

// Only the text's last group may be tested for padding. So a piece before the
// last is decoded together with the group after it: the pad test then falls
// on that group, and what it writes there, up to the byte after it, lies
// within the next piece's bytes, which the next call writes again. The last
// call writes dest[3G], the string's terminator, with the NUL it holds.
std::string Base64DecodeToString(std::string_view text) {
    const std::size_t groups = text.size() / 4;
    std::string bytes(3 * groups, '\0');
    char* out = bytes.data();
    const char* in = text.data();
    std::size_t left = groups;
    for (; left > kDecodePieceGroups; left -= kDecodePieceGroups) {
        Base64Decode(out, in, static_cast<int>(4 * (kDecodePieceGroups + 1)));
        in += 4 * kDecodePieceGroups;
        out += 3 * kDecodePieceGroups;
    }
    Base64Decode(out, in, static_cast<int>(4 * left));
    if (groups > 0) bytes.resize(bytes.size() - Base64PaddedBytes(in + 4 * left - 4));
    return bytes;
}

std::string Base64EncodeToString(std::string_view bytes, Base64Options options) {
    const std::size_t length = Base64EncodedLength(bytes.size(), options);
    if (length > std::string().max_size()) {
        throw std::length_error("Base64EncodeToString: the text would exceed max_size()");
    }
    std::string text(length, '\0');
    Base64EncodeTo(text.data(), bytes.data(), bytes.size(), options);
    return text;
}

Base64DecodeError::Base64DecodeError(Base64Status status, std::size_t position)
    : std::runtime_error(DecodeErrorMessage(status, position)),
      status_(status),
      position_(position) {}

Base64DecodeError::~Base64DecodeError() = default;

// Room for the most any text of this length can decode to, so that the
// decoder never runs out of it; the string is then cut to what it wrote.
std::string Base64DecodeToStringChecked(std::string_view text, Base64Options options) {
    std::string bytes(Base64DecodedLengthMax(text.size()), '\0');
    const Base64DecodeResult result =
        Base64DecodeTo(bytes.data(), bytes.size(), text.data(), text.size(), options);
    if (result.status != Base64Status::kOk) throw Base64DecodeError(result.status, result.position);
    bytes.resize(result.written);
    return bytes;
}

}  // namespace text_transform_demo
