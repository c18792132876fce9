// SPDX-License-Identifier: MIT
// The codec with options, scalar reference: the encoder of both alphabets with
// or without padding, and the checked decoder in strict and forgiving mode.
// The public functions hand long inputs to the vector path where one runs.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

const char text_transform_demo::kBase64UrlAlphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

namespace text_transform_demo {

namespace {

constexpr std::size_t kSizeMax = static_cast<std::size_t>(-1);

// Encoding ------------------------------------------------------------------

template <const char* kAlphabet>
std::size_t EncodeWith(char* dest, const unsigned char* src, std::size_t srcLen, bool padding,
                       std::size_t textLength) {
    char* out = dest;
    std::size_t offset = 0;
    if (srcLen > 3) offset = Base64EncodeGroupsBeforeTheLast<kAlphabet>(out, src, srcLen);
    if (srcLen > offset)
        Base64EncodeLastGroup<kAlphabet>(out, src + offset, srcLen - offset, padding);
    return textLength;
}

// Decoding ------------------------------------------------------------------

// What a character of a text is, for the checked decoder: its value 0..63 in
// the alphabet, or one of three marks. Every mark has a bit from 0x40 up, so a
// group of four characters is all alphabet exactly when the OR of its four
// entries is below 64.
constexpr std::uint8_t kPadMark = 0x40;    // "="
constexpr std::uint8_t kSpaceMark = 0x80;  // ASCII whitespace: tab, LF, FF, CR, space
constexpr std::uint8_t kOtherMark = 0xC0;  // anything else outside the alphabet

struct CharacterClasses {
    std::uint8_t of[256];
};

constexpr std::uint8_t ClassOf(int c, char valueOf62, char valueOf63) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(26 + c - 'a');
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(52 + c - '0');
    if (c == valueOf62) return 62;
    if (c == valueOf63) return 63;
    if (c == '=') return kPadMark;
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') return kSpaceMark;
    return kOtherMark;
}

constexpr CharacterClasses ClassesFor(char valueOf62, char valueOf63) {
    CharacterClasses classes{};
    for (int c = 0; c < 256; ++c) classes.of[c] = ClassOf(c, valueOf62, valueOf63);
    return classes;
}

constexpr CharacterClasses kStandardClasses = ClassesFor('+', '/');
constexpr CharacterClasses kUrlClasses = ClassesFor('-', '_');

// Where decoding stands: the text and the next character to read, the
// destination and how much of it is written.
struct Decoding {
    const unsigned char* text;
    std::size_t length;
    std::size_t at;
    unsigned char* dest;
    std::size_t capacity;
    std::size_t written;
    const std::uint8_t* classOf;
    bool forgiving;
    bool padding;

    Base64DecodeResult Stop(Base64Status status, std::size_t position) const {
        return {status, position, written};
    }
};

// Decodes whole groups of four alphabet characters while they fit, without a
// test per character: a group holding anything else, or one that would not
// fit, is left to CheckedGroup.
[[gnu::always_inline]] inline void DecodeCleanGroups(Decoding& d) {
    std::size_t groups = (d.length - d.at) / 4;
    const std::size_t fit = (d.capacity - d.written) / 3;
    if (fit < groups) groups = fit;
    const unsigned char* in = d.text + d.at;
    unsigned char* out = d.dest + d.written;
    for (; groups > 0; --groups, in += 4, out += 3) {
        const unsigned s0 = d.classOf[in[0]];
        const unsigned s1 = d.classOf[in[1]];
        const unsigned s2 = d.classOf[in[2]];
        const unsigned s3 = d.classOf[in[3]];
        if ((s0 | s1 | s2 | s3) >= 64) break;
        const std::uint32_t bits = (s0 << 18) | (s1 << 12) | (s2 << 6) | s3;
        out[0] = static_cast<unsigned char>(bits >> 16);
        out[1] = static_cast<unsigned char>(bits >> 8);
        out[2] = static_cast<unsigned char>(bits);
    }
    d.at = static_cast<std::size_t>(in - d.text);
    d.written = static_cast<std::size_t>(out - d.dest);
}

// One group as CheckedGroup reads it: its alphabet characters' values, how
// many there are and how many "=" follow them, and where its first one stands.
struct Group {
    std::uint32_t bits = 0;
    int characters = 0;
    int pads = 0;
    std::size_t first = 0;

    bool Complete() const { return characters + pads == 4; }
    // The bits the last character holds beyond the group's bytes.
    std::uint32_t UnusedBits() const { return bits & (characters == 2 ? 0xFu : 0x3u); }
};

// After a group ended by padding, nothing but whitespace (in forgiving mode)
// may follow.
Base64DecodeResult CheckAfterPadding(const Decoding& d) {
    for (std::size_t at = d.at; at < d.length; ++at) {
        const std::uint8_t c = d.classOf[d.text[at]];
        if (c == kSpaceMark && d.forgiving) continue;
        const bool alphabetOrPad = c < 64 || c == kPadMark;
        return d.Stop(
            alphabetOrPad ? Base64Status::kInvalidPadding : Base64Status::kInvalidCharacter, at);
    }
    return d.Stop(Base64Status::kOk, d.length);
}

// Reads the group from `d.at` on character by character, into `group`; stops
// at the group's end, at the text's end, or at an error, which it returns.
bool ReadGroup(Decoding& d, Group& group, Base64DecodeResult& error) {
    for (; d.at < d.length && !group.Complete(); ++d.at) {
        const std::uint8_t c = d.classOf[d.text[d.at]];
        if (c < 64) {
            if (group.pads > 0) {
                error = d.Stop(Base64Status::kInvalidPadding, d.at);
                return false;
            }
            if (group.characters == 0) group.first = d.at;
            group.bits = group.bits << 6 | c;
            ++group.characters;
        } else if (c == kPadMark) {
            // Padding fills a group of two or three characters, and only a
            // text that may have it.
            if (group.characters < 2 || (!d.forgiving && !d.padding)) {
                error = d.Stop(Base64Status::kInvalidPadding, d.at);
                return false;
            }
            if (group.pads == 0 && !d.forgiving && group.UnusedBits() != 0) {
                error = d.Stop(Base64Status::kNonZeroPadBits, d.at);
                return false;
            }
            ++group.pads;
        } else if (c != kSpaceMark || !d.forgiving) {
            error = d.Stop(Base64Status::kInvalidCharacter, d.at);
            return false;
        }
    }
    return true;
}

// Whether a group that the text's end cut short is its valid last group; if
// not, returns the error in `error`.
bool IsValidShortLastGroup(const Decoding& d, const Group& group, Base64DecodeResult& error) {
    const bool strictPadded = !d.forgiving && d.padding;
    if (group.pads > 0 || group.characters == 1 || strictPadded) {
        error = d.Stop(Base64Status::kInvalidLength, d.length);
        return false;
    }
    if (!d.forgiving && group.UnusedBits() != 0) {
        error = d.Stop(Base64Status::kNonZeroPadBits, d.length);
        return false;
    }
    return true;
}

// Decodes the group at `d.at` character by character: padding, whitespace,
// the text's end, errors and a group that does not fit all come here. Returns
// false, with the result in `result`, where decoding ends.
bool CheckedGroup(Decoding& d, Base64DecodeResult& result) {
    Group group;
    if (!ReadGroup(d, group, result)) return false;
    if (group.characters == 0) {  // only whitespace was left
        result = d.Stop(Base64Status::kOk, d.length);
        return false;
    }
    if (!group.Complete() && !IsValidShortLastGroup(d, group, result)) return false;

    const int bytes = group.characters - 1;
    if (d.capacity - d.written < static_cast<std::size_t>(bytes)) {
        result = d.Stop(Base64Status::kOutputTooSmall, group.first);
        return false;
    }
    const std::uint32_t bits = group.bits << (6 * (4 - group.characters));
    for (int n = 0; n < bytes; ++n) {
        d.dest[d.written++] = static_cast<unsigned char>(bits >> (16 - 8 * n));
    }
    if (group.pads > 0) {
        result = CheckAfterPadding(d);
        return false;
    }
    if (!group.Complete()) {
        result = d.Stop(Base64Status::kOk, d.length);
        return false;
    }
    return true;
}

// The usual end of a valid text, taken without the careful rules: nothing
// left, or a last group of two or three letters, with its padding where the
// text has it, that fits. Anything else is left to CheckedGroup.
[[gnu::always_inline]] inline bool EndsAsUsual(Decoding& d, Base64DecodeResult& result) {
    const std::size_t left = d.length - d.at;
    if (left > 4 || left == 1) return false;
    const unsigned char* in = d.text + d.at;
    std::size_t letters = left;
    if (left == 4) {
        const bool twoPads = d.classOf[in[2]] == kPadMark;
        if (d.classOf[in[3]] != kPadMark || (!d.forgiving && !d.padding)) return false;
        letters = twoPads ? 2 : 3;
    } else if (left != 0 && !d.forgiving && d.padding) {
        return false;
    }
    std::uint32_t bits = 0;
    for (std::size_t n = 0; n < letters; ++n) {
        const std::uint8_t c = d.classOf[in[n]];
        if (c >= 64) return false;
        bits = bits << 6 | c;
    }
    const std::size_t bytes = letters == 0 ? 0 : letters - 1;
    const std::uint32_t unused = bits & (letters == 2 ? 0xFu : 0x3u);
    if ((unused != 0 && !d.forgiving) || d.capacity - d.written < bytes) return false;
    bits <<= 6 * (4 - letters);
    for (std::size_t n = 0; n < bytes; ++n) {
        d.dest[d.written++] = static_cast<unsigned char>(bits >> (16 - 8 * n));
    }
    result = d.Stop(Base64Status::kOk, d.length);
    return true;
}

Decoding DecodingOf(unsigned char* dest, std::size_t destCapacity, const char* src,
                    std::size_t srcLen, Base64Options options) {
    const CharacterClasses& classes =
        options.variant == Base64Variant::kUrl ? kUrlClasses : kStandardClasses;
    return {reinterpret_cast<const unsigned char*>(src),
            srcLen,
            0,
            dest,
            destCapacity,
            0,
            classes.of,
            options.mode == Base64DecodeMode::kForgiving,
            options.padding};
}

// From the group at `at`, which the fast parts left, with `written` bytes
// written: one group by the careful rules, then the fast parts again, until
// decoding ends. Out of line, and given the caller's arguments rather than
// its state, so that the caller's fast parts keep theirs in registers.
[[gnu::noinline]] Base64DecodeResult DecodeCarefully(unsigned char* dest, std::size_t destCapacity,
                                                     const char* src, std::size_t srcLen,
                                                     Base64Options options, std::size_t at,
                                                     std::size_t written) {
    Decoding d = DecodingOf(dest, destCapacity, src, srcLen, options);
    d.at = at;
    d.written = written;
    Base64DecodeResult result{};
    while (CheckedGroup(d, result)) {
        DecodeCleanGroups(d);
        if (EndsAsUsual(d, result)) break;
    }
    return result;
}

#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2

using EncodeToFunction = std::size_t (*)(char*, const unsigned char*, std::size_t,
                                         Base64Options) noexcept;
using DecodeToFunction = Base64DecodeResult (*)(unsigned char*, std::size_t, const char*,
                                                std::size_t, Base64Options) noexcept;

std::size_t EncodeChoosingPath(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept;
Base64DecodeResult DecodeChoosingPath(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept;

// The x86-64 path's functions, which the public functions hand inputs over
// to from the lengths given: the AVX-512 path takes every length, a short
// one in one masked block, which is faster than the scalar code's steps; the
// AVX2 path from a block on. Chosen on first use, with the public functions'
// path; until then every input goes to the functions that choose. Plain
// atomics, constant-initialised, as the path in base64.cpp is: threads that
// race on the first use store the same choice, and any mix of old and new
// values still calls a complete codec.
std::atomic<EncodeToFunction> encodeTo{EncodeChoosingPath};
std::atomic<std::size_t> encodeFrom{0};
std::atomic<DecodeToFunction> decodeTo{DecodeChoosingPath};
std::atomic<std::size_t> decodeFrom{0};

void Choose(EncodeToFunction encode, std::size_t encodeLength, DecodeToFunction decode,
            std::size_t decodeLength) {
    encodeTo.store(encode, std::memory_order_relaxed);
    encodeFrom.store(encodeLength, std::memory_order_relaxed);
    decodeTo.store(decode, std::memory_order_relaxed);
    decodeFrom.store(decodeLength, std::memory_order_relaxed);
}

void ChooseX86Path() {
    switch (Base64PublicPath()) {
        case Base64Path::kAvx512Vbmi:
            Choose(Base64EncodeToAvx512Vbmi, 0, Base64DecodeToAvx512Vbmi, 0);
            return;
        case Base64Path::kAvx2:
            Choose(Base64EncodeToAvx2, kAvx2EncodeMinLength, Base64DecodeToAvx2,
                   std::size_t{4} * kAvx2DecodeMinGroups);
            return;
        case Base64Path::kScalar:
        case Base64Path::kNeon:
            break;
    }
    Choose(Base64EncodeToScalar, kSizeMax, Base64DecodeToScalar, kSizeMax);
}

// The first hand-over of either public function: chooses the path, then
// hands over as every later call does.
std::size_t EncodeChoosingPath(char* dest, const unsigned char* src, std::size_t srcLen,
                               Base64Options options) noexcept {
    ChooseX86Path();
    return Base64EncodeTo(dest, src, srcLen, options);
}

Base64DecodeResult DecodeChoosingPath(unsigned char* dest, std::size_t destCapacity,
                                      const char* src, std::size_t srcLen,
                                      Base64Options options) noexcept {
    ChooseX86Path();
    return Base64DecodeTo(dest, destCapacity, src, srcLen, options);
}

#endif

}  // namespace

std::size_t Base64EncodeToScalar(char* dest, const unsigned char* src, std::size_t srcLen,
                                 Base64Options options) noexcept {
    const std::size_t textLength = Base64EncodedLength(srcLen, options);
    if (textLength == kSizeMax) return kSizeMax;
    return options.variant == Base64Variant::kUrl
               ? EncodeWith<kBase64UrlAlphabet>(dest, src, srcLen, options.padding, textLength)
               : EncodeWith<Base64Alphabet>(dest, src, srcLen, options.padding, textLength);
}

Base64DecodeResult Base64DecodeToScalar(unsigned char* dest, std::size_t destCapacity,
                                        const char* src, std::size_t srcLen,
                                        Base64Options options) noexcept {
    Decoding d = DecodingOf(dest, destCapacity, src, srcLen, options);
    DecodeCleanGroups(d);
    Base64DecodeResult result;
    if (EndsAsUsual(d, result)) return result;
    return DecodeCarefully(dest, destCapacity, src, srcLen, options, d.at, d.written);
}

std::size_t Base64EncodedLength(std::size_t srcLen, Base64Options options) noexcept {
    const std::size_t groups = srcLen / 3;
    const std::size_t rest = srcLen % 3;
    const std::size_t lastGroup = rest == 0 ? 0 : (options.padding ? 4 : rest + 1);
    // 4 * groups + lastGroup must stay below SIZE_MAX.
    if (groups > (kSizeMax - 1 - lastGroup) / 4) return kSizeMax;
    return 4 * groups + lastGroup;
}

std::size_t Base64DecodedLengthMax(std::size_t srcLen) noexcept {
    return srcLen / 4 * 3 + srcLen % 4 * 3 / 4;
}

// Inputs long enough for the vector path of this CPU go to it; shorter ones
// pay only for the length test.
std::size_t Base64EncodeTo(char* dest, const void* src, std::size_t srcLen,
                           Base64Options options) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(src);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (srcLen >= encodeFrom.load(std::memory_order_relaxed)) {
        return encodeTo.load(std::memory_order_relaxed)(dest, bytes, srcLen, options);
    }
#endif
    return Base64EncodeToScalar(dest, bytes, srcLen, options);
}

Base64DecodeResult Base64DecodeTo(void* dest, std::size_t destCapacity, const char* src,
                                  std::size_t srcLen, Base64Options options) noexcept {
    auto* bytes = static_cast<unsigned char*>(dest);
#ifdef TEXT_TRANSFORM_DEMO_BASE64_AVX2
    if (srcLen >= decodeFrom.load(std::memory_order_relaxed)) {
        return decodeTo.load(std::memory_order_relaxed)(bytes, destCapacity, src, srcLen, options);
    }
#endif
    return Base64DecodeToScalar(bytes, destCapacity, src, srcLen, options);
}

}  // namespace text_transform_demo
