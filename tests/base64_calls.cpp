// SPDX-License-Identifier: MIT
// Makes a given number of calls of one codec function, on a given length of
// valid input, and nothing else that depends on them, so that an instruction
// counter run on two call counts gives the instructions of the calls alone.
//
//   PROGRAM path                 prints the public functions' path
//   PROGRAM expected             prints the path this CPU's features call for
//   PROGRAM encode|decode PATH LENGTH CALLS
//   PROGRAM traced encode|decode PATH LENGTH
//
// PATH is public, scalar, or a vector path alone: avx2 or avx512 on x86-64,
// which MUST run only where the CPU has what the path needs. LENGTH counts
// the source bytes of the encoder and the output bytes of the decoder (its
// text has 4/3 as many characters). "traced" (x86-64 only) makes one call,
// then a second one between two breakpoints, for ptrace_count, which counts
// the instructions between them: the second call and the setting up of its
// arguments. Without a tracer, the first breakpoint ends the program.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

using Encoder = char* (*)(char*, const unsigned char*, int);
using Decoder = char* (*)(char*, const char*, int);

struct Codec {
    const char* path;
    Encoder encode;
    Decoder decode;
};

constexpr Codec kCodecs[] = {
    {"public", Base64Encode, Base64Decode},
    {"scalar", ttd::Base64EncodeScalar, ttd::Base64DecodeScalar},
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    {"avx2", ttd::Base64EncodeAvx2, ttd::Base64DecodeAvx2},
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    {"avx512", ttd::Base64EncodeAvx512Vbmi, ttd::Base64DecodeAvx512Vbmi},
#endif
};

const Codec* CodecOf(const char* path) {
    for (const Codec& codec : kCodecs) {
        if (std::strcmp(codec.path, path) == 0) return &codec;
    }
    return nullptr;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: path | expected | encode|decode PATH LENGTH CALLS"
                 " | traced encode|decode PATH LENGTH\n");
    return 2;
}

// Valid input of a given length for both directions, and room for the output.
struct Buffers {
    explicit Buffers(int length)
        : bytes(static_cast<std::size_t>(length)),
          text(bytes.size() / 3 * 4 + 1),
          decoded(bytes.size() + 1),
          byteLength(length),
          textLength(length / 3 * 4) {
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            bytes[n] = static_cast<unsigned char>(n * 167);
        }
        ttd::Base64EncodeScalar(text.data(), bytes.data(), length);
    }

    std::vector<unsigned char> bytes;
    std::vector<char> text;
    std::vector<char> decoded;
    int byteLength;
    int textLength;
};

// The codec's results, read so that no call can be left out.
void Read(const Buffers& buffers, bool encode) {
    const volatile char written = encode ? buffers.text[0] : buffers.decoded[0];
    static_cast<void>(written);
}

#ifdef __x86_64__
int TracedCall(bool encode, const Codec& codec, Buffers& buffers) {
    // The first call binds symbols and reads the CPU's features.
    if (encode) {
        codec.encode(buffers.text.data(), buffers.bytes.data(), buffers.byteLength);
        __asm__ volatile("int3" ::: "memory");
        codec.encode(buffers.text.data(), buffers.bytes.data(), buffers.byteLength);
        __asm__ volatile("int3" ::: "memory");
    } else {
        codec.decode(buffers.decoded.data(), buffers.text.data(), buffers.textLength);
        __asm__ volatile("int3" ::: "memory");
        codec.decode(buffers.decoded.data(), buffers.text.data(), buffers.textLength);
        __asm__ volatile("int3" ::: "memory");
    }
    Read(buffers, encode);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "path") == 0) {
        std::printf("%s\n", PathName(ttd::Base64PublicPath()));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "expected") == 0) {
        std::printf("%s\n", PathName(ExpectedPublicPath()));
        return 0;
    }
    const bool traced = argc == 5 && std::strcmp(argv[1], "traced") == 0;
    if (argc != 5) return Usage();
    char** const args = traced ? argv + 2 : argv + 1;
    const bool encode = std::strcmp(args[0], "encode") == 0;
    const Codec* const codec = CodecOf(args[1]);
    if (codec == nullptr) return Usage();
    Buffers buffers(std::atoi(args[2]) / 3 * 3);

    if (traced) {
#ifdef __x86_64__
        return TracedCall(encode, *codec, buffers);
#else
        return Usage();
#endif
    }
    const int calls = std::atoi(args[3]);
    for (int call = 0; call < calls; ++call) {
        if (encode) {
            codec->encode(buffers.text.data(), buffers.bytes.data(), buffers.byteLength);
        } else {
            codec->decode(buffers.decoded.data(), buffers.text.data(), buffers.textLength);
        }
    }
    Read(buffers, encode);
    return 0;
}
