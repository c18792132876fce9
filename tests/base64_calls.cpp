// SPDX-License-Identifier: MIT
// Makes calls of the codec functions on valid input, and nothing else that
// depends on them, for an instruction counter (callgrind, or the QEMU plugin
// in bench/):
//
//   PROGRAM path                         prints the public functions' path
//   PROGRAM expected                     prints the path this CPU's features
//                                        call for
//   PROGRAM encode|decode PATH LENGTH CALLS
//                                        makes CALLS calls of one function
//   PROGRAM traced encode|decode|encode-to|decode-to PATH LENGTH
//                                        makes one call, then one between
//                                        two breakpoints (x86-64); encode-to
//                                        and decode-to are the codec with
//                                        options, with the default ones
//   PROGRAM marked                       makes one call of each function at
//                                        each length below, each right after
//                                        a call of InstructionCountMark
//
// PATH is public, scalar, or a vector path alone: avx2 or avx512 on x86-64,
// which MUST run only where the CPU has what the path needs. In the calls
// and traced forms LENGTH counts the source bytes of the encoder and the
// output bytes of the decoder (its text has 4/3 as many characters), so that
// a counter run on two call counts gives the instructions of the calls
// alone. The traced form is for ptrace_count, which counts the instructions
// between the breakpoints: the second call and the setting up of its
// arguments; the first call binds symbols and reads the CPU's features.
// Without a tracer, the first breakpoint ends the program.
//
// The codec with options, on exactly LENGTH bytes (so that padding shows):
//
//   PROGRAM encode-to demo|public|scalar standard|url padded|unpadded LENGTH CALLS
//   PROGRAM decode-to demo|public|scalar MODE standard|url padded|unpadded
//           clean|mime|pem|coreutils|pem-crlf LENGTH CALLS
//
// "public" is Base64EncodeTo or Base64DecodeTo, "scalar" their scalar path,
// and "demo" Base64Encode or Base64Decode on the same bytes or text, which
// only the standard alphabet with padding has. MODE is strict, forgiving,
// line-breaks or ignore-garbage. CALLS may be "traced" (x86-64):
// one call, then one between two breakpoints, as in the traced form. The text is the encoding of
// the bytes, as it is ("clean") or wrapped as MIME writes it (lines of 76 characters, each ended by
// CR LF), PEM (64, then LF), coreutils' base64 (76, then LF), or PEM with CR LF. A call that does
// not decode the whole text ends the program with status 1. In the marked form an encoder's length
// counts source bytes and a decoder's counts text characters; the counter notes its count at each
// mark, so that one run gives the instructions of every call. It prints one
// line per length, in the order of the calls:
//
//   path PATH                  the path the public functions take here
//   baseline                   one mark without a call, to be taken off
//   CODEC LENGTH REACH         a call of the public function, then of the
//                              scalar one; REACH is "short" below the
//                              shortest input with which PATH takes a
//                              vector block, "block" from there on, and
//                              "long" at 1 KiB

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base64_options.h"
#include "base64_paths.h"
#include "checked_paths.h"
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
                 " | traced encode|decode|encode-to|decode-to PATH LENGTH | marked\n"
                 "     | encode-to demo|public|scalar standard|url padded|unpadded LENGTH CALLS\n"
                 "     | decode-to demo|public|scalar strict|forgiving|line-breaks|ignore-garbage "
                 "standard|url padded|unpadded clean|mime|pem|coreutils|pem-crlf LENGTH CALLS\n");
    return 2;
}

// `length` source bytes of every value, and their text with its NUL.
struct Input {
    explicit Input(int length)
        : bytes(static_cast<std::size_t>(length)), text(4 * ((bytes.size() + 2) / 3) + 1) {
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            bytes[n] = static_cast<unsigned char>(n * 167);
        }
        ttd::Base64EncodeScalar(text.data(), bytes.data(), length);
    }
    std::vector<unsigned char> bytes;
    std::vector<char> text;
};

// One call of the codec on `input`, into `out`.
void Call(bool encode, const Codec& codec, const Input& input, std::vector<char>& out) {
    const int sourceLength = static_cast<int>(input.bytes.size());
    if (encode) {
        codec.encode(out.data(), input.bytes.data(), sourceLength);
    } else {
        codec.decode(out.data(), input.text.data(), sourceLength / 3 * 4);
    }
}

// What the calls wrote is read, so that none of them can be left out.
void Read(const std::vector<char>& out) {
    const volatile char written = out[0];
    static_cast<void>(written);
}

int MakeCalls(const char* direction, const char* path, int length, int calls) {
    const Codec* const codec = CodecOf(path);
    if (codec == nullptr) return Usage();
    const bool encode = std::strcmp(direction, "encode") == 0;
    const Input input(length / 3 * 3);
    std::vector<char> out(input.text.size());
    for (int call = 0; call < calls; ++call) Call(encode, *codec, input, out);
    Read(out);
    return 0;
}

#ifdef __x86_64__
// The traced form, which runs on x86-64 only, takes the codec with options
// on the same paths.
using EncoderTo = std::size_t (*)(char*, const unsigned char*, std::size_t, ttd::Base64Options);
using DecoderTo = ttd::Base64DecodeResult (*)(unsigned char*, std::size_t, const char*, std::size_t,
                                              ttd::Base64Options);

struct CheckedCodec {
    const char* path;
    EncoderTo encode;
    DecoderTo decode;
};

constexpr CheckedCodec kCheckedCodecs[] = {
    {"public", PublicEncodeTo, PublicDecodeTo},
    {"scalar", ttd::Base64EncodeToScalar, ttd::Base64DecodeToScalar},
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    {"avx2", ttd::Base64EncodeToAvx2, ttd::Base64DecodeToAvx2},
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    {"avx512", ttd::Base64EncodeToAvx512Vbmi, ttd::Base64DecodeToAvx512Vbmi},
#endif
};

const CheckedCodec* CheckedCodecOf(const char* path) {
    for (const CheckedCodec& codec : kCheckedCodecs) {
        if (std::strcmp(codec.path, path) == 0) return &codec;
    }
    return nullptr;
}

// One call of the codec with options on `input`, into `out`.
void CallChecked(bool encode, const CheckedCodec& codec, const Input& input,
                 std::vector<char>& out) {
    if (encode) {
        codec.encode(out.data(), input.bytes.data(), input.bytes.size(), ttd::Base64Options{});
    } else {
        codec.decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), input.text.data(),
                     input.text.size() - 1, ttd::Base64Options{});
    }
}
#endif

int MakeTracedCall([[maybe_unused]] const char* direction, [[maybe_unused]] const char* path,
                   [[maybe_unused]] int length) {
#ifdef __x86_64__
    const bool checked =
        std::strcmp(direction, "encode-to") == 0 || std::strcmp(direction, "decode-to") == 0;
    const Codec* const codec = CodecOf(path);
    const CheckedCodec* const checkedCodec = CheckedCodecOf(path);
    if (checked ? checkedCodec == nullptr : codec == nullptr) return Usage();
    const bool encode = std::strncmp(direction, "encode", 6) == 0;
    const Input input(length / 3 * 3);
    std::vector<char> out(input.text.size());
    const auto callOnce = [&] {
        if (checked) {
            CallChecked(encode, *checkedCodec, input, out);
        } else {
            Call(encode, *codec, input, out);
        }
    };
    callOnce();
    __asm__ volatile("int3" ::: "memory");
    callOnce();
    __asm__ volatile("int3" ::: "memory");
    Read(out);
    return 0;
#else
    return Usage();
#endif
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

// The count of calls that stands for "traced".
constexpr int kTracedCalls = -1;

// The call that the verbs encode-to and decode-to name.
struct OptionsCall {
    std::string path;
    ttd::Base64Options options;
    std::string lines;
    std::size_t length;
    int calls;
};

// The line length and line end of each wrapped form; none for "clean".
struct Lines {
    const char* form;
    std::size_t length;
    const char* end;
};

constexpr Lines kLines[] = {
    {"clean", 0, ""},        {"mime", 76, "\r\n"},     {"pem", 64, "\n"},
    {"coreutils", 76, "\n"}, {"pem-crlf", 64, "\r\n"},
};

const Lines* LinesOf(const std::string& form) {
    const Lines* const found = std::find_if(std::begin(kLines), std::end(kLines),
                                            [&](const Lines& lines) { return form == lines.form; });
    return found == std::end(kLines) ? nullptr : found;
}

struct Mode {
    const char* name;
    ttd::Base64DecodeMode mode;
};

constexpr Mode kModes[] = {
    {"strict", ttd::Base64DecodeMode::kStrict},
    {"forgiving", ttd::Base64DecodeMode::kForgiving},
    {"line-breaks", ttd::Base64DecodeMode::kLineBreaks},
    {"ignore-garbage", ttd::Base64DecodeMode::kIgnoreGarbage},
};

const Mode* ModeOf(const std::string& name) {
    const Mode* const found = std::find_if(std::begin(kModes), std::end(kModes),
                                           [&](const Mode& mode) { return name == mode.name; });
    return found == std::end(kModes) ? nullptr : found;
}

bool ReadOptionsCall(bool decode, int argc, char** argv, OptionsCall& call) {
    if (argc != (decode ? 9 : 7)) return false;
    int arg = 2;
    call.path = argv[arg++];
    const std::string mode = decode ? argv[arg++] : "strict";
    const std::string variant = argv[arg++];
    const std::string padding = argv[arg++];
    call.lines = decode ? argv[arg++] : "clean";
    call.length = std::strtoul(argv[arg++], nullptr, 10);
    const bool traced = std::strcmp(argv[arg], "traced") == 0;
    call.calls = traced ? kTracedCalls : std::atoi(argv[arg]);
    const Mode* const known = ModeOf(mode);
    if (known == nullptr || LinesOf(call.lines) == nullptr) return false;
    call.options =
        OptionsOf(variant == "url" ? ttd::Base64Variant::kUrl : ttd::Base64Variant::kStandard,
                  padding == "padded", known->mode);
    const bool knownForm =
        (call.path == "demo" || call.path == "public" || call.path == "scalar") &&
        (variant == "standard" || variant == "url") &&
        (padding == "padded" || padding == "unpadded");
    const bool demoForm = call.options.variant == ttd::Base64Variant::kStandard &&
                          call.options.padding && call.lines == "clean";
#ifndef __x86_64__
    if (traced) return false;
#endif
    return knownForm && (call.path != "demo" || demoForm);
}

// Makes `calls` calls of `call`, which the loop chooses nothing for, so that
// every path's calls carry the same few instructions of the loop; or, for
// kTracedCalls, one call, then one between two breakpoints.
template <typename Call>
void Repeat(int calls, Call call) {
#ifdef __x86_64__
    if (calls == kTracedCalls) {
        call();
        __asm__ volatile("int3" ::: "memory");
        call();
        __asm__ volatile("int3" ::: "memory");
        return;
    }
#endif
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
    const Lines& lines = *LinesOf(call.lines);
    if (lines.length != 0) text = Wrapped(text, lines.length, lines.end);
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

// The lengths of the marked calls, short ones as bench/count_instructions.sh
// and bench/count_instructions_qemu.sh list them (the latter's decoder
// lengths in characters: 44 and 84 for 33 and 63 bytes), and 1 KiB (1368
// characters for the decoder's 1024 bytes). The shortest length with which
// the path takes a block, and the one before it, come on top.
constexpr int kEncodeLengths[] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 33, 48, 63, 64, 1024};
constexpr int kDecodeLengths[] = {0, 1, 2, 3, 4, 8, 16, 32, 33, 44, 48, 63, 64, 84, 1368};
constexpr int kLongLength = 1024;

// The shortest input, in source bytes or text characters, with which `path`
// takes a vector block; 0 where it has none.
int FirstBlockLength([[maybe_unused]] ttd::Base64Path path, [[maybe_unused]] bool encode) {
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    // The AVX-512 path takes over from the same lengths as the AVX2 one.
    if (path == ttd::Base64Path::kAvx2 || path == ttd::Base64Path::kAvx512Vbmi) {
        return encode ? ttd::kAvx2EncodeMinLength : 4 * ttd::kAvx2DecodeMinGroups;
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    if (path == ttd::Base64Path::kNeon) {
        return encode ? ttd::kNeonEncodeBlockBytes : 4 * ttd::kNeonDecodeMinGroups;
    }
#endif
    return 0;
}

}  // namespace

// Where the counter notes its count: a function of its own, which the
// counter finds by this name. Kept as a call, with no body to speak of.
extern "C" [[gnu::noinline]] void InstructionCountMark() { asm volatile("" ::: "memory"); }

namespace {

// One marked call; neither function set is the baseline.
struct MarkedCall {
    Encoder encode;
    Decoder decode;
    int length;
};

void AddPair(std::vector<MarkedCall>& calls, bool encode, int length) {
    if (encode) {
        calls.push_back({Base64Encode, nullptr, length});
        calls.push_back({ttd::Base64EncodeScalar, nullptr, length});
    } else {
        calls.push_back({nullptr, Base64Decode, length});
        calls.push_back({nullptr, ttd::Base64DecodeScalar, length});
    }
}

// The function is read through a volatile copy, so that the compiler calls
// it as it is, the same way for every call.
void Run(const MarkedCall& call, const Input& input, std::vector<char>& out) {
    if (call.encode != nullptr) {
        const volatile Encoder encode = call.encode;
        encode(out.data(), input.bytes.data(), call.length);
    } else if (call.decode != nullptr) {
        const volatile Decoder decode = call.decode;
        decode(out.data(), input.text.data(), call.length);
    }
}

// The marked calls at every length, after one without a call, and their
// list on standard output.
std::vector<MarkedCall> ListMarkedCalls(ttd::Base64Path path) {
    std::printf("path %s\nbaseline\n", PathName(path));
    std::vector<MarkedCall> calls = {{nullptr, nullptr, 0}};
    for (const bool encode : {true, false}) {
        std::vector<int> lengths(encode ? std::begin(kEncodeLengths) : std::begin(kDecodeLengths),
                                 encode ? std::end(kEncodeLengths) : std::end(kDecodeLengths));
        const int firstBlock = FirstBlockLength(path, encode);
        if (firstBlock > 0) lengths.insert(lengths.end(), {firstBlock - 1, firstBlock});
        std::sort(lengths.begin(), lengths.end());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
        for (const int length : lengths) {
            const char* reach = length >= kLongLength                    ? "long"
                                : firstBlock > 0 && length >= firstBlock ? "block"
                                                                         : "short";
            std::printf("%s %d %s\n", encode ? "encode" : "decode", length, reach);
            AddPair(calls, encode, length);
        }
    }
    std::fflush(stdout);
    return calls;
}

int MakeMarkedCalls() {
    const ttd::Base64Path path = ttd::Base64PublicPath();
    if (path != ttd::Base64Path::kScalar && FirstBlockLength(path, true) == 0) {
        std::fprintf(stderr, "no shortest block length is known for the %s path\n", PathName(path));
        return 2;
    }
    const std::vector<MarkedCall> calls = ListMarkedCalls(path);
    const Input input(kLongLength);
    std::vector<char> out(input.text.size());
    // A first round unmarked: the first calls bind symbols and read the
    // CPU's features.
    for (const MarkedCall& call : calls) Run(call, input, out);
    for (const MarkedCall& call : calls) {
        InstructionCountMark();
        Run(call, input, out);
    }
    InstructionCountMark();
    Read(out);
    return 0;
}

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
    if (argc == 2 && std::strcmp(argv[1], "marked") == 0) return MakeMarkedCalls();
    if (argc >= 2 &&
        (std::strcmp(argv[1], "encode-to") == 0 || std::strcmp(argv[1], "decode-to") == 0)) {
        const bool decode = argv[1][0] == 'd';
        OptionsCall call;
        if (!ReadOptionsCall(decode, argc, argv, call)) return Usage();
        return decode ? DecodeTo(call) : EncodeTo(call);
    }
    if (argc != 5) return Usage();
    if (std::strcmp(argv[1], "traced") == 0) {
        return MakeTracedCall(argv[2], argv[3], std::atoi(argv[4]));
    }
    return MakeCalls(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
}
