// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H
#define TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H

// The one-line description of a decoding result, shared by the C++ and the C
// functions, which differ only in the names their hints give.

#include <cstddef>
#include <cstdint>

#include "text_transform_demo/base64.h"

namespace text_transform_demo {

// Whose names a hint gives: Base64Variant::kUrl, or TTD_BASE64_URL.
enum class Base64Naming : unsigned char { kCpp, kC };

// Where decoding stopped, and the characters around it that the line may
// show: `text` holds the `textLength` characters from offset `textStart` of
// the decoded text on, and ends where the text ends if `position` is that
// end. The one-shot calls pass the whole text; the streams the characters
// just before and at the error.
struct Base64ErrorSite {
    Base64Status status;
    std::uint64_t position;
    const unsigned char* text;
    std::size_t textLength;
    std::uint64_t textStart;
};

// Base64DescribeError's line, with the names of `naming`.
std::size_t Base64Describe(char* buffer, std::size_t capacity, const Base64ErrorSite& site,
                           Base64Options options, Base64Naming naming) noexcept;

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H
