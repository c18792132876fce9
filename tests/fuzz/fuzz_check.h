// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_FUZZ_CHECK_H
#define TEXT_TRANSFORM_DEMO_TESTS_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

// A broken property aborts, which libFuzzer reports as a finding and a replay
// as a failed test.
inline void FuzzCheck(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_FUZZ_CHECK_H
