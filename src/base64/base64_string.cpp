// SPDX-License-Identifier: MIT
// The string forms of the codec. They run the public functions, whatever path
// those take, over pieces short enough for an int length, writing straight
// into the result.

#include <cstddef>
#include <stdexcept>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

namespace {

// Pieces of whole groups, each below 2^31 bytes and characters. An encoded
// piece of whole groups is exactly its part of the text, so pieces simply
// follow one another.
constexpr std::size_t kEncodePieceBytes = std::size_t{3} << 29;
constexpr std::size_t kDecodePieceGroups = std::size_t{1} << 28;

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

}  // namespace text_transform_demo
