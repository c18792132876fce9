// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_ORACLE_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_ORACLE_H

// Independent expectations from OpenSSL's libcrypto, a test-only peer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oracle {

// The first `length` bytes of published RC4's keystream under `key`.
std::vector<std::uint8_t> Rc4Keystream(const std::string& key, std::size_t length);

// Published RC4's state after `length` keystream bytes under `key`.
struct Rc4State {
    std::vector<std::uint8_t> permutation;  // S, 256 entries
    int i = 0;
    int j = 0;
};
Rc4State Rc4StateAfter(const std::string& key, std::size_t length);

// Published RC4 of `text` under `key`, except that where a keystream byte equals
// the data byte the byte stays as it was.
std::string Rc4WithNulAvoidance(const std::string& text, const std::string& key);

// The RFC 4648 Base64 text of `bytes`, from OpenSSL's EVP_EncodeBlock.
std::string Base64Encode(const std::string& bytes);

}  // namespace oracle

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_ORACLE_H
