// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text_transform_demo/base64.h"
#include "text_transform_demo/rc4.h"

namespace {

// Demo settings. The key is no secret: it demonstrates a cipher that must never
// protect data.
constexpr char kRc4SampleText[] = "This is a test for RC4 cypher";
constexpr char kDemoKey[] = "Jib";
constexpr char kBase64SampleText[] = "This is a test for Base64 cypher";

constexpr std::size_t kWorkBufferSize = 64;
static_assert(sizeof kRc4SampleText <= kWorkBufferSize, "sample text must fit with its NUL");
static_assert(sizeof kBase64SampleText <= kWorkBufferSize, "sample text must fit with its NUL");
// The decoder writes 3 bytes per group of the encoded sample and one more.
static_assert(3 * ((sizeof kBase64SampleText - 1 + 2) / 3) + 1 <= kWorkBufferSize,
              "decoded sample must fit in the work buffer");

// Room for the Base64 text of `length` bytes and its NUL: the length rounded up
// to whole groups of three bytes, each becoming four characters.
std::size_t EncodedBufferSize(std::size_t length) {
    const std::size_t remainder = length % 3;
    const std::size_t roundedUp = remainder == 0 ? length : length - remainder + 3;
    return roundedUp * 8 / 6 + 1;
}

// Shows the Base64 sample text, its encoding and the text decoded from it,
// reusing the work buffer. Returns false, having printed nothing, when the
// encoded buffer cannot be allocated.
bool RunBase64Demo(char (&workBuffer)[kWorkBufferSize]) {
    std::memcpy(workBuffer, kBase64SampleText, sizeof kBase64SampleText);
    char* encoded = static_cast<char*>(std::malloc(EncodedBufferSize(std::strlen(workBuffer))));
    if (encoded == nullptr) {
        return false;
    }

    std::printf("\n\nDemo for Base64 \n\n");
    std::printf("Plain text: %s \n", workBuffer);
    Base64Encode(encoded, reinterpret_cast<const unsigned char*>(workBuffer),
                 static_cast<int>(std::strlen(workBuffer)));
    std::printf("Encoded string: %s\n", encoded);
    std::memset(workBuffer, 0, kWorkBufferSize);
    Base64Decode(workBuffer, encoded, static_cast<int>(std::strlen(encoded)));
    std::printf("Decoded string: %s\n", workBuffer);
    std::free(encoded);
    return true;
}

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

    // A truncated transcript must not look like a whole one to a script.
    if (!RunBase64Demo(workBuffer)) {
        std::fprintf(stderr, "demo: the Base64 demonstration could not allocate its buffer\n");
        return EXIT_FAILURE;
    }

    // Written to a file or a pipe, the transcript is still in the buffer: a
    // full disk or a closed reader shows only when it is flushed. A transcript
    // that did not reach its reader must not end in success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "demo: the transcript could not be written to standard output\n");
        return EXIT_FAILURE;
    }

    std::getchar();
    return 0;
}
