// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_EXPECTED_PATH_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_EXPECTED_PATH_H

// Which path the public codec functions must take in this build on this CPU,
// found here independently of the library's own choice.

#include "base64_paths.h"

inline text_transform_demo::Base64Path ExpectedPublicPath() {
#if defined(TEXT_TRANSFORM_DEMO_BASE64_AVX2)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? text_transform_demo::Base64Path::kAvx2
                                          : text_transform_demo::Base64Path::kScalar;
#elif defined(TEXT_TRANSFORM_DEMO_BASE64_NEON)
    return text_transform_demo::Base64Path::kNeon;
#else
    return text_transform_demo::Base64Path::kScalar;
#endif
}

inline const char* PathName(text_transform_demo::Base64Path path) {
    switch (path) {
        case text_transform_demo::Base64Path::kAvx2:
            return "AVX2";
        case text_transform_demo::Base64Path::kNeon:
            return "NEON";
        case text_transform_demo::Base64Path::kScalar:
            break;
    }
    return "scalar";
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_EXPECTED_PATH_H
