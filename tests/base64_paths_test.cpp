// SPDX-License-Identifier: MIT
// The AVX2 path against the scalar reference, and the public functions
// against both: the same bytes written, and nothing written or read outside
// the same extents, on valid text and on garbage.

#include "base64_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "guarded_memory.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

// Whether this build and this CPU can run the vector path.
bool VectorPathRuns() {
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

TEST(Base64PublicPathTest, IsTheVectorPathWhereItIsBuiltAndTheCpuHasAvx2) {
    EXPECT_EQ(ttd::Base64PublicPath(),
              VectorPathRuns() ? ttd::Base64Path::kAvx2 : ttd::Base64Path::kScalar);
}

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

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

const Encoder kEncoders[] = {ttd::Base64EncodeScalar, ttd::Base64EncodeAvx2, Base64Encode};
const Decoder kDecoders[] = {ttd::Base64DecodeScalar, ttd::Base64DecodeAvx2, Base64Decode};
const char* const kPathNames[] = {"scalar", "AVX2", "public"};

// Every path encodes the first `srcLen` bytes at `src` as the scalar one does.
void ExpectEncodersAgree(const unsigned char* src, int srcLen) {
    const std::string expected = Encoded(ttd::Base64EncodeScalar, src, srcLen);
    EXPECT_EQ(Encoded(ttd::Base64EncodeAvx2, src, srcLen), expected) << "AVX2, length " << srcLen;
    EXPECT_EQ(Encoded(Base64Encode, src, srcLen), expected) << "public, length " << srcLen;
}

void ExpectDecodersAgree(const unsigned char* src, int srcLen) {
    const std::string expected = Decoded(ttd::Base64DecodeScalar, src, srcLen);
    EXPECT_EQ(Decoded(ttd::Base64DecodeAvx2, src, srcLen), expected) << "AVX2, length " << srcLen;
    EXPECT_EQ(Decoded(Base64Decode, src, srcLen), expected) << "public, length " << srcLen;
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    return bytes;
}

// The Base64 text of `bytes`, from the scalar reference.
std::string TextOf(const std::string& bytes) {
    std::vector<char> text(EncodedRoom(static_cast<int>(bytes.size())));
    ttd::Base64EncodeScalar(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    return std::string(text.data());
}

// Skips every test where the CPU cannot run the vector path, saying why.
class Base64PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VectorPathRuns()) GTEST_SKIP() << "this CPU has no AVX2, so the AVX2 path cannot run";
    }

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
    constexpr int kBlockGroups = ttd::kAvx2DecodeBlockChars / 4;
    std::vector<unsigned char> outside;
    for (int byte = 0; byte < 256; ++byte) {
        if (kAlphabet.find(static_cast<char>(byte)) == std::string::npos) outside.push_back(byte);
    }
    ASSERT_EQ(outside.size(), 192u);

    for (int blocks : {1, 2, 3, 4}) {
        for (int groups :
             {blocks * kBlockGroups - 1, blocks * kBlockGroups, blocks * kBlockGroups + 1}) {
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

// Guard pages just before the source, just after it, and just after the
// destination's extent turn any over-long load or store into a fault, also
// where no sanitizer watches.
// Every length up to a round of encoder blocks and the steps after it, then
// the lengths around two rounds and around two rounds and a block.
std::vector<int> GuardedLengths() {
    std::vector<int> lengths;
    for (int length = 0; length <= 200; ++length) lengths.push_back(length);
    const int twoRounds = ttd::kAvx2EncodeBlockBytes * (1 + 2 * ttd::kAvx2EncodeRoundBlocks) + 4;
    for (int edge : {twoRounds, twoRounds + ttd::kAvx2EncodeBlockBytes}) {
        for (int length = edge - 3; length <= edge + 3; ++length) lengths.push_back(length);
    }
    return lengths;
}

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
            for (std::size_t path = 0; path < 3; ++path) {
                SCOPED_TRACE(kPathNames[path]);
                GuardedBlock encoded(EncodedRoom(length), Edge::kEndAtGuard);
                auto* encodedText = reinterpret_cast<char*>(encoded.bytes());
                kEncoders[path](encodedText, src.bytes(), length);
                EXPECT_EQ(std::string(encodedText), text);

                GuardedBlock decoded(DecodedRoom(textLength), Edge::kEndAtGuard);
                auto* decodedBytes = reinterpret_cast<char*>(decoded.bytes());
                kDecoders[path](decodedBytes, reinterpret_cast<const char*>(textSrc.bytes()),
                                textLength);
                EXPECT_EQ(std::string(decodedBytes, bytes.size()), bytes);
            }
        }
    }
}

#else

TEST(Base64PathsTest, NeedTheVectorPath) {
    GTEST_SKIP() << "the AVX2 path is not built (TEXT_TRANSFORM_DEMO_SIMD is OFF, or the target "
                    "is not x86-64)";
}

#endif

}  // namespace
