// SPDX-License-Identifier: MIT
// Runs the codec with options on requests from standard input, on every path
// this build has and this CPU runs, for tests/base64_model_test.py. Each
// request is one line; each path answers with one line, in the order of the
// paths:
//
//   decode strict|forgiving|line-breaks|ignore-garbage standard|url PADDING CAPACITY HEX
//     -> PATH STATUS POSITION WRITTEN HEX_OF_WRITTEN_BYTES UNTOUCHED
//   encode standard|url PADDING HEX
//     -> PATH HEX_OF_TEXT UNTOUCHED
//
// HEX is "-" for no bytes. UNTOUCHED is 1 where nothing past what the call
// reports as written was changed in a junk-filled destination.

#include <cstddef>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base64_paths.h"
#include "checked_paths.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr unsigned char kJunk = 0x5A;
constexpr std::size_t kMargin = 16;

std::string Hex(const unsigned char* bytes, std::size_t size) {
    if (size == 0) return "-";
    std::string hex;
    char pair[3];
    for (std::size_t n = 0; n < size; ++n) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[n]);
        hex += pair;
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (std::size_t n = 0; n + 1 < hex.size(); n += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(n, 2), nullptr, 16)));
    }
    return bytes;
}

// A heap block of exactly the input's size, so that AddressSanitizer sees a
// read past it.
std::unique_ptr<char[]> ExactCopy(const std::string& bytes) {
    std::unique_ptr<char[]> block(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

bool AllJunk(const std::vector<unsigned char>& block, std::size_t from) {
    for (std::size_t n = from; n < block.size(); ++n) {
        if (block[n] != kJunk) return false;
    }
    return true;
}

ttd::Base64DecodeMode ModeOf(const std::string& mode) {
    if (mode == "forgiving") return ttd::Base64DecodeMode::kForgiving;
    if (mode == "line-breaks") return ttd::Base64DecodeMode::kLineBreaks;
    if (mode == "ignore-garbage") return ttd::Base64DecodeMode::kIgnoreGarbage;
    return ttd::Base64DecodeMode::kStrict;
}

ttd::Base64Options OptionsOf(const std::string& variant, int padding, const std::string& mode) {
    ttd::Base64Options options;
    options.variant = variant == "url" ? ttd::Base64Variant::kUrl : ttd::Base64Variant::kStandard;
    options.padding = padding != 0;
    options.mode = ModeOf(mode);
    return options;
}

void Decode(std::istringstream& request) {
    std::string mode, variant, hex;
    int padding = 0;
    std::size_t capacity = 0;
    request >> mode >> variant >> padding >> capacity >> hex;
    const ttd::Base64Options options = OptionsOf(variant, padding, mode);
    const std::string text = FromHex(hex);
    const std::unique_ptr<char[]> src = ExactCopy(text);
    for (const CheckedPath& path : CheckedPathsThatRun()) {
        std::vector<unsigned char> block(kMargin + capacity + kMargin, kJunk);
        const ttd::Base64DecodeResult result =
            path.decode(block.data() + kMargin, capacity, src.get(), text.size(), options);
        const bool untouched = AllJunk(block, kMargin + result.written) &&
                               std::vector<unsigned char>(block.begin(), block.begin() + kMargin) ==
                                   std::vector<unsigned char>(kMargin, kJunk);
        std::cout << path.name << ' ' << static_cast<int>(result.status) << ' ' << result.position
                  << ' ' << result.written << ' ' << Hex(block.data() + kMargin, result.written)
                  << ' ' << untouched << '\n';
    }
}

void Encode(std::istringstream& request) {
    std::string variant, hex;
    int padding = 0;
    request >> variant >> padding >> hex;
    const ttd::Base64Options options = OptionsOf(variant, padding, "strict");
    const std::string bytes = FromHex(hex);
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    const std::size_t room = ttd::Base64EncodedLength(bytes.size(), options);
    for (const CheckedPath& path : CheckedPathsThatRun()) {
        std::vector<unsigned char> block(room + kMargin, kJunk);
        const std::size_t length =
            path.encode(reinterpret_cast<char*>(block.data()),
                        reinterpret_cast<const unsigned char*>(src.get()), bytes.size(), options);
        std::cout << path.name << ' ' << Hex(block.data(), length) << ' '
                  << (length == room && AllJunk(block, length)) << '\n';
    }
}

}  // namespace

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream request(line);
        std::string verb;
        request >> verb;
        if (verb == "decode") {
            Decode(request);
        } else if (verb == "encode") {
            Encode(request);
        } else {
            std::cerr << "unknown request: " << line << '\n';
            return 2;
        }
    }
    return 0;
}
