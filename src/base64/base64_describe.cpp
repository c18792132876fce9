// SPDX-License-Identifier: MIT
// The words for a decoding result: a fixed text per status, and a line that
// says where decoding stopped, what stands there and, where it helps, what
// the caller may have meant.

#include "base64_describe.h"

#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

namespace {

// A line written as snprintf writes: as much as fits, always NUL-terminated
// where there is room at all, and the length of the whole.
class Line {
public:
    Line(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    [[gnu::format(printf, 2, 3)]] void Add(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        const bool room = length_ < capacity_;
        const int added = std::vsnprintf(room ? buffer_ + length_ : nullptr,
                                         room ? capacity_ - length_ : 0, format, arguments);
        va_end(arguments);
        if (added > 0) length_ += static_cast<std::size_t>(added);
    }

    std::size_t length() const { return length_; }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

bool IsWhitespace(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// " 'c' (0xNN)", or " 0xNN" for a byte that does not print.
void AddByte(Line& line, unsigned char c) {
    if (IsPrintable(c)) {
        line.Add(" '%c' (0x%02X)", c, c);
    } else {
        line.Add(" 0x%02X", c);
    }
}

bool IsOfStandardAlphabetOnly(unsigned char c) { return c == '+' || c == '/'; }
bool IsOfUrlAlphabetOnly(unsigned char c) { return c == '-' || c == '_'; }

// The character at `offset` of the text, if the site holds it.
bool CharacterAt(const Base64ErrorSite& site, std::uint64_t offset, unsigned char& c) {
    if (site.text == nullptr || offset < site.textStart ||
        offset - site.textStart >= site.textLength) {
        return false;
    }
    c = site.text[offset - site.textStart];
    return true;
}

// A strict, padded text that ends in the middle of its last group, at the
// site's end: valid with padding added, where its last letter holds no bits
// beyond the group's bytes and no "=" was begun.
bool LacksOnlyPadding(const Base64ErrorSite& site, Base64Options options) {
    const std::uint64_t end = site.textStart + site.textLength;
    const auto letters = static_cast<std::size_t>(end % 4);
    if (letters < 2 || letters > site.textLength || site.position != end) return false;
    const bool url = options.variant == Base64Variant::kUrl;
    int value = 0;
    for (std::size_t n = site.textLength - letters; n < site.textLength; ++n) {
        value = Base64ValueIn(site.text[n], url ? '-' : '+', url ? '_' : '/');
        if (value < 0) return false;
    }
    const int unusedBits = letters == 2 ? 0xF : 0x3;
    return (value & unusedBits) == 0;
}

void AddHint(Line& line, const Base64ErrorSite& site, Base64Options options, Base64Naming naming) {
    const bool cpp = naming == Base64Naming::kCpp;
    const bool strict = options.mode == Base64DecodeMode::kStrict;
    const bool url = options.variant == Base64Variant::kUrl;
    if (site.status == Base64Status::kInvalidLength) {
        if (strict && options.padding && site.text != nullptr && LacksOnlyPadding(site, options)) {
            line.Add("; only its padding is missing: decode it with %s",
                     cpp ? "Base64Options::padding = false" : "padding = 0");
        }
        return;
    }
    unsigned char c = 0;
    if (site.status != Base64Status::kInvalidCharacter || !CharacterAt(site, site.position, c)) {
        return;
    }
    if (!url && IsOfUrlAlphabetOnly(c)) {
        line.Add("; '%c' is in the URL-safe alphabet (%s)", c,
                 cpp ? "Base64Variant::kUrl" : "TTD_BASE64_URL");
    } else if (url && IsOfStandardAlphabetOnly(c)) {
        line.Add("; '%c' is in the standard alphabet (%s)", c,
                 cpp ? "Base64Variant::kStandard" : "TTD_BASE64_STANDARD");
    } else if (strict && IsWhitespace(c)) {
        line.Add("; whitespace is skipped only in forgiving mode (%s)",
                 cpp ? "Base64DecodeMode::kForgiving" : "TTD_BASE64_FORGIVING");
    }
}

}  // namespace

const char* Base64StatusText(Base64Status status) noexcept {
    switch (status) {
        case Base64Status::kOk:
            return "no error";
        case Base64Status::kInvalidCharacter:
            return "a character outside the alphabet";
        case Base64Status::kInvalidPadding:
            return "\"=\" where none can stand";
        case Base64Status::kInvalidLength:
            return "the text ends inside a group";
        case Base64Status::kNonZeroPadBits:
            return "non-zero bits after the last byte";
        case Base64Status::kOutputTooSmall:
            return "no room for the next group";
        case Base64Status::kCharacterAfterPadding:
            return "a character after the padding";
        case Base64Status::kNullPointer:
            return "a null pointer with a non-zero length";
    }
    return "an unknown status";
}

std::size_t Base64Describe(char* buffer, std::size_t capacity, const Base64ErrorSite& site,
                           Base64Options options, Base64Naming naming) noexcept {
    Line line(buffer, capacity);
    if (site.status == Base64Status::kOk) {
        line.Add("%s", Base64StatusText(site.status));
        return line.length();
    }
    line.Add("Base64 decoding stopped at offset %" PRIu64 ": %s", site.position,
             Base64StatusText(site.status));
    unsigned char c = 0;
    switch (site.status) {
        case Base64Status::kInvalidCharacter:
        case Base64Status::kInvalidPadding:
        case Base64Status::kCharacterAfterPadding:
            if (CharacterAt(site, site.position, c)) {
                line.Add(",");
                AddByte(line, c);
            }
            break;
        case Base64Status::kNonZeroPadBits:
            // The letter before the "=", or before the text's end: strict
            // text has no whitespace.
            if (site.position > 0 && CharacterAt(site, site.position - 1, c)) {
                line.Add(", in");
                AddByte(line, c);
                line.Add(" at offset %" PRIu64, site.position - 1);
            }
            break;
        default:
            break;
    }
    AddHint(line, site, options, naming);
    return line.length();
}

std::size_t Base64DescribeError(char* buffer, std::size_t capacity, Base64DecodeResult result,
                                const void* text, std::size_t textLength,
                                Base64Options options) noexcept {
    const Base64ErrorSite site{result.status, result.position,
                               static_cast<const unsigned char*>(text), textLength, 0};
    return Base64Describe(buffer, capacity, site, options, Base64Naming::kCpp);
}

}  // namespace text_transform_demo
