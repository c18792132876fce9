// SPDX-License-Identifier: MIT
#include "oracle.h"

// The low-level RC4 interface is deprecated in OpenSSL 3 but remains the most
// direct published implementation to compare against.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <iterator>

namespace {

// Keys OpenSSL's RC4 with `key` and runs it over `length` zero bytes, which
// gives the keystream itself; returns the state it ends in.
RC4_KEY RunRc4(const std::string& key, std::size_t length, std::vector<std::uint8_t>& keystream) {
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key.size()),
                reinterpret_cast<const unsigned char*>(key.data()));
    const std::vector<std::uint8_t> zeros(length, 0);
    keystream.resize(length);
    RC4(&schedule, length, zeros.data(), keystream.data());
    return schedule;
}

}  // namespace

namespace oracle {

std::vector<std::uint8_t> Rc4Keystream(const std::string& key, std::size_t length) {
    std::vector<std::uint8_t> keystream;
    RunRc4(key, length, keystream);
    return keystream;
}

Rc4State Rc4StateAfter(const std::string& key, std::size_t length) {
    std::vector<std::uint8_t> keystream;
    const RC4_KEY schedule = RunRc4(key, length, keystream);
    Rc4State state;
    state.permutation.assign(std::begin(schedule.data), std::end(schedule.data));
    state.i = static_cast<int>(schedule.x);
    state.j = static_cast<int>(schedule.y);
    return state;
}

std::string Rc4WithNulAvoidance(const std::string& text, const std::string& key) {
    const std::vector<std::uint8_t> keystream = Rc4Keystream(key, text.size());
    std::string result = text;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto data = static_cast<std::uint8_t>(text[n]);
        if (keystream[n] != data) {
            result[n] = static_cast<char>(data ^ keystream[n]);
        }
    }
    return result;
}

std::string Base64Encode(const std::string& bytes) {
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    const int length =
        EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    return std::string(text.begin(), text.begin() + length);
}

}  // namespace oracle
