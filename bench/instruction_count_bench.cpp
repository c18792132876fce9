// SPDX-License-Identifier: MIT
// Under valgrind's callgrind, counts the instructions of one call of each
// codec function at short lengths, the public functions beside the scalar
// path: short inputs must not pay for choosing a path. Counts repeat exactly,
// whatever else the machine does. bench/count_instructions.sh runs it and
// prints the table.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr int kLengths[] = {0, 1, 2, 3, 4, 8, 16, 32, 33, 48, 63, 64};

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

}  // namespace

int main() {
    if (RUNNING_ON_VALGRIND == 0) {
        std::fprintf(stderr, "run under callgrind: bash bench/count_instructions.sh BUILD_DIR\n");
        return 1;
    }
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<unsigned char>(n * 37);
    Base64Encode(text.data(), bytes.data(), 48);  // 64 characters of valid text
    // The first calls bind symbols and read the CPU's features: not counted.
    for (int length : kLengths) CountAll(length);
    Count("baseline", [] {});
    for (int length : kLengths) CountAll(length);
    return 0;
}
