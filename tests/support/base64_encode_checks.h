// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_ENCODE_CHECKS_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_ENCODE_CHECKS_H

// The encoder's output as the tests of the codec with options take it: into
// a buffer pre-filled with junk a guard's length past the text, so that a
// byte written beyond it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base64_options.h"
#include "text_transform_demo/base64.h"

constexpr char kJunk = '\x5A';
constexpr std::size_t kGuardLength = 16;

// The text Base64EncodeTo writes, checked to be exactly Base64EncodedLength
// characters with nothing after them.
inline std::string EncodeWith(const std::string& bytes,
                              const text_transform_demo::Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    const std::size_t length = text_transform_demo::Base64EncodedLength(bytes.size(), options);
    std::vector<char> block(length + kGuardLength, kJunk);
    EXPECT_EQ(text_transform_demo::Base64EncodeTo(block.data(), src.get(), bytes.size(), options),
              length);
    EXPECT_TRUE(std::all_of(block.begin() + static_cast<long>(length), block.end(), [](char c) {
        return c == kJunk;
    })) << "wrote past the text";
    return std::string(block.data(), length);
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_BASE64_ENCODE_CHECKS_H
