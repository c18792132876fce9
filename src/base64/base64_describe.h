// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H
#define TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H

// The one-line description of a decoding result, shared by the C++ and the C
// functions, which differ only in the names their hints give.

#include <cstddef>

#include "text_transform_demo/base64.h"

namespace text_transform_demo {

// Whose names a hint gives: Base64Variant::kUrl, or TTD_BASE64_URL.
enum class Base64Naming : unsigned char { kCpp, kC };

// Base64DescribeError's line, with the names of `naming`.
std::size_t Base64Describe(char* buffer, std::size_t capacity, Base64DecodeResult result,
                           const unsigned char* text, std::size_t textLength, Base64Options options,
                           Base64Naming naming) noexcept;

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_DESCRIBE_H
