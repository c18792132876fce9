// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_STREAM_H
#define TEXT_TRANSFORM_DEMO_BASE64_STREAM_H

// The streams' functions on their state, which the C++ classes and the C
// functions share; each is the class member of that name.

#include <cstddef>

#include "base64_describe.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

void EncoderInit(base64_detail::EncoderState& s, Base64Options options) noexcept;
Base64StreamResult EncoderUpdate(base64_detail::EncoderState& s, char* dest, std::size_t capacity,
                                 const void* bytes, std::size_t length) noexcept;
Base64StreamResult EncoderFinish(base64_detail::EncoderState& s, char* dest,
                                 std::size_t capacity) noexcept;

void DecoderInit(base64_detail::DecoderState& s, Base64Options options) noexcept;
Base64StreamResult DecoderUpdate(base64_detail::DecoderState& s, void* dest, std::size_t capacity,
                                 const void* text, std::size_t length) noexcept;
Base64StreamResult DecoderFinish(base64_detail::DecoderState& s, void* dest,
                                 std::size_t capacity) noexcept;
std::size_t DecoderLeadingBytes(const base64_detail::DecoderState& s,
                                unsigned char* bytes) noexcept;
// The description, with the names of `naming` in its hints.
std::size_t DecoderDescribe(const base64_detail::DecoderState& s, char* buffer,
                            std::size_t capacity, Base64Naming naming) noexcept;

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_STREAM_H
