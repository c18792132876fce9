// SPDX-License-Identifier: MIT
// The string forms on inputs of 2^31 bytes and more, which no int length can
// pass in one call. About 7 GiB at the peak; run in an optimised build only.
// Where the platform cannot hold a test's strings (a 32-bit size_t cannot
// count their bytes, or a std::string cannot be that long), the test skips
// and says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "guarded_memory.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr std::size_t kTwoTo31 = std::size_t{1} << 31;

// Why this platform cannot hold a test's strings, `longest` bytes the longest
// and `total` bytes all of them at once; empty where it can.
std::string WhyTheStringsDoNotFit(std::uint64_t longest, std::uint64_t total) {
    if (total > std::numeric_limits<std::size_t>::max()) {
        return "the strings take " + std::to_string(total) + " bytes at once, more than a " +
               std::to_string(8 * sizeof(std::size_t)) + "-bit size_t counts";
    }
    if (longest > std::string().max_size()) {
        return "the longest string takes " + std::to_string(longest) +
               " bytes, more than std::string::max_size(), " +
               std::to_string(std::string().max_size());
    }
    return "";
}

// Fills `bytes` with its first `period` bytes, repeated: each copy doubles
// what is filled.
void RepeatPrefix(std::string& bytes, std::size_t period) {
    for (std::size_t filled = period; filled < bytes.size(); filled *= 2) {
        std::memcpy(&bytes[filled], bytes.data(), std::min(filled, bytes.size() - filled));
    }
}

// How many of the `count` consecutive runs of `expected.size()` bytes from
// `at` on differ from `expected`.
std::size_t RunsDiffering(const std::string& bytes, std::size_t at, std::size_t count,
                          const std::string& expected) {
    std::size_t differing = 0;
    for (std::size_t n = 0; n < count; ++n, at += expected.size()) {
        if (bytes.compare(at, expected.size(), expected) != 0) ++differing;
    }
    return differing;
}

// Consecutive pieces of a source, each a multiple of 3 bytes but the last,
// encode to consecutive parts of its text: the format's groups never span a
// cut. The pieces here are far smaller than any inner cut of the library's.
TEST(Base64LargeTest, SourcePast2To31BytesEncodesPieceByPieceAndDecodesBack) {
    // Every byte value, at every place in a group: the period is no multiple
    // of 3.
    constexpr std::size_t kPeriod = (1 << 20) + 1;
    // The source, its text and the decoded bytes.
    const std::uint64_t sourceBytes = std::uint64_t{kTwoTo31} + 2;
    const std::uint64_t textBytes = 4 * ((sourceBytes + 2) / 3);
    const std::string unfit = WhyTheStringsDoNotFit(textBytes, 2 * sourceBytes + textBytes);
    if (!unfit.empty()) GTEST_SKIP() << unfit;

    std::string source(kTwoTo31 + 2, '\0');
    for (std::size_t n = 0; n < kPeriod; ++n) source[n] = static_cast<char>((n * 167) & 0xFF);
    RepeatPrefix(source, kPeriod);
    const std::string text = ttd::Base64EncodeToString(source);
    ASSERT_EQ(text.size(), 4 * ((source.size() + 2) / 3));
    EXPECT_EQ(text.substr(text.size() - 2), "==");

    constexpr std::size_t kPieceBytes = 3 << 20;
    std::vector<char> piece(4 * (kPieceBytes / 3) + 1);
    std::size_t mismatches = 0;
    for (std::size_t offset = 0; offset < source.size(); offset += kPieceBytes) {
        const std::size_t length = std::min(kPieceBytes, source.size() - offset);
        Base64Encode(piece.data(), reinterpret_cast<const unsigned char*>(source.data() + offset),
                     static_cast<int>(length));
        const std::size_t at = offset / 3 * 4;
        const std::size_t chars = std::strlen(piece.data());
        if (text.compare(at, chars, piece.data(), chars) != 0) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u) << "pieces whose text differs";

    // Compared without printing: a failure must not dump gigabytes.
    const std::string decoded = ttd::Base64DecodeToStringUnchecked(text);
    EXPECT_EQ(decoded.size(), source.size());
    EXPECT_TRUE(decoded == source) << "the decoded bytes differ from the source";
}

// "QQ==" decodes to 41 alone as the last group and to 41 10 40 anywhere else,
// where "=" is an ordinary character of value 64 (worked by hand from the
// group formulas). A pad test at any inner cut would drop bytes there.
TEST(Base64LargeTest, OnlyTheLastGroupPast2To31CharactersIsTestedForPadding) {
    const std::size_t groups = kTwoTo31 / 4 + 1;
    // The text and the decoded bytes.
    const std::uint64_t textBytes = 4 * std::uint64_t{groups};
    const std::string unfit =
        WhyTheStringsDoNotFit(textBytes, textBytes + 3 * std::uint64_t{groups});
    if (!unfit.empty()) GTEST_SKIP() << unfit;

    std::string text(4 * groups, '\0');
    text.replace(0, 4, "QQ==");
    RepeatPrefix(text, 4);
    ASSERT_GT(text.size(), kTwoTo31);

    const std::string decoded = ttd::Base64DecodeToStringUnchecked(text);
    ASSERT_EQ(decoded.size(), 3 * (groups - 1) + 1);
    // Inner groups in runs of 2^20, then one by one.
    std::string run(3 << 20, '\0');
    run.replace(0, 3, "\x41\x10\x40");
    RepeatPrefix(run, 3);
    const std::size_t runs = (groups - 1) / (1 << 20);
    const std::size_t rest = (groups - 1) % (1 << 20);
    EXPECT_EQ(RunsDiffering(decoded, 0, runs, run) +
                  RunsDiffering(decoded, 3 * (groups - 1 - rest), rest, "\x41\x10\x40"),
              0u)
        << "inner groups that do not decode to 41 10 40";
    EXPECT_EQ(decoded.back(), '\x41');
}

// The string form decodes long texts in pieces of 2^28 groups. A text of
// exactly that many groups, one more or one less, that ends at an unreadable
// page: a cut that looked at a piece after the last would read past it.
TEST(Base64LargeTest, TextOfAWholeNumberOfPiecesIsReadToItsEndAndNoFurther) {
    constexpr std::size_t kPieceGroups = std::size_t{1} << 28;
    const std::string unfit = WhyTheStringsDoNotFit(3 * std::uint64_t{kPieceGroups + 1},
                                                    7 * std::uint64_t{kPieceGroups + 1});
    if (!unfit.empty()) GTEST_SKIP() << unfit;
    for (const std::size_t groups : {kPieceGroups - 1, kPieceGroups, kPieceGroups + 1}) {
        SCOPED_TRACE(std::to_string(groups) + " groups");
        const GuardedBlock block(4 * groups, GuardedBlock::Edge::kEndAtGuard);
        // "QUJD" is "ABC" (RFC 4648 alphabet, by hand); the last group "QQ==" is "A".
        std::memcpy(block.bytes(), "QUJD", 4);
        for (std::size_t filled = 4; filled < 4 * groups; filled *= 2) {
            std::memcpy(block.bytes() + filled, block.bytes(),
                        std::min(filled, 4 * groups - filled));
        }
        std::memcpy(block.bytes() + 4 * groups - 4, "QQ==", 4);
        const std::string decoded = ttd::Base64DecodeToStringUnchecked(block.bytes(), 4 * groups);
        ASSERT_EQ(decoded.size(), 3 * groups - 2);
        std::string run(3 << 20, '\0');
        run.replace(0, 3, "ABC");
        RepeatPrefix(run, 3);
        const std::size_t runs = (groups - 1) / (1 << 20);
        const std::size_t rest = (groups - 1) % (1 << 20);
        EXPECT_EQ(RunsDiffering(decoded, 0, runs, run) +
                      RunsDiffering(decoded, 3 * (groups - 1 - rest), rest, "ABC"),
                  0u)
            << "groups that do not decode to ABC";
        EXPECT_EQ(decoded.back(), 'A');
    }
}

}  // namespace
