// SPDX-License-Identifier: MIT
#include "quote.h"

#include <cstring>

namespace text_transform_demo::cli {
namespace {

bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

bool IsAlphanumeric(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// The letter of the byte's C escape ("\n" for LF), or 0 where it has none.
char CEscapeLetter(unsigned char byte) {
    switch (byte) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\v':
            return 'v';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        default:
            return 0;
    }
}

// Appends the byte's C escape, or "\" and three octal digits.
void AppendEscape(std::string& out, unsigned char byte) {
    out += '\\';
    const char letter = CEscapeLetter(byte);
    if (letter != 0) {
        out += letter;
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// A byte a shell reads as itself within a word, at `index` in the name.
bool StandsUnquoted(unsigned char byte, std::size_t index) {
    if (IsAlphanumeric(byte) || std::strchr("%+,-./@]_{}", byte) != nullptr) {
        return true;
    }
    return index > 0 && (byte == '#' || byte == '~');
}

// A byte that stands for itself between double quotes; coreutils uses them
// for a name with "'" only where every byte is one of these.
bool StandsInDoubleQuotes(unsigned char byte, std::size_t index) {
    if (IsAlphanumeric(byte) || std::strchr(" %'+,-./:@]_", byte) != nullptr) {
        return true;
    }
    return index == 0 && (byte == '#' || byte == '~');
}

// Between single quotes, each "'" written as '\'' and each run of bytes
// outside printable ASCII as $'...' escapes. `inEscapes` is whether the
// first bytes count as following such a run: coreutils 9.1 writes the name
// twice when it holds "'" and such bytes, and carries into the second
// writing the state that the first left, in escapes where the name ends with
// a byte outside printable ASCII.
std::string QuoteWithEscapes(const unsigned char* name, std::size_t length, bool inEscapes) {
    std::string out = "'";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = name[i];
        if (!IsPrintable(byte)) {
            if (!inEscapes) {
                out += "'$'";
                inEscapes = true;
            }
            AppendEscape(out, byte);
        } else if (byte == '\'') {
            out += "'\\''";
            inEscapes = false;
        } else {
            if (inEscapes) {
                out += "''";
                inEscapes = false;
            }
            out += static_cast<char>(byte);
        }
    }
    out += '\'';
    return out;
}

}  // namespace

std::string QuoteArgument(const char* text) {
    std::string out = "'";
    for (const char* at = text; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '\'' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (IsPrintable(byte)) {
            out += static_cast<char>(byte);
        } else {
            AppendEscape(out, byte);
        }
    }
    out += '\'';
    return out;
}

std::string QuoteFileName(const char* name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const std::size_t length = std::strlen(name);
    bool plain = length > 0;
    bool doubleQuotable = true;
    bool printable = true;
    bool hasQuote = false;
    for (std::size_t i = 0; i < length; ++i) {
        plain = plain && StandsUnquoted(bytes[i], i);
        doubleQuotable = doubleQuotable && StandsInDoubleQuotes(bytes[i], i);
        printable = printable && IsPrintable(bytes[i]);
        hasQuote = hasQuote || bytes[i] == '\'';
    }
    if (plain) {
        return name;
    }
    if (hasQuote && doubleQuotable) {
        return '"' + std::string(name) + '"';
    }
    const bool startsInEscapes = hasQuote && !printable && !IsPrintable(bytes[length - 1]);
    return QuoteWithEscapes(bytes, length, startsInEscapes);
}

}  // namespace text_transform_demo::cli
