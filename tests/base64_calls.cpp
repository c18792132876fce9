// SPDX-License-Identifier: MIT
// Makes a given number of calls of one codec function, on a given length of
// valid input, and nothing else that depends on them, so that an instruction
// counter run on two call counts gives the instructions of the calls alone.
//
//   PROGRAM path                          prints the public functions' path
//   PROGRAM encode|decode public|scalar LENGTH CALLS
//
// LENGTH counts the source bytes of the encoder and the output bytes of the
// decoder (its text has 4/3 as many characters), rounded down to a multiple
// of 3.
//
// The codec with options, on exactly LENGTH bytes (so that padding shows):
//
//   PROGRAM encode-to demo|public|scalar standard|url padded|unpadded LENGTH CALLS
//   PROGRAM decode-to demo|public|scalar strict|forgiving standard|url padded|unpadded
//           clean|mime|pem LENGTH CALLS
//
// "public" is Base64EncodeTo or Base64DecodeTo, "scalar" their scalar path,
// and "demo" Base64Encode or Base64Decode on the same bytes or text, which
// only the standard alphabet with padding has. The text is the encoding of
// the bytes, as it is ("clean") or wrapped as MIME writes it (lines of 76
// characters, each ended by CR LF) or PEM (64, then LF). A call that does not
// decode the whole text ends the program with status 1.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base64_options.h"
#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

int Usage() {
    std::fprintf(stderr,
                 "usage: path | encode|decode public|scalar LENGTH CALLS\n"
                 "     | encode-to demo|public|scalar standard|url padded|unpadded LENGTH CALLS\n"
                 "     | decode-to demo|public|scalar strict|forgiving standard|url "
                 "padded|unpadded clean|mime|pem LENGTH CALLS\n");
    return 2;
}

std::vector<unsigned char> BytesOf(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<unsigned char>(n * 167);
    return bytes;
}

std::string Wrapped(const std::string& text, std::size_t line, const char* lineBreak) {
    std::string wrapped;
    for (std::size_t at = 0; at < text.size(); at += line) {
        wrapped.append(text, at, line).append(lineBreak);
    }
    return wrapped;
}

// The call that the verbs encode-to and decode-to name.
struct OptionsCall {
    std::string path;
    ttd::Base64Options options;
    std::string lines;
    std::size_t length;
    int calls;
};

bool ReadOptionsCall(bool decode, int argc, char** argv, OptionsCall& call) {
    if (argc != (decode ? 9 : 7)) return false;
    int arg = 2;
    call.path = argv[arg++];
    const std::string mode = decode ? argv[arg++] : "strict";
    const std::string variant = argv[arg++];
    const std::string padding = argv[arg++];
    call.lines = decode ? argv[arg++] : "clean";
    call.length = std::strtoul(argv[arg++], nullptr, 10);
    call.calls = std::atoi(argv[arg]);
    call.options = OptionsOf(
        variant == "url" ? ttd::Base64Variant::kUrl : ttd::Base64Variant::kStandard,
        padding == "padded",
        mode == "forgiving" ? ttd::Base64DecodeMode::kForgiving : ttd::Base64DecodeMode::kStrict);
    const bool known = (call.path == "demo" || call.path == "public" || call.path == "scalar") &&
                       (mode == "strict" || mode == "forgiving") &&
                       (variant == "standard" || variant == "url") &&
                       (padding == "padded" || padding == "unpadded") &&
                       (call.lines == "clean" || call.lines == "mime" || call.lines == "pem");
    const bool demoForm = call.options.variant == ttd::Base64Variant::kStandard &&
                          call.options.padding && call.lines == "clean";
    return known && (call.path != "demo" || demoForm);
}

// Makes `calls` calls of `call`, which the loop chooses nothing for, so that
// every path's calls carry the same few instructions of the loop.
template <typename Call>
void Repeat(int calls, Call call) {
    for (int n = 0; n < calls; ++n) call();
}

int EncodeTo(const OptionsCall& call) {
    const std::vector<unsigned char> bytes = BytesOf(call.length);
    std::vector<char> text(ttd::Base64EncodedLength(bytes.size(), call.options) + 1);
    char* const dest = text.data();
    const unsigned char* const src = bytes.data();
    const std::size_t length = bytes.size();
    const ttd::Base64Options options = call.options;
    if (call.path == "demo") {
        const int demoLength = static_cast<int>(length);
        Repeat(call.calls, [&] { Base64Encode(dest, src, demoLength); });
    } else if (call.path == "scalar") {
        Repeat(call.calls, [&] { ttd::Base64EncodeToScalar(dest, src, length, options); });
    } else {
        Repeat(call.calls, [&] { ttd::Base64EncodeTo(dest, src, length, options); });
    }
    const volatile char written = text[0];
    static_cast<void>(written);
    return 0;
}

int DecodeTo(const OptionsCall& call) {
    const std::vector<unsigned char> bytes = BytesOf(call.length);
    std::string text(ttd::Base64EncodedLength(bytes.size(), call.options), '\0');
    ttd::Base64EncodeToScalar(&text[0], bytes.data(), bytes.size(), call.options);
    if (call.lines == "mime") text = Wrapped(text, 76, "\r\n");
    if (call.lines == "pem") text = Wrapped(text, 64, "\n");
    // The demo's decoder writes a NUL after the bytes, and zeros for padding.
    std::vector<unsigned char> decoded(ttd::Base64DecodedLengthMax(text.size()) + 3);
    unsigned char* const dest = decoded.data();
    const std::size_t capacity = decoded.size();
    const char* const src = text.data();
    const std::size_t length = text.size();
    const ttd::Base64Options options = call.options;
    ttd::Base64DecodeResult result{ttd::Base64Status::kOk, length, bytes.size()};
    if (call.path == "demo") {
        const int demoLength = static_cast<int>(length);
        Repeat(call.calls, [&] { Base64Decode(reinterpret_cast<char*>(dest), src, demoLength); });
    } else if (call.path == "scalar") {
        Repeat(call.calls,
               [&] { result = ttd::Base64DecodeToScalar(dest, capacity, src, length, options); });
    } else {
        Repeat(call.calls,
               [&] { result = ttd::Base64DecodeTo(dest, capacity, src, length, options); });
    }
    if (result.status != ttd::Base64Status::kOk || result.written != bytes.size()) {
        std::fprintf(stderr, "the text did not decode whole\n");
        return 1;
    }
    const volatile unsigned char written = decoded[0];
    static_cast<void>(written);
    return 0;
}

// The demo's functions and their scalar paths, in a function of its own, so
// that the verbs of the codec with options leave its loop's registers alone.
[[gnu::noinline]] int DemoCalls(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "path") == 0) {
        std::printf("%s\n", PathName(ttd::Base64PublicPath()));
        return 0;
    }
    if (argc >= 2 &&
        (std::strcmp(argv[1], "encode-to") == 0 || std::strcmp(argv[1], "decode-to") == 0)) {
        const bool decode = argv[1][0] == 'd';
        OptionsCall call;
        if (!ReadOptionsCall(decode, argc, argv, call)) return Usage();
        return decode ? DecodeTo(call) : EncodeTo(call);
    }
    return DemoCalls(argc, argv);
}
