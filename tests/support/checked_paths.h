// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_CHECKED_PATHS_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_CHECKED_PATHS_H

// The paths of the codec with options that this build has and this CPU runs:
// the scalar reference first, then each vector path, then the public
// functions.

#include <cstddef>
#include <vector>

#include "base64_paths.h"
#include "expected_path.h"
#include "text_transform_demo/base64.h"

// Pairs an encoder with a decoder behind function pointers of one signature, so a test can loop
// over the implementations and hold each result against the first entry's. Two builders fill such
// lists, one for whole texts and one for texts that later input continues. Macros decide at
// compile time which vector entries exist, and CPU checks at run time drop the x86 ones that the
// machine cannot execute.
struct CheckedPath {
    // Both lists store string literals here, so the pointer stays valid after the vector is gone.
    const char* name;
    // Takes no capacity, unlike decode: dest must already have room for Base64EncodedLength
    // characters.
    std::size_t (*encode)(char* dest, const unsigned char* src, std::size_t srcLen,
                          text_transform_demo::Base64Options options);
    text_transform_demo::Base64DecodeResult (*decode)(unsigned char* dest, std::size_t destCapacity,
                                                      const char* src, std::size_t srcLen,
                                                      text_transform_demo::Base64Options options);
};

// A function pointer converts no parameter types, so this wrapper gives the public encoder, which
// EncodeWith calls with a char source, the exact type that the encode field holds.
inline std::size_t PublicEncodeTo(char* dest, const unsigned char* src, std::size_t srcLen,
                                  text_transform_demo::Base64Options options) {
    return text_transform_demo::Base64EncodeTo(dest, src, srcLen, options);
}

inline text_transform_demo::Base64DecodeResult PublicDecodeTo(
    unsigned char* dest, std::size_t destCapacity, const char* src, std::size_t srcLen,
    text_transform_demo::Base64Options options) {
    return text_transform_demo::Base64DecodeTo(dest, destCapacity, src, srcLen, options);
}

// The list has at least two entries, scalar and public; with both x86 paths built and supported it
// has four.
inline std::vector<CheckedPath> CheckedPathsThatRun() {
    namespace ttd = text_transform_demo;
    std::vector<CheckedPath> paths = {
        {"scalar", ttd::Base64EncodeToScalar, ttd::Base64DecodeToScalar}};
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    // Being compiled in is not enough: without this check an older CPU would stop on an illegal
    // instruction.
    if (CpuRunsAvx2Path()) {
        paths.push_back({"AVX2", ttd::Base64EncodeToAvx2, ttd::Base64DecodeToAvx2});
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX512
    // This check is defined only under the AVX2 macro, so a build with the AVX-512 path needs that
    // macro too.
    if (CpuRunsAvx512VbmiPath()) {
        paths.push_back(
            {"AVX-512", ttd::Base64EncodeToAvx512VbmiOrAvx2, ttd::Base64DecodeToAvx512VbmiOrAvx2});
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    // No CPU check here, as in ExpectedPublicPath: a build with NEON takes it as present.
    paths.push_back({"NEON", ttd::Base64EncodeToNeon, ttd::Base64DecodeToNeon});
#endif
    paths.push_back({"public", PublicEncodeTo, PublicDecodeTo});
    return paths;
}

inline text_transform_demo::Base64DecodeResult ContinuedEntryDecodeTo(
    unsigned char* dest, std::size_t destCapacity, const char* src, std::size_t srcLen,
    text_transform_demo::Base64Options options) {
    return text_transform_demo::Base64DecodeContinued(dest, destCapacity, src, srcLen, options);
}

// The decoders of a text that later input continues on the same paths (on
// an AVX-512 CPU the AVX2 one), the scalar reference first, then the entry
// that chooses among them.
inline std::vector<CheckedPath> ContinuedPathsThatRun() {
    namespace ttd = text_transform_demo;
    // The encoders are those of CheckedPathsThatRun; only the decoders differ.
    std::vector<CheckedPath> paths = {
        {"scalar, continued", ttd::Base64EncodeToScalar, ttd::Base64DecodeContinuedScalar}};
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (CpuRunsAvx2Path()) {
        paths.push_back(
            {"AVX2, continued", ttd::Base64EncodeToAvx2, ttd::Base64DecodeContinuedAvx2});
    }
#endif
#ifdef TEXT_TRANSFORM_DEMO_BASE64_NEON
    paths.push_back({"NEON, continued", ttd::Base64EncodeToNeon, ttd::Base64DecodeContinuedNeon});
#endif
    paths.push_back({"continued entry", PublicEncodeTo, ContinuedEntryDecodeTo});
    return paths;
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_CHECKED_PATHS_H
