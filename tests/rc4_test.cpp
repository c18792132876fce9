// SPDX-License-Identifier: MIT
#include "text_transform_demo/rc4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "oracle.h"

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t n = 0; n + 1 < hex.size(); n += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(n, 2), nullptr, 16)));
    }
    return bytes;
}

std::string Crypted(const std::string& text, const std::string& key) {
    std::string buffer = text;
    CRC4 cipher;
    cipher.Crypt(buffer.data(), key.c_str());
    return buffer;
}

// Recovers the keystream through the text interface alone. Encrypting 0x01
// bytes gives 0x01 ^ k except where k is 0x01 or 0x00 (both leave 0x01); a run
// of 0x02 bytes then tells those two apart (0x03 for k = 0x01, 0x02 for 0x00).
std::vector<std::uint8_t> RecoverKeystream(const std::string& key, std::size_t length) {
    const std::string ones = Crypted(std::string(length, '\x01'), key);
    const std::string twos = Crypted(std::string(length, '\x02'), key);
    std::vector<std::uint8_t> keystream(length);
    for (std::size_t n = 0; n < length; ++n) {
        const auto one = static_cast<std::uint8_t>(ones[n]);
        const auto two = static_cast<std::uint8_t>(twos[n]);
        keystream[n] = one != 0x01 ? one ^ 0x01 : (two == 0x02 ? 0x00 : 0x01);
    }
    return keystream;
}

// A key repeated cyclically to exactly 256 bytes, as the cipher expands it.
std::string RepeatedTo256(const std::string& key) {
    std::string repeated;
    while (repeated.size() < 256) repeated += key;
    repeated.resize(256);
    return repeated;
}

// The key schedule as published, written out plainly: the final value of its
// running index j.
int TextbookKeyScheduleJ(const std::string& key) {
    std::uint8_t state[256];
    for (int n = 0; n < 256; ++n) state[n] = static_cast<std::uint8_t>(n);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + state[i] +
             static_cast<std::uint8_t>(key[static_cast<std::size_t>(i) % key.size()])) %
            256;
        std::swap(state[i], state[j]);
    }
    return j;
}

std::string RandomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> nonZeroByte(1, 255);
    std::string text(length, '\0');
    std::generate(text.begin(), text.end(), [&] { return static_cast<char>(nonZeroByte(random)); });
    return text;
}

struct KeystreamVector {
    const char* keyHex;
    std::size_t offset;
    const char* keystreamHex;  // 16 bytes from `offset` on
};

// RFC 6229, "Test Vectors for the Stream Cipher RC4", section 2.
const KeystreamVector kRfc6229Vectors[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
    {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0,
     "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 256,
     "02e1e7056b0f623900496422943e97b6"},
    // Key bytes from 0x80 up must be read as unsigned values.
    {"ebb46227c6cc8b37641910833222772a", 0, "720c94b63edf44e131d950ca211a5a30"},
};

TEST(Crc4Test, MatchesRfc6229Keystreams) {
    for (const KeystreamVector& vector : kRfc6229Vectors) {
        SCOPED_TRACE(std::string(vector.keyHex) + " at " + std::to_string(vector.offset));
        const std::vector<std::uint8_t> keystream =
            RecoverKeystream(FromHex(vector.keyHex), vector.offset + 16);
        const std::string expected = FromHex(vector.keystreamHex);
        EXPECT_EQ(
            std::string(keystream.begin() + static_cast<long>(vector.offset), keystream.end()),
            expected);
    }
}

struct TextVector {
    const char* key;
    const char* plainText;
    const char* cipherHex;
};

// The worked examples of the Wikipedia article "RC4". Their cipher texts hold
// no zero byte, so the NUL-avoidance rule does not apply anywhere in them.
const TextVector kClassicVectors[] = {
    {"Key", "Plaintext", "bbf316e8d940af0ad3"},
    {"Wiki", "pedia", "1021bf0420"},
    {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
};

TEST(Crc4Test, MatchesClassicVectorsAndRestoresThem) {
    for (const TextVector& vector : kClassicVectors) {
        SCOPED_TRACE(vector.key);
        const std::string encrypted = Crypted(vector.plainText, vector.key);
        EXPECT_EQ(encrypted, FromHex(vector.cipherHex));
        EXPECT_EQ(Crypted(encrypted, vector.key), vector.plainText);
    }
}

TEST(Crc4Test, LeavesBytesEqualToTheKeystreamUnchanged) {
    const std::string key = FromHex("0102030405");
    const std::vector<std::uint8_t> keystream = oracle::Rc4Keystream(key, 768);
    // Every third byte equals its keystream byte; the others differ from it.
    std::string text;
    bool ruleBelow0x80 = false;
    bool ruleFrom0x80 = false;
    for (std::size_t n = 0; n < keystream.size(); ++n) {
        const std::uint8_t k = keystream[n];
        const bool takeKeystreamByte = n % 3 == 0 && k != 0;
        text.push_back(static_cast<char>(takeKeystreamByte ? k : (k == 'x' ? 'y' : 'x')));
        ruleBelow0x80 |= takeKeystreamByte && k < 0x80;
        ruleFrom0x80 |= takeKeystreamByte && k >= 0x80;
    }
    ASSERT_TRUE(ruleBelow0x80 && ruleFrom0x80);

    CRC4 cipher;
    std::string buffer = text;
    cipher.Crypt(buffer.data(), key.c_str());
    for (std::size_t n = 0; n < text.size(); ++n) {
        SCOPED_TRACE(n);
        const auto data = static_cast<std::uint8_t>(text[n]);
        const auto expected = data == keystream[n] ? data : data ^ keystream[n];
        ASSERT_EQ(static_cast<std::uint8_t>(buffer[n]), expected);
    }
    cipher.Crypt(buffer.data(), key.c_str());
    EXPECT_EQ(buffer, text);
}

TEST(Crc4Test, AgreesWithOpenSslAndRoundTripsRandomTexts) {
    std::mt19937 random(6229);
    std::uniform_int_distribution<std::size_t> keyLength(1, 300);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 70; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {255, 256, 257, 1000, 4096});
    constexpr char kJunk = '\xA5';
    constexpr std::size_t kJunkLength = 16;

    for (std::size_t length : lengths) {
        const std::string key = RandomText(random, keyLength(random));
        const std::string text = RandomText(random, length);
        SCOPED_TRACE("length " + std::to_string(length) + ", key length " +
                     std::to_string(key.size()));
        // The text, its terminator, then bytes that must survive every call.
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        buffer.insert(buffer.end(), kJunkLength, kJunk);
        const std::vector<char> tail(buffer.begin() + static_cast<long>(length), buffer.end());

        CRC4 cipher;
        EXPECT_EQ(cipher.Crypt(buffer.data(), key.c_str()), buffer.data());
        EXPECT_EQ(std::strlen(buffer.data()), length) << "no NUL may appear";
        EXPECT_EQ(std::string(buffer.data(), length), oracle::Rc4WithNulAvoidance(text, key));
        EXPECT_TRUE(
            std::equal(tail.begin(), tail.end(), buffer.begin() + static_cast<long>(length)));

        EXPECT_EQ(cipher.Crypt(buffer.data(), key.c_str()), buffer.data());
        EXPECT_EQ(std::string(buffer.data(), length), text);
        EXPECT_TRUE(
            std::equal(tail.begin(), tail.end(), buffer.begin() + static_cast<long>(length)));
    }
}

TEST(Crc4Test, EmptyTextOrEmptyKeyLeavesTheBufferAsItWas) {
    const std::string buffer("\0\xA5\xA5", 3);
    struct Case {
        std::string text;
        const char* key;
    };
    const Case cases[] = {{buffer, "Jib"}, {"Plaintext", ""}, {buffer, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        CRC4 cipher;
        std::string text = c.text;
        EXPECT_EQ(cipher.Crypt(text.data(), c.key), text.data());
        EXPECT_EQ(text, c.text);
    }
}

// The key is read in full before the first text byte is written, so a text
// may serve as its own key.
TEST(Crc4Test, TextMayBeItsOwnKey) {
    const std::string text = "Attack at dawn";
    std::string buffer = text;
    CRC4 cipher;
    EXPECT_EQ(cipher.Crypt(buffer.data(), buffer.data()), buffer.data());
    EXPECT_EQ(buffer, oracle::Rc4WithNulAvoidance(text, text));
}

TEST(Crc4Test, StartsAfreshOnEveryCall) {
    const std::string text = "Attack at dawn";
    CRC4 reused;
    std::string first = "Plaintext";
    reused.Crypt(first.data(), "Key");
    std::string second = text;
    reused.Crypt(second.data(), "Secret");
    EXPECT_EQ(second, Crypted(text, "Secret"));

    // A text in two pieces meets the keystream from its start twice.
    std::string head = text.substr(0, 7);
    std::string rest = text.substr(7);
    reused.Crypt(head.data(), "Secret");
    reused.Crypt(rest.data(), "Secret");
    EXPECT_EQ(head + rest,
              Crypted(text.substr(0, 7), "Secret") + Crypted(text.substr(7), "Secret"));
}

TEST(Crc4Test, OnlyTheFirst256KeyBytesTakePart) {
    std::mt19937 random(256);
    const std::string text = RandomText(random, 512);
    const std::string prefix = RandomText(random, 256);
    EXPECT_EQ(Crypted(text, prefix + "one tail"), Crypted(text, prefix + "another, longer tail"));
    EXPECT_EQ(Crypted(text, prefix), Crypted(text, prefix + "x"));

    EXPECT_EQ(Crypted(text, "Jib"), Crypted(text, RepeatedTo256("Jib")));
}

// Where the two arrays lie inside a CRC4 object, found by their content after a
// call under a known key: the expanded key is that key repeated to 256 bytes,
// and the state, declared just before it, is a permutation of 0..255.
class Crc4StorageTest : public ::testing::Test {
protected:
    static constexpr char kKey[] = "Jib";

    alignas(CRC4) unsigned char storage_[sizeof(CRC4)];

    CRC4* ConstructInJunk() {
        std::memset(storage_, 0xA5, sizeof storage_);
        return new (storage_) CRC4;
    }

    std::string StorageBytes() const {
        const volatile unsigned char* bytes = storage_;
        std::string copy;
        for (std::size_t n = 0; n < sizeof storage_; ++n)
            copy.push_back(static_cast<char>(bytes[n]));
        return copy;
    }

    // Offset of the state array, the expanded key following it; npos, with a
    // failure recorded, when the storage holds no such pair.
    std::size_t LocateArrays(const std::string& key = kKey) const {
        const std::string bytes = StorageBytes();
        const std::size_t keyOffset = bytes.find(RepeatedTo256(key));
        if (keyOffset == std::string::npos || keyOffset < 256) {
            ADD_FAILURE() << "no expanded key after room for the state";
            return std::string::npos;
        }
        std::string state = bytes.substr(keyOffset - 256, 256);
        std::sort(state.begin(), state.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
        for (std::size_t v = 0; v < 256; ++v) EXPECT_EQ(static_cast<unsigned char>(state[v]), v);
        return keyOffset - 256;
    }

    bool ArraysAreZero(std::size_t offset) const {
        const std::string arrays = StorageBytes().substr(offset, 512);
        return std::all_of(arrays.begin(), arrays.end(), [](char c) { return c == '\0'; });
    }
};

// Destruction must wipe the arrays even in an optimised build, where a plain
// memset in a destructor is a dead store the compiler may remove.
TEST_F(Crc4StorageTest, ConstructionAndDestructionZeroBothArrays) {
    CRC4* cipher = ConstructInJunk();
    char text[] = "This is a test for RC4 cypher";
    cipher->Crypt(text, kKey);
    const std::size_t offset = LocateArrays();
    ASSERT_NE(offset, std::string::npos);
    cipher->~CRC4();
    EXPECT_TRUE(ArraysAreZero(offset));

    CRC4* fresh = ConstructInJunk();
    EXPECT_TRUE(ArraysAreZero(offset));
    fresh->~CRC4();
}

// The scalar fields follow the arrays in declaration order: the keystream
// byte, then five 32-bit fields on their alignment. A change of layout must
// fail here rather than have the test read the wrong bytes.
struct ScalarFields {
    std::uint8_t streamByte;
    std::int32_t index, ksaJ, i, j, length;
};
static_assert(sizeof(CRC4) == sizeof(void*) + 512 + sizeof(ScalarFields),
              "CRC4 is a vtable pointer, the two arrays and the scalar fields");

// The key schedule and the keystream loop keep the fields in registers and
// write them back when they end, the latter in rounds of several bytes with a
// remainder. Whatever the key and text lengths, the fields must then hold the
// key schedule's last j and the state after the last position, as published
// RC4 (OpenSSL) reaches it after as many bytes.
TEST_F(Crc4StorageTest, FieldsHoldTheFinalStateAfterEveryTextLength) {
    std::mt19937 random(2026);
    for (std::size_t keyLength : {1, 3, 255, 256, 257, 300}) {
        const std::string key = RandomText(random, keyLength);
        for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 4099}) {
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", text length " +
                         std::to_string(length));
            const std::string text = RandomText(random, length);
            std::string buffer = text;
            CRC4* cipher = ConstructInJunk();
            cipher->Crypt(buffer.data(), key.c_str());
            EXPECT_EQ(buffer, oracle::Rc4WithNulAvoidance(text, key));

            const std::size_t offset = LocateArrays(key);
            ASSERT_NE(offset, std::string::npos);
            const std::string bytes = StorageBytes();
            const oracle::Rc4State expected = oracle::Rc4StateAfter(key, length);
            EXPECT_EQ(bytes.substr(offset, 256),
                      std::string(expected.permutation.begin(), expected.permutation.end()));

            ScalarFields fields;
            std::memcpy(&fields, &bytes[offset + 512], sizeof fields);
            EXPECT_EQ(fields.ksaJ, TextbookKeyScheduleJ(key));
            EXPECT_EQ(fields.i, expected.i);
            EXPECT_EQ(fields.j, expected.j);
            EXPECT_EQ(fields.index, static_cast<std::int32_t>(length));
            EXPECT_EQ(fields.length, static_cast<std::int32_t>(length));
            if (length > 0) {
                // The byte combined last: the keystream byte, or 0 where it
                // equalled the data byte.
                const std::uint8_t last = oracle::Rc4Keystream(key, length).back();
                const auto data = static_cast<std::uint8_t>(text.back());
                EXPECT_EQ(fields.streamByte, last == data ? 0 : last);
            }
            cipher->~CRC4();
        }
    }
}

}  // namespace
