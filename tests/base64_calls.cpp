// SPDX-License-Identifier: MIT
// Makes a given number of calls of one codec function, on a given length of
// valid input, and nothing else that depends on them, so that an instruction
// counter run on two call counts gives the instructions of the calls alone.
//
//   PROGRAM path                          prints the public functions' path
//   PROGRAM encode|decode public|scalar LENGTH CALLS
//
// LENGTH counts the source bytes of the encoder and the output bytes of the
// decoder (its text has 4/3 as many characters).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

int Usage() {
    std::fprintf(stderr, "usage: path | encode|decode public|scalar LENGTH CALLS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "path") == 0) {
        std::printf("%s\n", PathName(ttd::Base64PublicPath()));
        return 0;
    }
    if (argc != 5) return Usage();
    const bool encode = std::strcmp(argv[1], "encode") == 0;
    const bool scalar = std::strcmp(argv[2], "scalar") == 0;
    const int length = std::atoi(argv[3]) / 3 * 3;
    const int calls = std::atoi(argv[4]);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<unsigned char>(n * 167);
    std::vector<char> text(bytes.size() / 3 * 4 + 1);
    ttd::Base64EncodeScalar(text.data(), bytes.data(), length);
    const int textLength = length / 3 * 4;
    std::vector<char> decoded(bytes.size() + 1);

    for (int call = 0; call < calls; ++call) {
        if (encode) {
            (scalar ? ttd::Base64EncodeScalar : Base64Encode)(text.data(), bytes.data(), length);
        } else {
            (scalar ? ttd::Base64DecodeScalar : Base64Decode)(decoded.data(), text.data(),
                                                              textLength);
        }
    }
    // What the calls wrote is read, so that none of them can be left out.
    const volatile char written = encode ? text[0] : decoded[0];
    static_cast<void>(written);
    return 0;
}
