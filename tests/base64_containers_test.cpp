// SPDX-License-Identifier: MIT
// The container forms with every argument and result type they take, in the
// C++ version this program is compiled as (the build compiles it as C++11,
// 14, 17 and 20): what compiles, what does not, and what each gives. A plain
// program, since GoogleTest needs C++14; it exits 1 naming each failure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#if __cplusplus >= 201703L
#include <string_view>
#endif
#if __cplusplus >= 202002L
#include <span>
#endif

#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

int failures = 0;

void Check(bool holds, const char* what, int line) {
    if (holds) return;
    std::fprintf(stderr, "line %d (C++ %ld): failed: %s\n", line, static_cast<long>(__cplusplus),
                 what);
    ++failures;
}

#define CHECK(condition) Check((condition), #condition, __LINE__)

// RFC 4648, section 10: "foo" is "Zm9v"; "fo" is "Zm8=".
const std::string kBytes = "foo";
const std::string kText = "Zm9v";

template <typename Container>
Container Holding(const std::string& chars) {
    Container container;
    container.resize(chars.size());
    for (std::size_t n = 0; n < chars.size(); ++n) {
        container[n] = static_cast<typename Container::value_type>(chars[n]);
    }
    return container;
}

template <typename Byte>
std::array<Byte, 4> ArrayHolding(const std::string& chars) {
    std::array<Byte, 4> array{};
    for (std::size_t n = 0; n < 4 && n < chars.size(); ++n) array[n] = static_cast<Byte>(chars[n]);
    return array;
}

template <typename Container>
std::string Chars(const Container& container) {
    std::string chars;
    for (auto c : container) chars += static_cast<char>(c);
    return chars;
}

// Whether the forms accept an argument of type T, found without compiling a
// call that would fail.
template <typename T, typename = void>
struct Encodes : std::false_type {};
template <typename T>
struct Encodes<T, decltype(void(ttd::Base64EncodeToString(std::declval<const T&>())))>
    : std::true_type {};
template <typename T, typename = void>
struct Decodes : std::false_type {};
template <typename T>
struct Decodes<T, decltype(void(ttd::Base64DecodeToString(std::declval<const T&>())))>
    : std::true_type {};

// Neither a pointer without its length nor a range of wider elements.
static_assert(Encodes<std::string>::value, "std::string encodes");
static_assert(Decodes<std::string>::value, "std::string decodes");
static_assert(!Encodes<const char*>::value, "a pointer alone has no length");
static_assert(!Decodes<const char*>::value, "a pointer alone has no length");
static_assert(!Encodes<std::vector<int>>::value, "int elements are not bytes");
static_assert(!Decodes<std::vector<int>>::value, "int elements are not bytes");
static_assert(!Encodes<std::u16string>::value, "char16_t elements are not bytes");
static_assert(!Decodes<std::u16string>::value, "char16_t elements are not bytes");

// One source of three bytes and one text of four characters in a container
// of each type encode and decode alike.
template <typename Bytes, typename Text>
void CheckPair(const Bytes& bytes, const Text& text, int line) {
    Check(ttd::Base64EncodeToString(bytes) == kText, "encodes", line);
    Check(ttd::Base64DecodeToString(text) == kBytes, "decodes", line);
    Check(ttd::Base64DecodeToStringUnchecked(text) == kBytes, "decodes unchecked", line);
    Check(Chars(ttd::Base64DecodeToVector(text)) == kBytes, "decodes to a vector", line);
    std::string appended = "<";
    ttd::Base64EncodeAppend(appended, bytes);
    ttd::Base64DecodeAppend(appended, text);
    Check(appended == "<" + kText + kBytes, "appends", line);
}

void ArgumentTypesAll() {
    CheckPair(kBytes, kText, __LINE__);
    CheckPair(Holding<std::vector<char>>(kBytes), Holding<std::vector<char>>(kText), __LINE__);
    CheckPair(Holding<std::vector<unsigned char>>(kBytes),
              Holding<std::vector<unsigned char>>(kText), __LINE__);
    CheckPair(Holding<std::vector<signed char>>(kBytes), Holding<std::vector<signed char>>(kText),
              __LINE__);
    CheckPair(Holding<std::vector<std::uint8_t>>(kBytes), Holding<std::vector<std::uint8_t>>(kText),
              __LINE__);
    const std::array<char, 3> chars = {{'f', 'o', 'o'}};
    const std::array<unsigned char, 3> unsignedChars = {{'f', 'o', 'o'}};
    const std::array<signed char, 3> signedChars = {{'f', 'o', 'o'}};
    CheckPair(chars, ArrayHolding<char>(kText), __LINE__);
    CheckPair(unsignedChars, ArrayHolding<unsigned char>(kText), __LINE__);
    CheckPair(signedChars, ArrayHolding<signed char>(kText), __LINE__);
}

void LiteralsAndPointers() {
    // A literal is its characters before the NUL; a char array without one is
    // all of it.
    CHECK(ttd::Base64EncodeToString("foo") == kText);
    CHECK(ttd::Base64DecodeToString("Zm9v") == kBytes);
    CHECK(ttd::Base64DecodeToStringUnchecked("Zm9v") == kBytes);
    CHECK(Chars(ttd::Base64DecodeToVector("Zm8=")) == "fo");
    const char unterminated[4] = {'Z', 'm', '9', 'v'};
    CHECK(ttd::Base64DecodeToString(unterminated) == kBytes);
    const char shortLiteral[8] = "Zm8=";  // NULs after the text
    CHECK(ttd::Base64DecodeToString(shortLiteral) == "fo");
    // A pointer with a length, char and bytes alike; a null one of no length.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(kBytes.data());
    CHECK(ttd::Base64EncodeToString(bytes, 3) == kText);
    CHECK(ttd::Base64EncodeToString("food", 3) == kText);
    CHECK(ttd::Base64DecodeToString(kText.data(), 4) == kBytes);
    CHECK(ttd::Base64EncodeToString(nullptr, 0).empty());
    CHECK(ttd::Base64DecodeToString(nullptr, 0).empty());
    // The buffer decoder takes text as bytes too.
    const std::vector<std::uint8_t> text = Holding<std::vector<std::uint8_t>>(kText);
    unsigned char decoded[3];
    const ttd::Base64DecodeResult result =
        ttd::Base64DecodeTo(decoded, sizeof decoded, text.data(), text.size());
    CHECK(result.status == ttd::Base64Status::kOk && result.written == 3 && decoded[2] == 'o');
}

void OptionsAndPresets() {
    // RFC 4648, section 5: fb ff is "-_8=" in the URL alphabet, "-_8" unpadded.
    const std::string bytes = "\xFB\xFF";
    CHECK(ttd::Base64EncodeToString(bytes, ttd::Base64Url()) == "-_8=");
    CHECK(ttd::Base64EncodeToString(bytes, ttd::Base64UrlUnpadded()) == "-_8");
    CHECK(ttd::Base64EncodeToString(bytes, ttd::Base64StandardUnpadded()) == "+/8");
    CHECK(ttd::Base64EncodeToString(bytes, ttd::Base64Standard()) == "+/8=");
    CHECK(ttd::Base64DecodeToString(" +/8 = ", ttd::Base64Forgiving()) == bytes);
#if __cplusplus >= 201402L
    static_assert(ttd::kBase64Url.variant == ttd::Base64Variant::kUrl && ttd::kBase64Url.padding,
                  "URL, padded");
    static_assert(ttd::kBase64UrlUnpadded.variant == ttd::Base64Variant::kUrl &&
                      !ttd::kBase64UrlUnpadded.padding,
                  "URL, unpadded");
    static_assert(ttd::kBase64StandardUnpadded.variant == ttd::Base64Variant::kStandard &&
                      !ttd::kBase64StandardUnpadded.padding,
                  "standard, unpadded");
    static_assert(ttd::kBase64Forgiving.mode == ttd::Base64DecodeMode::kForgiving, "forgiving");
    static_assert(
        ttd::kBase64Standard.padding && ttd::kBase64Standard.mode == ttd::Base64DecodeMode::kStrict,
        "standard");
    CHECK(ttd::Base64EncodeToString(bytes, ttd::kBase64UrlUnpadded) == "-_8");
#endif
}

// What a caller sees of a text that is not valid, through each form: an
// exception, and a container left as it was.
void ErrorsLeaveContainersAlone() {
    std::string text = "kept";
    std::vector<std::uint8_t> bytes = Holding<std::vector<std::uint8_t>>("kept");
    bool threw = false;
    try {
        ttd::Base64DecodeAppend(text, "Zm9vYm@y");
    } catch (const ttd::Base64DecodeError& error) {
        threw = error.status() == ttd::Base64Status::kInvalidCharacter && error.position() == 6;
    }
    CHECK(threw && text == "kept");
    threw = false;
    try {
        ttd::Base64DecodeAppend(bytes, std::string(1000, 'A') + "=");
    } catch (const ttd::Base64DecodeError& error) {
        threw = error.status() == ttd::Base64Status::kInvalidPadding;
    }
    CHECK(threw && Chars(bytes) == "kept");
    threw = false;
    try {
        static_cast<void>(ttd::Base64DecodeToVector("QR=="));
    } catch (const ttd::Base64DecodeError& error) {
        threw = error.status() == ttd::Base64Status::kNonZeroPadBits;
    }
    CHECK(threw);
}

// A container's own bytes appended to it, which growing it may move.
void AppendingToItselfWorks() {
    std::string text = "Zm9v";
    text.shrink_to_fit();
    ttd::Base64DecodeAppend(text, text);
    CHECK(text == "Zm9vfoo");
    std::string bytes = "foo";
    bytes.shrink_to_fit();
    ttd::Base64EncodeAppend(bytes, bytes.data(), 3);
    CHECK(bytes == "fooZm9v");
    std::vector<std::uint8_t> vector = Holding<std::vector<std::uint8_t>>("Zm9v");
    vector.shrink_to_fit();
    ttd::Base64DecodeAppend(vector, vector);
    CHECK(Chars(vector) == "Zm9vfoo");
}

#if __cplusplus >= 201703L
void Cpp17Types() {
    const std::vector<std::byte> bytes = {std::byte{'f'}, std::byte{'o'}, std::byte{'o'}};
    const std::array<std::byte, 4> text = {std::byte{'Z'}, std::byte{'m'}, std::byte{'9'},
                                           std::byte{'v'}};
    CheckPair(bytes, text, __LINE__);
    CheckPair(std::string_view(kBytes), std::string_view(kText), __LINE__);
    const std::vector<std::byte> decoded = ttd::Base64DecodeToVector<std::byte>(kText);
    CHECK(decoded == bytes);
    std::vector<std::byte> appended = bytes;
    ttd::Base64DecodeAppend(appended, "Zm9v");
    ttd::Base64EncodeAppend(appended, "foo");
    CHECK(appended.size() == 10 && appended[3] == std::byte{'f'} && appended[6] == std::byte{'Z'});
    CHECK(ttd::Base64DecodeToString(std::string_view()).empty());
    CHECK(ttd::Base64DecodeToStringUnchecked(std::string_view()).empty());
}
#endif

#if __cplusplus >= 202002L
void Cpp20Types() {
    const std::array<unsigned char, 3> bytes = {'f', 'o', 'o'};
    const std::vector<char> text = Holding<std::vector<char>>(kText);
    CheckPair(std::span<const unsigned char>(bytes), std::span<const char>(text), __LINE__);
    std::array<std::byte, 3> mutableBytes = {std::byte{'f'}, std::byte{'o'}, std::byte{'o'}};
    CheckPair(std::span<std::byte>(mutableBytes), std::span<const char, 4>(text.data(), 4),
              __LINE__);
}
#endif

}  // namespace

int main() {
    ArgumentTypesAll();
    LiteralsAndPointers();
    OptionsAndPresets();
    ErrorsLeaveContainersAlone();
    AppendingToItselfWorks();
#if __cplusplus >= 201703L
    Cpp17Types();
#endif
#if __cplusplus >= 202002L
    Cpp20Types();
#endif
    if (failures > 0) return 1;
    std::printf("container forms, C++ %ld: every argument and result type as documented\n",
                static_cast<long>(__cplusplus));
    return 0;
}
