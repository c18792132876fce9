#include "text_transform_demo/rc4.h"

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

char* CRC4::Crypt(char* text, const char* key) {
    m_i = 0;
    m_j = 0;
    m_ksaJ = 0;
    m_index = 0;
    m_length = static_cast<std::int32_t>(std::strlen(key));
    if (m_length == 0) {
        return text;  // nothing to repeat: the expansion below would divide by zero
    }

    // Expand the key to 256 bytes and lay out the identity permutation.
    for (m_index = 0; m_index < 256; ++m_index) {
        m_keyBuf[m_index] = static_cast<std::uint8_t>(key[m_index % m_length]);
        m_sbox[m_index] = static_cast<std::uint8_t>(m_index);
    }

    // Key schedule: permute the state under the expanded key.
    for (m_index = 0; m_index < 256; ++m_index) {
        m_ksaJ = (m_keyBuf[m_index] + m_sbox[m_index] + m_ksaJ) & 0xFF;
        std::swap(m_sbox[m_index], m_sbox[m_ksaJ]);
    }

    // Keystream generation, combined with the text one byte at a time.
    m_length = static_cast<std::int32_t>(std::strlen(text));
    for (m_index = 0; m_index < m_length; ++m_index) {
        m_i = (m_i + 1) & 0xFF;
        m_j = (m_j + m_sbox[m_i]) & 0xFF;
        std::swap(m_sbox[m_i], m_sbox[m_j]);
        m_streamByte = m_sbox[(m_sbox[m_i] + m_sbox[m_j]) & 0xFF];
        // A keystream byte equal to the data byte would yield NUL and cut the
        // text short; leaving the byte as it is keeps the call its own inverse,
        // since the restoring call meets the same keystream byte there.
        if (m_streamByte == static_cast<std::uint8_t>(text[m_index])) {
            m_streamByte = 0;
        }
        text[m_index] = static_cast<char>(static_cast<std::uint8_t>(text[m_index]) ^ m_streamByte);
    }
    return text;
}
