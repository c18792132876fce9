#include <cstdio>
#include <cstring>

#include "rc4.h"

namespace {

// Demo settings. The key is no secret: it demonstrates a cipher that must never
// protect data.
constexpr char kRc4SampleText[] = "This is a test for RC4 cypher";
constexpr char kDemoKey[] = "Jib";

constexpr std::size_t kWorkBufferSize = 64;
static_assert(sizeof kRc4SampleText <= kWorkBufferSize, "sample text must fit with its NUL");

}  // namespace

int main() {
    // Zero-filled past the sample text, so every text placed here is terminated.
    char workBuffer[kWorkBufferSize] = {};
    std::memcpy(workBuffer, kRc4SampleText, sizeof kRc4SampleText);
    CRC4 cipher;

    std::printf("Demo for RC4 \n\n");
    std::printf("Plain text: %s \n", workBuffer);
    cipher.Crypt(workBuffer, kDemoKey);
    std::printf("Encoded string: %s \n", workBuffer);
    cipher.Crypt(workBuffer, kDemoKey);
    std::printf("Decoded string: %s \n", workBuffer);

    std::getchar();
    return 0;
}
