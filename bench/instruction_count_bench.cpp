// SPDX-License-Identifier: MIT
// Under valgrind's callgrind, counts the instructions of one call of each
// codec function at short lengths, the public functions beside the scalar
// path: short inputs must not pay for choosing a path. Then the checked
// decoder (Base64DecodeTo) on short texts of every form beside the demo's
// decoder (Base64Decode) on the standard padded text of the same bytes, and
// encoding 4 KiB in lines beside encoding it without.
// Counts repeat exactly, whatever else the machine does.
// bench/count_instructions.sh runs it and prints the tables.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr int kLengths[] = {0, 1, 2, 3, 4, 8, 16, 32, 33, 48, 63, 64};

// The checked decoder's rows: source bytes whose texts run from 8 to 64
// characters, with each remainder of the unpadded length by 4.
constexpr std::size_t kCheckedBytes[] = {6, 7, 8, 9, 12, 16, 24, 27, 32, 36, 40, 45, 47, 48};

// A form of text, by its name in the table.
struct Form {
    const char* name;
    ttd::Base64Variant variant;
    bool padding;
    ttd::Base64DecodeMode mode;
};

constexpr Form kForms[] = {
    {"strict/standard/padded", ttd::Base64Variant::kStandard, true, ttd::Base64DecodeMode::kStrict},
    {"strict/standard/unpadded", ttd::Base64Variant::kStandard, false,
     ttd::Base64DecodeMode::kStrict},
    {"strict/url/padded", ttd::Base64Variant::kUrl, true, ttd::Base64DecodeMode::kStrict},
    {"strict/url/unpadded", ttd::Base64Variant::kUrl, false, ttd::Base64DecodeMode::kStrict},
    {"forgiving/standard/padded", ttd::Base64Variant::kStandard, true,
     ttd::Base64DecodeMode::kForgiving},
    {"forgiving/url/unpadded", ttd::Base64Variant::kUrl, false, ttd::Base64DecodeMode::kForgiving},
};

ttd::Base64Options OptionsOf(const Form& form) {
    ttd::Base64Options options;
    options.variant = form.variant;
    options.padding = form.padding;
    options.mode = form.mode;
    return options;
}

std::vector<unsigned char> bytes(64);
std::vector<char> text(64);
std::vector<char> dest(128);

// Each count covers the call and the client requests around it; the latter
// are counted alone as "baseline", to be taken off.
template <typename Call>
void Count(const std::string& name, Call call) {
    CALLGRIND_ZERO_STATS;
    call();
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}

void CountAll(int length) {
    const std::string suffix = " " + std::to_string(length);
    Count("encode public" + suffix, [&] { Base64Encode(dest.data(), bytes.data(), length); });
    Count("encode scalar" + suffix,
          [&] { ttd::Base64EncodeScalar(dest.data(), bytes.data(), length); });
    Count("decode public" + suffix, [&] { Base64Decode(dest.data(), text.data(), length); });
    Count("decode scalar" + suffix,
          [&] { ttd::Base64DecodeScalar(dest.data(), text.data(), length); });
}

// The checked decoder on the text of the first `length` bytes in each form,
// and the demo's decoder on their standard padded text. The names carry the
// text's length in characters, for the table.
void CountChecked(std::size_t length) {
    std::vector<char> formText(64);
    const std::string suffix = " " + std::to_string(length);
    ttd::Base64Options standard;
    const std::size_t demoChars = ttd::Base64EncodedLength(length, standard);
    Base64Encode(formText.data(), bytes.data(), static_cast<int>(length));
    Count("checked demo" + suffix + " " + std::to_string(demoChars),
          [&] { Base64Decode(dest.data(), formText.data(), static_cast<int>(demoChars)); });
    for (const Form& form : kForms) {
        const ttd::Base64Options options = OptionsOf(form);
        const std::size_t chars = ttd::Base64EncodedLength(length, options);
        ttd::Base64EncodeToScalar(formText.data(), bytes.data(), length, options);
        ttd::Base64DecodeResult result{};
        Count("checked " + std::string(form.name) + suffix + " " + std::to_string(chars), [&] {
            result = ttd::Base64DecodeTo(dest.data(), dest.size(), formText.data(), chars, options);
        });
        if (result.status != ttd::Base64Status::kOk || result.written != length) {
            std::fprintf(stderr, "%s, %zu bytes: the text did not decode whole\n", form.name,
                         length);
            std::exit(1);
        }
    }
}

// Encoding 4 KiB through the public function without lines and in the
// lines of coreutils' base64 (76 characters, LF), of MIME (76, CR LF) and of
// PEM (64, LF), whose instructions are to stay within a ninth more.
struct LineForm {
    const char* name;
    std::size_t lineLength;
    ttd::Base64LineEnd lineEnd;
};

constexpr LineForm kLineForms[] = {
    {"unwrapped", 0, ttd::Base64LineEnd::kLf},
    {"lines76", 76, ttd::Base64LineEnd::kLf},
    {"mime", 76, ttd::Base64LineEnd::kCrlf},
    {"pem", 64, ttd::Base64LineEnd::kLf},
};

constexpr std::size_t kLinesBytes = 4096;

void CountLines() {
    std::vector<unsigned char> source(kLinesBytes);
    for (std::size_t n = 0; n < source.size(); ++n) source[n] = static_cast<unsigned char>(n * 37);
    std::vector<char> encoded(2 * kLinesBytes);
    for (const LineForm& form : kLineForms) {
        ttd::Base64Options options;
        options.lineLength = form.lineLength;
        options.lineEnd = form.lineEnd;
        Count("lines " + std::string(form.name) + " " + std::to_string(kLinesBytes),
              [&] { ttd::Base64EncodeTo(encoded.data(), source.data(), source.size(), options); });
    }
}

}  // namespace

int main() {
    if (RUNNING_ON_VALGRIND == 0) {
        std::fprintf(stderr, "run under callgrind: bash bench/count_instructions.sh BUILD_DIR\n");
        return 1;
    }
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<unsigned char>(n * 37);
    Base64Encode(text.data(), bytes.data(), 48);  // 64 characters of valid text
    // The first calls bind symbols and read the CPU's features: not counted.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) Count("baseline", [] {});
        for (int length : kLengths) CountAll(length);
        for (std::size_t length : kCheckedBytes) CountChecked(length);
        CountLines();
    }
    return 0;
}
