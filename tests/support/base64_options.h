// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_OPTIONS_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_OPTIONS_H

// What the tests of the codec with options share: options made of their
// parts, a name for them, and the copy of an input that AddressSanitizer
// watches.

#include <cstring>
#include <memory>
#include <string>

#include "text_transform_demo/base64.h"

inline text_transform_demo::Base64Options OptionsOf(text_transform_demo::Base64Variant variant,
                                                    bool padding,
                                                    text_transform_demo::Base64DecodeMode mode) {
    text_transform_demo::Base64Options options;
    options.variant = variant;
    options.padding = padding;
    options.mode = mode;
    return options;
}

inline std::string Describe(const text_transform_demo::Base64Options& options) {
    namespace ttd = text_transform_demo;
    const char* mode = options.padding ? " strict padded" : " strict unpadded";
    if (options.mode == ttd::Base64DecodeMode::kForgiving) mode = " forgiving";
    if (options.mode == ttd::Base64DecodeMode::kLineBreaks) mode = " line breaks";
    if (options.mode == ttd::Base64DecodeMode::kIgnoreGarbage) mode = " ignore garbage";
    const std::string lines =
        options.lineLength == 0
            ? ""
            : " in lines of " + std::to_string(options.lineLength) +
                  (options.lineEnd == ttd::Base64LineEnd::kCrlf ? " with CR LF" : " with LF");
    return std::string(options.variant == ttd::Base64Variant::kUrl ? "url" : "standard") + mode +
           lines;
}

// A heap block of exactly the input's size, so that AddressSanitizer sees a
// read past it, or any read at all of an empty one.
inline std::unique_ptr<char[]> ExactCopy(const std::string& bytes) {
    std::unique_ptr<char[]> block(new char[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_OPTIONS_H
