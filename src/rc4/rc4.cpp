// SPDX-License-Identifier: MIT
#include "text_transform_demo/rc4.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Writes through a volatile pointer are observable behaviour, so unlike memset
// they survive dead-store elimination, including GCC's removal of stores into an
// object whose lifetime is ending in its destructor.
void WipeBytes(std::uint8_t* bytes, std::size_t count) {
    volatile std::uint8_t* cursor = bytes;
    for (std::size_t n = 0; n < count; ++n) {
        cursor[n] = 0;
    }
}

// The identity permutation, copied into the state at the start of every call.
constexpr std::array<std::uint8_t, 256> IdentityPermutation() {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t n = 0; n < values.size(); ++n) {
        values[n] = static_cast<std::uint8_t>(n);
    }
    return values;
}
constexpr std::array<std::uint8_t, 256> kIdentity = IdentityPermutation();

// Every array subscript is reduced to 0..255 where it is formed, also where
// its value is in that range already (m_index in the key schedule). That lets
// Clang prove that a byte store into an array cannot reach the index fields,
// so it may keep them in registers for a whole loop; GCC draws that
// conclusion from the array bounds alone.
constexpr std::int32_t kByteMask = 0xFF;

}  // namespace

// The scalar fields stay unset: Crypt writes each of them before reading it.
// cppcheck-suppress uninitMemberVar
CRC4::CRC4() {
    WipeBytes(m_sbox, sizeof m_sbox);
    WipeBytes(m_keyBuf, sizeof m_keyBuf);
}

CRC4::~CRC4() {
    WipeBytes(m_sbox, sizeof m_sbox);
    WipeBytes(m_keyBuf, sizeof m_keyBuf);
}

char* CRC4::Crypt(char* text, const char* key) noexcept {
    m_i = 0;
    m_j = 0;
    m_ksaJ = 0;
    m_index = 0;
    m_length = static_cast<std::int32_t>(std::strlen(key));
    if (m_length == 0) {
        return text;  // nothing to repeat: the key expansion needs one byte at least
    }
    ExpandKey(key);
    ScheduleKey();

    // The key has been read in full, so the text may now be written even where
    // it is the key's own buffer.
    m_length = static_cast<std::int32_t>(std::strlen(text));
    m_index = 0;
    CombineKeystream(text);
    return text;
}

// Fills m_keyBuf with the key repeated cyclically, and m_sbox with the identity.
void CRC4::ExpandKey(const char* key) {
    // The key's own bytes once, at most 256 of them.
    m_index = std::min<std::int32_t>(m_length, 256);
    std::memcpy(m_keyBuf, key, static_cast<std::size_t>(m_index));
    // Then the first m_index bytes, a whole number of key copies, are copied
    // after themselves, doubling the filled part until all 256 bytes hold key
    // byte number (position mod m_length). There is no division, and no byte
    // waits on one stored just before it, as it would when copied singly from
    // a key of one to three bytes.
    while (m_index < 256) {
        std::memcpy(m_keyBuf + m_index, m_keyBuf,
                    static_cast<std::size_t>(std::min<std::int32_t>(m_index, 256 - m_index)));
        m_index += std::min<std::int32_t>(m_index, 256 - m_index);
    }
    std::memcpy(m_sbox, kIdentity.data(), sizeof m_sbox);
    m_index = 0;
}

// RC4's key schedule: permutes the state under the expanded key.
//
// Each step exchanges S[i] and S[j], and the next step starts from S[i + 1].
// Loaded after the store to S[j], S[i + 1] would have to wait until that
// store's address is known, and it is known only once j is: every step would
// wait for the one before. So S[i + 1] is loaded before either store, and only
// in the step where the exchange changes it, j = i + 1 (about one in 256), is
// it read again. That test is a well-predicted branch rather than a select,
// which would lengthen the chain from one j to the next. Only values of S are
// held in locals, the carried one as an unsigned int so that GCC does not
// widen it again every step; the indices stay in the fields.
void CRC4::ScheduleKey() {
    unsigned atIndex = m_sbox[0];
    for (m_index = 0; m_index < 256; ++m_index) {
        m_ksaJ = (m_keyBuf[m_index & kByteMask] + static_cast<std::int32_t>(atIndex) + m_ksaJ) &
                 kByteMask;
        const unsigned atNextIndex = m_sbox[(m_index + 1) & kByteMask];
        const std::uint8_t atJ = m_sbox[m_ksaJ];
        m_sbox[m_ksaJ] = static_cast<std::uint8_t>(atIndex);
        m_sbox[m_index & kByteMask] = atJ;
        atIndex = m_ksaJ == ((m_index + 1) & kByteMask) ? m_sbox[m_ksaJ] : atNextIndex;
    }
}

// RC4's keystream generator for one position, as published, and its
// combination with the text byte at m_index.
void CRC4::CombineOneByte(char* __restrict text) __restrict {
    m_i = (m_i + 1) & kByteMask;
    m_j = (m_j + m_sbox[m_i]) & kByteMask;
    std::swap(m_sbox[m_i], m_sbox[m_j]);
    m_streamByte = m_sbox[(m_sbox[m_i] + m_sbox[m_j]) & kByteMask];
    // A keystream byte equal to the data byte would yield NUL and cut the
    // text short; leaving the byte as it is keeps the call its own inverse,
    // since the restoring call meets the same keystream byte there.
    if (m_streamByte == static_cast<std::uint8_t>(text[m_index])) {
        m_streamByte = 0;
    }
    text[m_index] = static_cast<char>(static_cast<std::uint8_t>(text[m_index]) ^ m_streamByte);
    ++m_index;
}

// Combines the text from m_index to m_length with the keystream, sixteen
// bytes a round while sixteen remain. Clang turns the rule and the combination
// of a round's sixteen bytes into a few vector instructions.
//
// `text` and the object MUST NOT overlap, which holds for every caller since
// the fields are private. Both promises (`__restrict` on `text` and on `this`)
// let the compiler keep the fields in registers for the whole loop instead of
// reloading them after every byte store; it writes them back on return.
void CRC4::CombineKeystream(char* __restrict text) __restrict {
    while (m_length - m_index >= 16) {
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
        CombineOneByte(text);
    }
    while (m_index < m_length) {
        CombineOneByte(text);
    }
}
