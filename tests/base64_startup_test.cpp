// SPDX-License-Identifier: MIT
// The codec's first call comes from a constructor that runs before main, as a
// static constructor of a user's program may. The path chosen then stays for
// the whole process, so it must already be the one this CPU has: a choice
// made before the run-time library has read the CPU's features would keep
// the scalar path on a CPU with AVX2.

#include <gtest/gtest.h>

#include <string>

#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

// Constant-initialised, so it is set before any constructor runs.
ttd::Base64Path pathAtStartup = ttd::Base64Path::kScalar;
bool calledAtStartup = false;

// Priority 101 is the earliest a program may take for its own constructors.
[[gnu::constructor(101)]] void EncodeBeforeMain() {
    const unsigned char bytes[64] = {};
    char text[4 * ((sizeof bytes + 2) / 3) + 1];
    Base64Encode(text, bytes, sizeof bytes);
    pathAtStartup = ttd::Base64PublicPath();
    calledAtStartup = true;
}

TEST(Base64StartupTest, APathChosenBeforeMainIsTheOneThisCpuHas) {
    ASSERT_TRUE(calledAtStartup);
    EXPECT_EQ(PathName(pathAtStartup), std::string(PathName(ExpectedPublicPath())));
}

}  // namespace
