#include "oracle.h"

// The low-level RC4 interface is deprecated in OpenSSL 3 but remains the most
// direct published implementation to compare against.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rc4.h>

namespace oracle {

std::vector<std::uint8_t> Rc4Keystream(const std::string& key, std::size_t length) {
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key.size()),
                reinterpret_cast<const unsigned char*>(key.data()));
    const std::vector<std::uint8_t> zeros(length, 0);
    std::vector<std::uint8_t> keystream(length);
    RC4(&schedule, length, zeros.data(), keystream.data());
    return keystream;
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
