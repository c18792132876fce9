// SPDX-License-Identifier: MIT
// Every vector path this build has and this CPU runs, and the public
// functions, against the scalar reference: the same bytes written, and
// nothing written or read outside the same extents, on valid text and on
// garbage. On a build without a vector path, the public functions alone.

#include "base64_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "expected_path.h"
#include "guarded_memory.h"
#include "stack_fill.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

TEST(Base64PublicPathTest, IsTheVectorPathWhereTheBuildAndTheCpuHaveOne) {
    std::cout << "Base64Encode and Base64Decode take the " << PathName(ttd::Base64PublicPath())
              << " path\n";
    EXPECT_EQ(ttd::Base64PublicPath(), ExpectedPublicPath());
}

using Encoder = char* (*)(char*, const unsigned char*, int);
using Decoder = char* (*)(char*, const char*, int);

constexpr char kJunk = '\x5A';
constexpr std::size_t kGuardLength = 32;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::size_t EncodedRoom(int srcLen) { return 4 * ((std::max(srcLen, 0) + 2u) / 3) + 1; }
std::size_t DecodedRoom(int srcLen) {
    return 3 * static_cast<std::size_t>(std::max(srcLen, 0) / 4) + 1;
}

// A copy of `bytes` in a heap block of exactly their size, so that
// AddressSanitizer sees a read past the end.
std::unique_ptr<unsigned char[]> ExactCopy(const std::string& bytes) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// The whole destination block after a call: junk-filled guards on both sides
// of `room` bytes, so that two calls compare equal only when they wrote the
// same bytes at the same places and nothing else.
template <typename Call>
std::string DestinationAfter(std::size_t room, Call call) {
    std::vector<char> block(kGuardLength + room + kGuardLength, kJunk);
    char* dest = block.data() + kGuardLength;
    EXPECT_EQ(call(dest), dest);
    return std::string(block.begin(), block.end());
}

std::string Encoded(Encoder encode, const unsigned char* src, int srcLen) {
    return DestinationAfter(EncodedRoom(srcLen),
                            [&](char* dest) { return encode(dest, src, srcLen); });
}

std::string Decoded(Decoder decode, const unsigned char* src, int srcLen) {
    return DestinationAfter(DecodedRoom(srcLen), [&](char* dest) {
        return decode(dest, reinterpret_cast<const char*>(src), srcLen);
    });
}

// As Decoded, with the stack below the call filled with `pattern` first.
std::string DecodedOverAStackOf(unsigned char pattern, Decoder decode, const unsigned char* src,
                                int srcLen) {
    return DestinationAfter(DecodedRoom(srcLen), [&](char* dest) {
        FillStackBelowCaller(pattern);
        return decode(dest, reinterpret_cast<const char*>(src), srcLen);
    });
}

struct Path {
    const char* name;
    Encoder encode;
    Decoder decode;
};

// The vector paths that this build has and this CPU cannot run, each with
// the reason; filled by PathsThatRun().
std::vector<std::string> pathsLeftOut;

// The scalar reference first, then each vector path that this build has and
// this CPU runs, chosen by the CPU's features, then the public functions.
std::vector<Path> PathsThatRun() {
    std::vector<Path> paths = {{"scalar", ttd::Base64EncodeScalar, ttd::Base64DecodeScalar}};
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (CpuRunsAvx2Path()) {
        paths.push_back({"AVX2", ttd::Base64EncodeAvx2, ttd::Base64DecodeAvx2});
    } else {
        pathsLeftOut.emplace_back("AVX2: this CPU has no AVX2");
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    if (CpuRunsAvx512VbmiPath()) {
        paths.push_back({"AVX-512 VBMI", ttd::Base64EncodeAvx512Vbmi, ttd::Base64DecodeAvx512Vbmi});
    } else {
        pathsLeftOut.emplace_back(
            "AVX-512 VBMI: this CPU lacks one of AVX-512 F, BW, VBMI and BMI2");
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    paths.push_back({"NEON", ttd::Base64EncodeNeon, ttd::Base64DecodeNeon});
#endif
    paths.push_back({"public", Base64Encode, Base64Decode});
    return paths;
}

const std::vector<Path> kPaths = PathsThatRun();

// Every other test here covers the paths of kPaths alone: this one says which
// paths of the build they leave out on this CPU, and why.
TEST(Base64PathsThatRunTest, EveryVectorPathOfTheBuild) {
    std::string leftOut;
    for (const std::string& reason : pathsLeftOut) leftOut += "\n  " + reason;
    if (!leftOut.empty()) GTEST_SKIP() << "the tests here leave out:" << leftOut;
}

// Every path encodes the first `srcLen` bytes at `src` as the scalar one does.
void ExpectEncodersAgree(const unsigned char* src, int srcLen) {
    const std::string expected = Encoded(ttd::Base64EncodeScalar, src, srcLen);
    for (auto path = kPaths.begin() + 1; path != kPaths.end(); ++path) {
        EXPECT_EQ(Encoded(path->encode, src, srcLen), expected)
            << path->name << ", length " << srcLen;
    }
}

void ExpectDecodersAgree(const unsigned char* src, int srcLen) {
    const std::string expected = Decoded(ttd::Base64DecodeScalar, src, srcLen);
    for (auto path = kPaths.begin() + 1; path != kPaths.end(); ++path) {
        EXPECT_EQ(Decoded(path->decode, src, srcLen), expected)
            << path->name << ", length " << srcLen;
    }
}

// The decoder blocks of the vector paths this build has, in groups, and the
// fewest groups with which each decodes a block.
struct DecodeBlock {
    int groups;
    int minGroups;
};

std::vector<DecodeBlock> VectorDecodeBlocks() {
    std::vector<DecodeBlock> blocks;
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    blocks.push_back({ttd::kAvx2DecodeBlockChars / 4, ttd::kAvx2DecodeMinGroups});
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    // A whole block before the last group, through masked loads and stores.
    blocks.push_back({ttd::kAvx512DecodeBlockChars / 4, ttd::kAvx512DecodeBlockChars / 4 + 1});
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    blocks.push_back({ttd::kNeonDecodeBlockChars / 4, ttd::kNeonDecodeMinGroups});
#endif
    return blocks;
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    return bytes;
}

std::string Repeated(const std::string& piece, int times) {
    std::string repeated;
    for (int n = 0; n < times; ++n) repeated += piece;
    return repeated;
}

// The Base64 text of `bytes`, from the scalar reference.
std::string TextOf(const std::string& bytes) {
    std::vector<char> text(EncodedRoom(static_cast<int>(bytes.size())));
    ttd::Base64EncodeScalar(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    return std::string(text.data());
}

class Base64PathsTest : public ::testing::Test {
protected:
    std::mt19937 random_{4648};
};

TEST_F(Base64PathsTest, EncodersAgreeOnEveryLength) {
    for (int length = 0; length <= 600; ++length) {
        const std::string bytes = RandomBytes(random_, static_cast<std::size_t>(length));
        ExpectEncodersAgree(ExactCopy(bytes).get(), length);
    }
    const std::unique_ptr<unsigned char[]> empty = ExactCopy("");
    for (int srcLen : {-1, -4, -25, INT_MIN}) ExpectEncodersAgree(empty.get(), srcLen);
}

// Valid text of every length, read whole and cut short of a whole group.
TEST_F(Base64PathsTest, DecodersAgreeOnValidTextOfEveryLength) {
    for (int length = 0; length <= 600; ++length) {
        const std::string text = TextOf(RandomBytes(random_, static_cast<std::size_t>(length)));
        const std::unique_ptr<unsigned char[]> src = ExactCopy(text);
        const int textLength = static_cast<int>(text.size());
        for (int cut = 0; cut <= std::min(3, textLength); ++cut) {
            ExpectDecodersAgree(src.get(), textLength - cut);
        }
    }
    const std::unique_ptr<unsigned char[]> empty = ExactCopy("");
    for (int srcLen : {-1, -3, -4, -33, INT_MIN}) ExpectDecodersAgree(empty.get(), srcLen);
}

// Each byte outside the alphabet, "=" among them, at each place of texts a
// group short of, at, and a group past whole blocks: the vector path must give
// exactly what the scalar formulas make of the value 64.
TEST_F(Base64PathsTest, DecodersAgreeOnEveryByteOutsideTheAlphabetAnywhere) {
    std::vector<unsigned char> outside;
    for (int byte = 0; byte < 256; ++byte) {
        if (kAlphabet.find(static_cast<char>(byte)) == std::string::npos) outside.push_back(byte);
    }
    ASSERT_EQ(outside.size(), 192u);

    std::vector<int> groupCounts;
    for (const DecodeBlock& block : VectorDecodeBlocks()) {
        for (int blocks : {1, 2, 3, 4}) {
            const int whole = blocks * block.groups;
            groupCounts.insert(groupCounts.end(), {whole - 1, whole, whole + 1});
        }
    }
    if (groupCounts.empty()) groupCounts = {1, 2, 9};  // the public functions alone
    for (int groups : groupCounts) {
        // Three bytes a group, less one so that the text ends in a pad.
        const std::string text =
            TextOf(RandomBytes(random_, 3 * static_cast<std::size_t>(groups) - 1));
        ASSERT_EQ(text.size(), 4u * groups);
        const std::unique_ptr<unsigned char[]> src = ExactCopy(text);
        for (std::size_t place = 0; place < text.size(); ++place) {
            std::memcpy(src.get(), text.data(), text.size());
            for (unsigned char byte : outside) {
                src[place] = byte;
                SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(place) +
                             " of " + std::to_string(text.size()));
                ExpectDecodersAgree(src.get(), static_cast<int>(text.size()));
                if (HasFailure()) return;
            }
        }
    }
}

// Each byte outside the alphabet, "=" and every byte from 0x80 up among them,
// filling a whole group, a whole block, and the block after one in the
// alphabet: a block test that sees a marked character only beside others
// would let such a block through, and a vector path would decode values it
// never looked up. Worked by hand from the group formulas: a group of such
// bytes is four values 64 and decodes to 04 10 40, a group of "A" to 00 00 00.
TEST_F(Base64PathsTest, DecodersGiveTheValue64ToGroupsAndBlocksOutsideTheAlphabet) {
    struct Fill {
        int leadingGroups;  // of "A"
        int filledGroups;   // of the byte
        int trailingGroups;
    };
    std::vector<Fill> fills;
    for (const DecodeBlock& block : VectorDecodeBlocks()) {
        fills.insert(fills.end(),
                     {{0, 1, block.groups}, {0, block.groups, 1}, {block.groups, block.groups, 1}});
    }
    if (fills.empty()) fills = {{0, 1, 16}, {0, 16, 1}, {16, 16, 1}};  // the public functions alone
    const std::string zeros(3, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        if (kAlphabet.find(static_cast<char>(byte)) != std::string::npos) continue;
        for (const Fill& fill : fills) {
            std::string text = Repeated("AAAA", fill.leadingGroups);
            text += Repeated(std::string(4, static_cast<char>(byte)), fill.filledGroups);
            text += Repeated("AAAA", fill.trailingGroups);
            // The bytes and the NUL between the junk-filled guards.
            std::string written(kGuardLength, kJunk);
            written += Repeated(zeros, fill.leadingGroups);
            written += Repeated("\x04\x10\x40", fill.filledGroups);
            written += Repeated(zeros, fill.trailingGroups);
            written += '\0';
            written.append(kGuardLength, kJunk);

            const std::unique_ptr<unsigned char[]> src = ExactCopy(text);
            for (const Path& path : kPaths) {
                EXPECT_EQ(Decoded(path.decode, src.get(), static_cast<int>(text.size())), written)
                    << path.name << ": byte " << byte << " in groups " << fill.leadingGroups
                    << " to " << fill.leadingGroups + fill.filledGroups - 1 << " of "
                    << text.size() / 4;
            }
        }
    }
}

// Arbitrary bytes, and alphabet characters mixed with "=" at random places.
TEST_F(Base64PathsTest, DecodersAgreeOnGarbage) {
    std::uniform_int_distribution<std::size_t> length(0, 400);
    std::uniform_int_distribution<int> pick(0, 64);  // 64: "="
    for (int round = 0; round < 2000; ++round) {
        const std::string garbage = RandomBytes(random_, length(random_));
        ExpectDecodersAgree(ExactCopy(garbage).get(), static_cast<int>(garbage.size()));

        std::string mix(length(random_), '=');
        for (char& c : mix) {
            const int value = pick(random_);
            if (value < 64 && pick(random_) > 8) c = kAlphabet[static_cast<std::size_t>(value)];
        }
        ExpectDecodersAgree(ExactCopy(mix).get(), static_cast<int>(mix.size()));
    }
}

// Every length up to 200 bytes: several blocks of every path, and for the
// AVX2 encoder a round and the steps after it; then the lengths around the
// edges of longer rounds: for the AVX2 encoder, two rounds and two rounds and
// a block; for the AVX-512 encoder, one round, two, and two and a block; for
// the AVX-512 decoder, the fewest groups of one round and of two.
std::vector<int> GuardedLengths() {
    std::vector<int> lengths;
    for (int length = 0; length <= 200; ++length) lengths.push_back(length);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    const int twoRounds = ttd::kAvx2EncodeBlockBytes * (1 + 2 * ttd::kAvx2EncodeRoundBlocks) + 4;
    for (int edge : {twoRounds, twoRounds + ttd::kAvx2EncodeBlockBytes}) {
        for (int length = edge - 3; length <= edge + 3; ++length) lengths.push_back(length);
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    // A round's plain loads read 16 bytes past it; a decoder round's stores
    // write 16 bytes past it, which 5 more groups must cover.
    const int encodeRound = ttd::kAvx512EncodeRoundBlocks * ttd::kAvx512EncodeBlockBytes;
    const int decodeRoundGroups = ttd::kAvx512DecodeRoundBlocks * ttd::kAvx512DecodeBlockChars / 4;
    for (int edge : {encodeRound + 16, 2 * encodeRound + 16,
                     2 * encodeRound + 16 + ttd::kAvx512EncodeBlockBytes,
                     3 * (decodeRoundGroups + 5), 3 * (2 * decodeRoundGroups + 5)}) {
        for (int length = edge - 3; length <= edge + 3; ++length) lengths.push_back(length);
    }
#endif
    return lengths;
}

// Guard pages just before the source, just after it, and just after the
// destination's extent turn any over-long load or store into a fault, also
// where no sanitizer watches.
TEST_F(Base64PathsTest, NoPathTouchesAByteBeyondItsExtents) {
    using Edge = GuardedBlock::Edge;
    for (int length : GuardedLengths()) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string bytes = RandomBytes(random_, static_cast<std::size_t>(length));
        const std::string text = TextOf(bytes);
        const int textLength = static_cast<int>(text.size());
        for (Edge sourceEdge : {Edge::kStartAtGuard, Edge::kEndAtGuard}) {
            GuardedBlock src(bytes.size(), sourceEdge);
            std::copy(bytes.begin(), bytes.end(), src.bytes());
            GuardedBlock textSrc(text.size(), sourceEdge);
            std::copy(text.begin(), text.end(), textSrc.bytes());
            for (const Path& path : kPaths) {
                SCOPED_TRACE(path.name);
                GuardedBlock encoded(EncodedRoom(length), Edge::kEndAtGuard);
                auto* encodedText = reinterpret_cast<char*>(encoded.bytes());
                path.encode(encodedText, src.bytes(), length);
                EXPECT_EQ(std::string(encodedText), text);

                GuardedBlock decoded(DecodedRoom(textLength), Edge::kEndAtGuard);
                auto* decodedBytes = reinterpret_cast<char*>(decoded.bytes());
                path.decode(decodedBytes, reinterpret_cast<const char*>(textSrc.bytes()),
                            textLength);
                EXPECT_EQ(std::string(decodedBytes, bytes.size()), bytes);
            }
        }
    }
}

// A block of few distinct characters tests the alphabet and value look-ups
// on inputs that random text never fills a block with: each character of
// the alphabet, repeated over the shortest text that a vector path decodes
// with a block, and over one that takes two blocks more.
TEST_F(Base64PathsTest, DecodersAgreeOnUniformBlocksOfEveryAlphabetCharacter) {
    for (const DecodeBlock& block : VectorDecodeBlocks()) {
        for (int groups : {block.minGroups, block.minGroups + 2 * block.groups}) {
            for (char c : kAlphabet) {
                SCOPED_TRACE(std::string(1, c) + " over " + std::to_string(groups) + " groups");
                const std::string text(4 * static_cast<std::size_t>(groups), c);
                ExpectDecodersAgree(ExactCopy(text).get(), static_cast<int>(text.size()));
            }
        }
    }
}

// Long texts go in rounds of several blocks with one alphabet test: one
// character outside the alphabet at each place of a text of a head, rounds
// and blocks after them, of each kind such a test must tell apart: below
// 0x80 ("=", NUL, "@"), and from 0x80 up with the low 7 bits of an alphabet
// character, which a 128-entry look-up reads as that character.
TEST_F(Base64PathsTest, DecodersAgreeOnOneByteOutsideTheAlphabetInALongText) {
    const std::string text = TextOf(RandomBytes(random_, 3 * 150 - 1));  // 150 groups
    const std::unique_ptr<unsigned char[]> src = ExactCopy(text);
    for (std::size_t place = 0; place < text.size(); ++place) {
        for (int byte : {int{'='}, int{'\0'}, int{'@'}, 0x80 | 'A', 0x80 | '/', 0x80 | 'z'}) {
            std::memcpy(src.get(), text.data(), text.size());
            src[place] = static_cast<unsigned char>(byte);
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(place));
            ExpectDecodersAgree(src.get(), static_cast<int>(text.size()));
            if (HasFailure()) return;
        }
    }
}

// A decoder reads nothing from its stack that it has not written there: the
// same bytes after the stack below the call is filled with one pattern and
// with another, and on a thread of its own, whose stack is new. Texts of
// rounds and blocks after them, clean and with a block outside the alphabet.
TEST_F(Base64PathsTest, DecodersGiveTheSameBytesWhateverTheStackHeld) {
    const std::string clean = TextOf(RandomBytes(random_, 600));
    std::string marked = clean;
    marked[marked.size() / 2] = '@';
    for (const std::string& text : {clean, marked}) {
        const std::unique_ptr<unsigned char[]> src = ExactCopy(text);
        const int srcLen = static_cast<int>(text.size());
        const std::string expected = Decoded(ttd::Base64DecodeScalar, src.get(), srcLen);
        for (const Path& path : kPaths) {
            SCOPED_TRACE(std::string(path.name) + (text == clean ? "" : ", a block outside"));
            EXPECT_EQ(DecodedOverAStackOf(0x00, path.decode, src.get(), srcLen), expected);
            EXPECT_EQ(DecodedOverAStackOf(0xFF, path.decode, src.get(), srcLen), expected);
            std::string onAThread;
            std::thread([&] { onAThread = Decoded(path.decode, src.get(), srcLen); }).join();
            EXPECT_EQ(onAThread, expected);
        }
    }
}

// Long inputs start with a head of groups that brings a vector path's loads
// or stores to a multiple of 64 bytes: every offset within 64 bytes, for the
// source and the destination at once, of sources and texts with a head and
// rounds after it, with nothing written around them.
TEST_F(Base64PathsTest, PathsAgreeAtEveryOffsetWithinACacheLine) {
    const std::string bytes = RandomBytes(random_, 600);
    const std::string text = TextOf(bytes);
    std::vector<unsigned char> source(64 + text.size());
    for (std::size_t offset = 0; offset < 64; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        unsigned char* const at = source.data() + offset;
        for (const Path& path : kPaths) {
            SCOPED_TRACE(path.name);
            std::vector<char> block(offset + text.size() + 1 + kGuardLength, kJunk);
            std::copy(bytes.begin(), bytes.end(), at);
            path.encode(block.data() + offset, at, static_cast<int>(bytes.size()));
            EXPECT_EQ(std::string(block.data() + offset), text);
            EXPECT_EQ(std::string(block.data(), offset), std::string(offset, kJunk));
            EXPECT_EQ(std::string(block.end() - kGuardLength, block.end()),
                      std::string(kGuardLength, kJunk));

            std::fill(block.begin(), block.end(), kJunk);
            std::copy(text.begin(), text.end(), at);
            path.decode(block.data() + offset, reinterpret_cast<const char*>(at),
                        static_cast<int>(text.size()));
            EXPECT_EQ(std::string(block.data() + offset, bytes.size()), bytes);
            EXPECT_EQ(block[offset + bytes.size()], '\0');
            EXPECT_EQ(std::string(block.data(), offset), std::string(offset, kJunk));
            EXPECT_EQ(std::string(block.begin() + static_cast<long>(offset + bytes.size() + 1),
                                  block.end()),
                      std::string(text.size() - bytes.size() + kGuardLength, kJunk));
        }
    }
}

}  // namespace
