// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_EXPECTED_PATH_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_EXPECTED_PATH_H

// Which paths this CPU runs, and which one the public codec functions must
// take in this build on it, found here independently of the library's own
// choice.

#include "base64_paths.h"

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

inline bool CpuRunsAvx2Path() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// The features whose instructions the AVX-512 path uses.
inline bool CpuRunsAvx512VbmiPath() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
}

#endif

inline text_transform_demo::Base64Path ExpectedPublicPath() {
#if defined(TEXT_TRANSFORM_DEMO_BASE64_AVX2)
    if (CpuRunsAvx512VbmiPath()) return text_transform_demo::Base64Path::kAvx512Vbmi;
    return CpuRunsAvx2Path() ? text_transform_demo::Base64Path::kAvx2
                             : text_transform_demo::Base64Path::kScalar;
#elif defined(TEXT_TRANSFORM_DEMO_BASE64_NEON)
    return text_transform_demo::Base64Path::kNeon;
#else
    return text_transform_demo::Base64Path::kScalar;
#endif
}

inline const char* PathName(text_transform_demo::Base64Path path) {
    switch (path) {
        case text_transform_demo::Base64Path::kAvx512Vbmi:
            return "AVX-512 VBMI";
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
