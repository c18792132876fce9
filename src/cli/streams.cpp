// SPDX-License-Identifier: MIT
#include "streams.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace text_transform_demo::cli {
namespace {

// Turns bytes into Base64 text and back piece by piece, keeping between calls whatever a piece
// left unfinished. Both classes gather a small group, convert it into pending output and drain
// that into the caller's buffer before taking more input, so a full buffer pauses the work without
// losing anything. Longer stretches can bypass these buffers through the library's one-shot calls.
// After kOutputTooSmall the caller offers the unconsumed rest again with fresh space; once the
// input is used up, it calls Finish until that status no longer comes back. The decoder keeps its
// first error, which stops all further reading.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Vertical tab is not in this set, so forgiving decoding reports it as an invalid character.
bool IsWhitespace(unsigned char character) {
    return character == '\t' || character == '\n' || character == '\f' || character == '\r' ||
           character == ' ';
}

}  // namespace

// pendingAt_ survives a full `dest`, so the next call resumes at the first character not yet
// written.
bool Encoder::Drain(char* dest, std::size_t capacity, std::size_t& written) noexcept {
    while (pendingAt_ < pendingLength_ && written < capacity) {
        dest[written++] = pending_[pendingAt_++];
    }
    if (pendingAt_ < pendingLength_) {
        return false;
    }
    // Starting again from 0 is what keeps pending_ large enough: the next group fills it from the
    // front.
    pendingAt_ = pendingLength_ = 0;
    return true;
}

// Resetting the column here also tells Finish that the last line is already closed.
void Encoder::PutLineEnd() noexcept {
    if (options_.lineEnd == Base64LineEnd::kCrlf) {
        pending_[pendingLength_++] = '\r';
    }
    pending_[pendingLength_++] = '\n';
    column_ = 0;
}

void Encoder::EncodeGroup(std::size_t length) noexcept {
    // The library must not wrap these few characters itself: it knows nothing of column_, the
    // place in the line reached by earlier groups.
    Base64Options unwrapped = options_;
    unwrapped.lineLength = 0;
    char text[4];
    const std::size_t characters = Base64EncodeTo(text, group_, length, unwrapped);
    for (std::size_t i = 0; i < characters; ++i) {
        pending_[pendingLength_++] = text[i];
        // A line end can fall inside a group. With 6 columns, the second group puts two characters
        // on the first line, then the line end, then two more, leaving column_ at 2.
        if (options_.lineLength != 0 && ++column_ == options_.lineLength) {
            PutLineEnd();
        }
    }
    groupLength_ = 0;
}

std::size_t Encoder::EncodeLines(char* dest, std::size_t capacity, const unsigned char* in,
                                 std::size_t length, std::size_t& written) noexcept {
    Base64Options unwrapped = options_;
    unwrapped.lineLength = 0;
    if (options_.lineLength == 0) {
        // Rounding down to whole groups keeps "=" out of the middle of the text. With 10 bytes and
        // room for 9 characters, min(3, 2) gives 2 groups: 6 bytes become 8 characters.
        const std::size_t groups = std::min(length / 3, (capacity - written) / 4);
        written += Base64EncodeTo(dest + written, in, groups * 3, unwrapped);
        return groups * 3;
    }
    const std::size_t lineEnd = options_.lineEnd == Base64LineEnd::kCrlf ? 2 : 1;
    // Four characters carry three bytes, so 76 columns take 76 / 4 * 3 = 57 bytes. This is exact
    // only because Update calls here with a line length divisible by 4.
    const std::size_t lineBytes = options_.lineLength / 4 * 3;
    const std::size_t lineCharacters = options_.lineLength + lineEnd;
    std::size_t consumed = 0;
    // A line is written with its line end or not at all, so column_ is still 0 afterwards. A
    // shorter rest, or a line that does not fit, is left to Update's byte-by-byte path.
    while (length - consumed >= lineBytes && capacity - written >= lineCharacters) {
        char* at =
            dest + written + Base64EncodeTo(dest + written, in + consumed, lineBytes, unwrapped);
        if (lineEnd == 2) {
            *at++ = '\r';
        }
        *at = '\n';
        written += lineCharacters;
        consumed += lineBytes;
    }
    return consumed;
}

Base64StreamResult Encoder::Update(char* dest, std::size_t capacity, const void* bytes,
                                   std::size_t length) noexcept {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::size_t consumed = 0;
    std::size_t written = 0;
    // Draining comes first because EncodeLines writes directly to `dest` and would otherwise
    // overtake older pending characters.
    while (!finishing_ && Drain(dest, capacity, written) && consumed < length) {
        // Whole lines (or, unwrapped, whole groups) in one call each, where
        // the text is at a line's start and its lines hold whole groups.
        if (groupLength_ == 0 && column_ == 0 && options_.lineLength % 4 == 0) {
            const std::size_t lines =
                EncodeLines(dest, capacity, in + consumed, length - consumed, written);
            consumed += lines;
            taken_ += lines;
            if (consumed == length) {
                break;
            }
        }
        // A byte may be taken even when `dest` is full, since its text can wait in pending_. The
        // caller must therefore advance by `consumed` and not infer the input used from `written`.
        group_[groupLength_++] = in[consumed++];
        ++taken_;
        if (groupLength_ == 3) {
            EncodeGroup(3);
        }
    }
    const bool done = Drain(dest, capacity, written) && consumed == length;
    return {done ? Base64Status::kOk : Base64Status::kOutputTooSmall, consumed, written, taken_};
}

Base64StreamResult Encoder::Finish(char* dest, std::size_t capacity) noexcept {
    std::size_t written = 0;
    if (!Drain(dest, capacity, written)) {
        return {Base64Status::kOutputTooSmall, 0, written, taken_};
    }
    // The tail is built once; a repeated call after kOutputTooSmall only drains what is left of
    // it.
    if (!finishing_) {
        finishing_ = true;
        if (groupLength_ > 0) {
            EncodeGroup(groupLength_);
        }
        // Only a line already begun gets a line end here, so empty input yields no text and a full
        // last line is not ended twice.
        if (options_.lineLength != 0 && column_ > 0) {
            PutLineEnd();
        }
    }
    const bool done = Drain(dest, capacity, written);
    return {done ? Base64Status::kOk : Base64Status::kOutputTooSmall, 0, written, taken_};
}

Decoder::Decoder(Base64Options options) noexcept : options_(options) {
    // Filling every byte with -1 makes each entry negative, the mark of a character outside the
    // alphabet; "=" keeps that mark and is handled separately.
    std::memset(values_, -1, sizeof values_);
    for (int value = 0; value < 62; ++value) {
        values_[static_cast<unsigned char>(kLetters[value])] = static_cast<signed char>(value);
    }
    const bool url = options.variant == Base64Variant::kUrl;
    values_[static_cast<unsigned char>(url ? '-' : '+')] = 62;
    values_[static_cast<unsigned char>(url ? '_' : '/')] = 63;
}

bool Decoder::Drain(unsigned char* dest, std::size_t capacity, std::size_t& written) noexcept {
    while (pendingAt_ < pendingLength_ && written < capacity) {
        dest[written++] = pending_[pendingAt_++];
    }
    if (pendingAt_ < pendingLength_) {
        return false;
    }
    pendingAt_ = pendingLength_ = 0;
    return true;
}

// Skipped characters still count in `consumed` and offset_, so error offsets refer to the text as
// given.
bool Decoder::Skips(unsigned char character) const noexcept {
    switch (options_.mode) {
        case Base64DecodeMode::kLineBreaks:
            return character == '\n';
        case Base64DecodeMode::kIgnoreGarbage:
            return values_[character] < 0 && character != '=';
        case Base64DecodeMode::kForgiving:
            return IsWhitespace(character);
        case Base64DecodeMode::kStrict:
            break;
    }
    return false;
}

// Returns false so that callers can pass the failure straight up. The group's letters stay in
// place for LeadingBytes.
bool Decoder::Stop(Base64Status status, int byte) noexcept {
    status_ = status;
    errorByte_ = byte;
    return false;
}

// Needs two to four letters and an empty pending_, which it overwrites. Letters not read count as
// zero: "TQ" has values 19 and 16, giving bits 0x4D0000 and the single byte 0x4D.
void Decoder::EmitGroup() noexcept {
    const std::uint32_t bits = (std::uint32_t{letterValues_[0]} << 18) |
                               (std::uint32_t{letterValues_[1]} << 12) |
                               (std::uint32_t{letterValues_[2]} << 6) | letterValues_[3];
    pendingLength_ = letters_ - 1;
    for (std::size_t i = 0; i < pendingLength_; ++i) {
        pending_[i] = static_cast<unsigned char>(bits >> (16 - 8 * i));
    }
    letters_ = 0;
    std::memset(letterValues_, 0, sizeof letterValues_);
    padded_ = false;
}

// Valid for two or three letters. Two hold 12 bits, of which one byte uses 8, leaving 4; three
// hold 18, of which two bytes use 16, leaving 2. In "TR", R is 17, and 17 & 0x0F is 1, so a bit is
// set.
bool Decoder::UnusedBitsSet() const noexcept {
    return letters_ == 2 ? (letterValues_[1] & 0x0F) != 0 : (letterValues_[2] & 0x03) != 0;
}

bool Decoder::TakePadding() noexcept {
    const bool strict = options_.mode == Base64DecodeMode::kStrict;
    if ((strict && !options_.padding) || letters_ < 2) {
        return Stop(Base64Status::kInvalidPadding, '=');
    }
    if (strict && !padded_ && UnusedBitsSet()) {
        return Stop(Base64Status::kNonZeroPadBits, '=');
    }
    // Two letters take "==", three one "=".
    if (letters_ == 2 && !padded_) {
        padded_ = true;
        return true;
    }
    EmitGroup();
    // In the other two modes a new group may follow the padding, so "TQ==TWFu" decodes to "MMan".
    afterPadding_ = strict || options_.mode == Base64DecodeMode::kForgiving;
    return true;
}

bool Decoder::TakeLetter(unsigned char character) noexcept {
    // Reached after the first "=" of a pair, as in "TQ=T", where only the second "=" may complete
    // the group.
    if (padded_) {
        return Stop(Base64Status::kCharacterAfterPadding, character);
    }
    const int value = values_[character];
    letterValues_[letters_++] = static_cast<unsigned char>(value);
    if (letters_ == 4) {
        EmitGroup();
    }
    return true;
}

bool Decoder::Take(unsigned char character) noexcept {
    // Skipping comes before the padding checks, so forgiving text may have whitespace between or
    // after its "=" signs.
    if (Skips(character)) {
        return true;
    }
    const int value = values_[character];
    if (afterPadding_) {
        return Stop(character == '=' ? Base64Status::kInvalidPadding
                    : value >= 0     ? Base64Status::kCharacterAfterPadding
                                     : Base64Status::kInvalidCharacter,
                    character);
    }
    if (character == '=') {
        return TakePadding();
    }
    if (value < 0) {
        return Stop(Base64Status::kInvalidCharacter, character);
    }
    return TakeLetter(character);
}

Base64StreamResult Decoder::Result(std::size_t consumed, std::size_t written) const noexcept {
    const bool more = pendingAt_ < pendingLength_;
    const Base64Status status = status_ != Base64Status::kOk ? status_
                                : more                       ? Base64Status::kOutputTooSmall
                                                             : Base64Status::kOk;
    return {status, consumed, written, offset_};
}

Base64StreamResult Decoder::Update(void* dest, std::size_t capacity, const void* text,
                                   std::size_t length) noexcept {
    const unsigned char* in = static_cast<const unsigned char*>(text);
    unsigned char* out = static_cast<unsigned char*>(dest);
    std::size_t consumed = 0;
    std::size_t written = 0;
    while (status_ == Base64Status::kOk && Drain(out, capacity, written) && consumed < length) {
        if (ReadsGroupsAtOnce()) {
            DecodeGroups(out, capacity, in, length, consumed, written);
            if (consumed == length) {
                break;
            }
        }
        // On failure neither counter moves, so offset_ stays on the offending character.
        if (!Take(in[consumed])) {
            break;
        }
        ++consumed;
        ++offset_;
    }
    Drain(out, capacity, written);
    Base64StreamResult result = Result(consumed, written);
    if (result.status == Base64Status::kOk && consumed < length) {
        result.status = Base64Status::kOutputTooSmall;
    }
    return result;
}

bool Decoder::ReadsGroupsAtOnce() const noexcept {
    const bool coreutilsRules = options_.mode == Base64DecodeMode::kLineBreaks ||
                                options_.mode == Base64DecodeMode::kIgnoreGarbage;
    // With letters held or bytes pending, a direct call would split a group or write out of order.
    return coreutilsRules && letters_ == 0 && pendingLength_ == 0;
}

// In coreutils' rules, groups of four letters decode as strict text does:
// the strict decoder takes the groups from `consumed` on up to the first
// that is anything else, which Take then reads one character at a time.
void Decoder::DecodeGroups(unsigned char* out, std::size_t capacity, const unsigned char* in,
                           std::size_t length, std::size_t& consumed,
                           std::size_t& written) noexcept {
    Base64Options strict = options_;
    strict.mode = Base64DecodeMode::kStrict;
    strict.padding = true;
    // Despite its name this counts characters, rounded down to a multiple of 4: 10 left give 8.
    const std::size_t groups = (length - consumed) / 4 * 4;
    const Base64DecodeResult result =
        Base64DecodeTo(out + written, capacity - written, in + consumed, groups, strict);
    // Where it stopped, the bytes of a padded group may follow the whole
    // groups: they are not counted, and Take writes them again.
    const std::size_t wholeGroups =
        result.status == Base64Status::kOk ? groups / 4 : result.written / 3;
    // Each whole group gives 3 bytes and a padded one fewer, so the division drops the latter: 4
    // bytes written before a stop count as 1 group and 3 bytes.
    const std::size_t bytes = result.status == Base64Status::kOk ? result.written : wholeGroups * 3;
    consumed += wholeGroups * 4;
    offset_ += wholeGroups * 4;
    written += bytes;
}

Base64StreamResult Decoder::Finish(void* dest, std::size_t capacity) noexcept {
    unsigned char* out = static_cast<unsigned char*>(dest);
    std::size_t written = 0;
    if (status_ == Base64Status::kOk && !finished_ && Drain(out, capacity, written)) {
        finished_ = true;
        // The text ends inside a group: only strict text without padding and
        // forgiving text may end after two or three letters.
        const bool shortLastGroup =
            (options_.mode == Base64DecodeMode::kForgiving ||
             (options_.mode == Base64DecodeMode::kStrict && !options_.padding)) &&
            letters_ >= 2 && !padded_;
        // A single letter holds only 6 bits, less than a byte, so it is an error in every mode.
        if (letters_ > 0 && !shortLastGroup) {
            Stop(Base64Status::kInvalidLength, -1);
        } else if (letters_ > 0 && options_.mode == Base64DecodeMode::kStrict && UnusedBitsSet()) {
            Stop(Base64Status::kNonZeroPadBits, -1);
        } else if (letters_ > 0) {
            EmitGroup();
        }
    }
    Drain(out, capacity, written);
    return Result(0, written);
}

// Gives the bytes that the unfinished group already determines when decoding fails. Two entries
// suffice because a fourth letter empties the group at once, leaving at most three.
std::size_t Decoder::LeadingBytes(unsigned char (&bytes)[2]) const noexcept {
    if (status_ == Base64Status::kOk || letters_ < 2) {
        return 0;
    }
    const std::uint32_t bits = (std::uint32_t{letterValues_[0]} << 18) |
                               (std::uint32_t{letterValues_[1]} << 12) |
                               (std::uint32_t{letterValues_[2]} << 6);
    const std::size_t count = letters_ - 1;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (16 - 8 * i));
    }
    return count;
}

// Returns snprintf's count, the full length without the terminating null, which can exceed what
// fitted in `buffer`.
std::size_t Decoder::DescribeError(char* buffer, std::size_t capacity) const noexcept {
    if (status_ == Base64Status::kOk) {
        return static_cast<std::size_t>(
            std::snprintf(buffer, capacity, "%s", Base64StatusText(status_)));
    }
    char what[32] = "; the text ends there";
    // Only printable ASCII is shown as itself: "!" gives ", '!' (0x21)", while byte 0x80 gives ",
    // 0x80".
    if (errorByte_ >= 0x20 && errorByte_ < 0x7F) {
        std::snprintf(what, sizeof what, ", '%c' (0x%02X)", errorByte_, errorByte_);
    } else if (errorByte_ >= 0) {
        std::snprintf(what, sizeof what, ", 0x%02X", errorByte_);
    }
    return static_cast<std::size_t>(
        std::snprintf(buffer, capacity, "Base64 decoding stopped at offset %" PRIu64 ": %s%s",
                      offset_, Base64StatusText(status_), what));
}

}  // namespace text_transform_demo::cli
