// SPDX-License-Identifier: MIT
// The streams, a layer over the one-shot calls: whole groups (and lines) go
// from the caller's input straight to Base64EncodeTo and the checked
// decoder and into the caller's destination; only a group that straddles two
// pieces, or that does not fit, passes through the few bytes of the state.
//
// The decoder hands each piece to the checked decoder as a text that later
// input continues: that decodes the piece's whole groups and reports where
// the characters that only later input settles start (a group the piece
// cuts short, and, where a group ended by padding may end the text only, in
// strict and forgiving mode, such a group); those go through the state. An
// error's position is the first character at which the text can no longer
// become valid, so an error in a piece is the whole text's error. A group
// ended by padding that may end the text only stays in the state until the
// text ends or what follows it stops decoding.

#include "base64_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base64_describe.h"
#include "base64_paths.h"
#include "text_transform_demo/base64.h"

namespace text_transform_demo {

namespace {

using base64_detail::DecoderState;
using base64_detail::EncoderState;

constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupChars = 4;

std::size_t Smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

// ---------------------------------------------------------------- encoder

std::size_t LineEndLength(const Base64Options& options) {
    return options.lineEnd == Base64LineEnd::kCrlf ? 2 : 1;
}

// Writes the line end of `options` at `dest`; returns its length.
std::size_t WriteLineEnd(char* dest, const Base64Options& options) {
    if (options.lineEnd == Base64LineEnd::kLf) {
        dest[0] = '\n';
        return 1;
    }
    dest[0] = '\r';
    dest[1] = '\n';
    return 2;
}

// Encodes the `length` bytes at `bytes`, 1 to 3, as one group at `out`, the
// characters Base64EncodeTo writes for them with `options` and no lines,
// without its hand-over to a path: a piece's edges hold one such group each.
// Returns the characters written.
std::size_t EncodeOneGroup(char* out, const unsigned char* bytes, std::size_t length,
                           const Base64Options& options) {
    const char* const end =
        options.variant == Base64Variant::kUrl
            ? Base64EncodeLastGroup<kBase64UrlAlphabet>(out, bytes, length, options.padding)
            : Base64EncodeLastGroup<Base64Alphabet>(out, bytes, length, options.padding);
    return static_cast<std::size_t>(end - out);
}

void PendLineEnd(EncoderState& s) {
    s.pendingEnd = static_cast<unsigned char>(
        s.pendingEnd + WriteLineEnd(s.pending + s.pendingEnd, s.textOptions));
    s.column = 0;
}

// Encodes the group of `length` bytes, 1 to 3, into `pending`, with the line
// ends that fall inside and right after it: for a group that does not fit in
// the destination, or that a line end cuts or follows.
void PendGroup(EncoderState& s, const unsigned char* bytes, std::size_t length) {
    char text[kGroupChars];
    const std::size_t chars = EncodeOneGroup(text, bytes, length, s.textOptions);
    for (std::size_t n = 0; n < chars; ++n) {
        s.pending[s.pendingEnd++] = text[n];
        if (s.lineLength != 0 && ++s.column == s.lineLength) PendLineEnd(s);
    }
}

// Encodes the whole group at `bytes` straight into `dest` where it fits there
// and inside the current line; returns the characters written, 0 where it
// does not.
std::size_t EncodeGroupInPlace(EncoderState& s, char* dest, std::size_t room,
                               const unsigned char* bytes) {
    const bool insideLine = s.lineLength == 0 || s.column + kGroupChars < s.lineLength;
    if (room < kGroupChars || !insideLine) return 0;
    if (s.lineLength != 0) s.column += kGroupChars;
    return EncodeOneGroup(dest, bytes, kGroupBytes, s.textOptions);
}

bool Pending(const EncoderState& s) { return s.pendingStart != s.pendingEnd; }

// Moves as much of `pending` to `dest` as fits; returns how much.
std::size_t DrainPending(EncoderState& s, char* dest, std::size_t capacity) {
    if (!Pending(s)) return 0;
    const std::size_t moved = Smaller(std::size_t{s.pendingEnd} - s.pendingStart, capacity);
    if (moved > 0) std::memcpy(dest, s.pending + s.pendingStart, moved);
    s.pendingStart = static_cast<unsigned char>(s.pendingStart + moved);
    if (!Pending(s)) s.pendingStart = s.pendingEnd = 0;
    return moved;
}

// At a line's start, encodes the whole lines of `bytes` that fit in `room`
// straight into `dest` with one call, in runs of lines that end at a group's
// end; returns the bytes taken.
std::size_t EncodeWholeLines(const EncoderState& s, char* dest, std::size_t room,
                             const unsigned char* bytes, std::size_t length, std::size_t& written) {
    const std::size_t lineLength = s.lineLength;
    if (lineLength == 0 || s.column != 0) return 0;
    // The fewest lines that end at a group's end: 4 / gcd(lineLength, 4),
    // as a power of two.
    const unsigned runLinesLog = lineLength % 4 == 0 ? 0 : lineLength % 2 == 0 ? 1 : 2;
    // A run must fit in `room`; checked by division first, so that a line
    // length near SIZE_MAX cannot wrap the products below.
    const std::size_t lineEnd = LineEndLength(s.textOptions);
    const std::size_t roomPerLine = room >> runLinesLog;
    if (roomPerLine < lineLength || roomPerLine - lineLength < lineEnd) return 0;
    const std::size_t runBytes = (lineLength << runLinesLog) / kGroupChars * kGroupBytes;
    // Before the divisions: a piece's last, partial line takes none.
    if (length < runBytes) return 0;
    const std::size_t runChars = (lineLength + lineEnd) << runLinesLog;
    const std::size_t runs = Smaller(length / runBytes, room / runChars);
    if (runs == 0) return 0;
    written += Base64EncodeTo(dest, bytes, runs * runBytes, s.lineOptions);
    return runs * runBytes;
}

// Encodes the whole groups of `bytes` that fit both in `room` and in the
// current line straight into `dest`, and the line's end where they fill it;
// returns the bytes taken, 0 where not one group fits.
std::size_t EncodeWithinLine(EncoderState& s, char* dest, std::size_t room,
                             const unsigned char* bytes, std::size_t length, std::size_t& written) {
    const std::size_t lineLength = s.lineLength;
    std::size_t groups = Smaller(length / kGroupBytes, room / kGroupChars);
    if (lineLength != 0) groups = Smaller(groups, (lineLength - s.column) / kGroupChars);
    if (groups == 0) return 0;
    const std::size_t chars = Base64EncodeTo(dest, bytes, groups * kGroupBytes, s.textOptions);
    written += chars;
    if (lineLength != 0) {
        s.column += chars;
        if (s.column == lineLength) {
            if (room - chars >= LineEndLength(s.textOptions)) {
                written += WriteLineEnd(dest + chars, s.textOptions);
                s.column = 0;
            } else {
                PendLineEnd(s);
            }
        }
    }
    return groups * kGroupBytes;
}

// ---------------------------------------------------------------- decoder

constexpr unsigned char kPadValue = 64;
constexpr unsigned char kOtherValue = 255;

struct ValueTable {
    unsigned char of[256];
};

constexpr ValueTable ValuesOf(char valueOf62, char valueOf63) {
    ValueTable table{};
    for (int c = 0; c < 256; ++c) {
        const int value = Base64ValueIn(c, valueOf62, valueOf63);
        table.of[c] = value >= 0 ? static_cast<unsigned char>(value)
                      : c == '=' ? kPadValue
                                 : kOtherValue;
    }
    return table;
}

constexpr ValueTable kStandardValues = ValuesOf('+', '/');
constexpr ValueTable kUrlValues = ValuesOf('-', '_');

const ValueTable& ValuesFor(const Base64Options& options) {
    return options.variant == Base64Variant::kUrl ? kUrlValues : kStandardValues;
}

bool IsWhitespace(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Whether the mode of `options` passes over `c` wherever it stands.
bool Skipped(const Base64Options& options, unsigned char c) {
    switch (options.mode) {
        case Base64DecodeMode::kStrict:
            return false;
        case Base64DecodeMode::kForgiving:
            return IsWhitespace(c);
        case Base64DecodeMode::kLineBreaks:
            return c == '\n';
        case Base64DecodeMode::kIgnoreGarbage:
            return ValuesFor(options).of[c] == kOtherValue;
    }
    return false;
}

// How many of the `length` bytes at `text` `isCounted` holds (it returns 1
// or 0), in blocks of byte-wide sums that the compilers turn into vector
// code: 64 ones fit in a byte.
template <typename Predicate>
std::size_t CountOf(const unsigned char* text, std::size_t length, Predicate isCounted) {
    constexpr std::size_t kBlock = 64;
    std::size_t count = 0;
    std::size_t at = 0;
    for (; length - at >= kBlock; at += kBlock) {
        std::uint8_t block = 0;
        for (std::size_t n = 0; n < kBlock; ++n) {
            block = static_cast<std::uint8_t>(block + isCounted(text[at + n]));
        }
        count += block;
    }
    for (; at < length; ++at) count += isCounted(text[at]);
    return count;
}

// 1 where `c` is one of the `count` bytes from `first` on, 0 elsewhere; and
// 1 where it is `other`: numbers, so that tests join without branches.
std::uint8_t InRange(std::uint8_t c, std::uint8_t first, std::uint8_t count) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c - first) < count);
}
std::uint8_t Is(std::uint8_t c, std::uint8_t other) {
    return static_cast<std::uint8_t>(c == other);
}

// How many of the `length` bytes at `text` the mode does not skip.
std::size_t UnskippedIn(const Base64Options& options, const unsigned char* text,
                        std::size_t length) {
    switch (options.mode) {
        case Base64DecodeMode::kStrict:
            break;
        case Base64DecodeMode::kForgiving:
            // Tab, LF, FF, CR and space: 9 to 13 but 11, and 32.
            return length - CountOf(text, length, [](std::uint8_t c) {
                       return static_cast<std::uint8_t>((InRange(c, '\t', 5) & (c != 11)) |
                                                        Is(c, ' '));
                   });
        case Base64DecodeMode::kLineBreaks:
            return length - CountOf(text, length, [](std::uint8_t c) { return Is(c, '\n'); });
        case Base64DecodeMode::kIgnoreGarbage: {
            const bool url = options.variant == Base64Variant::kUrl;
            const std::uint8_t valueOf62 = url ? '-' : '+';
            const std::uint8_t valueOf63 = url ? '_' : '/';
            return CountOf(text, length, [valueOf62, valueOf63](std::uint8_t c) {
                return static_cast<std::uint8_t>(InRange(c, 'A', 26) | InRange(c, 'a', 26) |
                                                 InRange(c, '0', 10) | Is(c, valueOf62) |
                                                 Is(c, valueOf63) | Is(c, '='));
            });
        }
    }
    return length;
}

// One call's input and destination, and how far it got in each.
struct Piece {
    const unsigned char* text;
    std::size_t length;
    std::size_t at;
    unsigned char* dest;
    std::size_t capacity;
    std::size_t written;
    // The offset of `text` in the whole text.
    std::uint64_t start;

    std::size_t Room() const { return capacity - written; }
};

void DrainOut(DecoderState& s, Piece& p) {
    const std::size_t moved = Smaller(std::size_t{s.outEnd} - s.outStart, p.Room());
    if (moved > 0) std::memcpy(p.dest + p.written, s.out + s.outStart, moved);
    p.written += moved;
    s.outStart = static_cast<unsigned char>(s.outStart + moved);
    if (s.outStart == s.outEnd) s.outStart = s.outEnd = 0;
}

bool OutPending(const DecoderState& s) { return s.outStart != s.outEnd; }

// The bytes that the leading letters at `letters` give, as far as they go.
void KeepLeadingBytes(DecoderState& s, const unsigned char* letters, std::size_t count) {
    const ValueTable& values = ValuesFor(s.options);
    std::size_t n = 0;
    while (n < count && n < 3 && values.of[letters[n]] < kPadValue) ++n;
    const unsigned v0 = n > 0 ? values.of[letters[0]] : 0;
    const unsigned v1 = n > 1 ? values.of[letters[1]] : 0;
    const unsigned v2 = n > 2 ? values.of[letters[2]] : 0;
    s.leading[0] = static_cast<unsigned char>(v0 << 2 | v1 >> 4);
    s.leading[1] = static_cast<unsigned char>((v1 & 0xF) << 4 | v2 >> 2);
    s.leadingCount = static_cast<unsigned char>(n > 1 ? n - 1 : 0);
}

// Keeps the characters of the whole text just before and at `position`, as
// far as the last characters of earlier pieces and this piece hold them.
void KeepErrorText(DecoderState& s, const Piece& p, std::uint64_t position) {
    const std::uint64_t earliest = p.start - s.recentSize;
    std::uint64_t from = position >= 4 ? position - 4 : 0;
    if (from < earliest) from = earliest;
    s.errorTextLength = 0;
    s.errorTextBefore = static_cast<unsigned char>(position - from);
    for (std::uint64_t offset = from; offset <= position; ++offset) {
        unsigned char c = 0;
        if (offset < p.start) {
            c = s.recent[s.recentSize - (p.start - offset)];
        } else if (offset - p.start < p.length) {
            c = p.text[offset - p.start];
        } else {
            break;
        }
        s.errorText[s.errorTextLength++] = c;
    }
}

void Stop(DecoderState& s, const Piece& p, Base64Status status, std::uint64_t position,
          const unsigned char* leading, std::size_t leadingLength) {
    s.status = status;
    s.errorPosition = position;
    KeepLeadingBytes(s, leading, leadingLength);
    KeepErrorText(s, p, position);
}

// Decodes what `carry` holds as a text of its own, and settles it where that
// is final: the group is whole, or it stops decoding, or (at the text's end)
// always. Returns false where decoding stopped.
bool Settle(DecoderState& s, const Piece& p, bool atEnd) {
    const std::size_t size = s.carrySize;
    const bool letter = ValuesFor(s.options).of[s.carry[size - 1]] < kPadValue;
    if (!atEnd && !s.afterPadding && letter && size < kGroupChars) return true;
    const Base64DecodeResult result = Base64DecodeTo(s.out, sizeof s.out, s.carry, size, s.options);
    const bool ok = result.status == Base64Status::kOk;
    if (ok && (atEnd || size == kGroupChars)) {
        // A whole group, or the text's last one.
        s.outEnd = static_cast<unsigned char>(result.written);
        const bool padded = s.carry[size - 1] == '=';
        s.afterPadding = !atEnd && padded && !Base64GroupsFollowPadding(s.options.mode);
        if (!s.afterPadding) s.carrySize = 0;
        return true;
    }
    // A group that ends inside: later characters settle it.
    if (!atEnd && (ok || result.position == size)) return true;
    const std::size_t at = Smaller(result.position, size);
    const std::size_t groupStart = s.afterPadding ? kGroupChars : 0;
    const std::uint64_t position = at < size ? s.carryPositions[at] : p.start + p.at;
    Stop(s, p, result.status, position, s.carry + groupStart,
         at > groupStart ? at - groupStart : 0);
    return false;
}

// Takes characters into `carry` until its group is settled or the piece
// ends. Returns false where decoding stopped.
bool FeedGroup(DecoderState& s, Piece& p) {
    while (p.at < p.length) {
        const unsigned char c = p.text[p.at];
        const std::uint64_t position = p.start + p.at;
        ++p.at;
        if (Skipped(s.options, c)) continue;
        s.carry[s.carrySize] = c;
        s.carryPositions[s.carrySize] = position;
        ++s.carrySize;
        if (!Settle(s, p, false)) return false;
        if (OutPending(s) || s.carrySize == 0) return true;
    }
    return true;
}

void StopInWholeGroups(DecoderState& s, const Piece& p, Base64Status status, std::size_t at) {
    const unsigned char* text = p.text + p.at;
    std::size_t leading = UnskippedIn(s.options, text, at) % kGroupChars;
    unsigned char letters[kGroupChars] = {};
    std::size_t n = at;
    for (std::size_t k = leading; k > 0 && n > 0;) {
        --n;
        if (!Skipped(s.options, text[n])) letters[--k] = text[n];
    }
    Stop(s, p, status, p.start + p.at + at, letters, leading);
}

// Decodes the whole groups from `p.at` on straight into the destination, up
// to the characters that only later input settles, which stay for
// FeedGroup. Returns false where decoding stopped.
bool DecodeWholeGroups(DecoderState& s, Piece& p) {
    const Base64DecodeResult result = Base64DecodeContinued(
        p.dest + p.written, p.Room(), p.text + p.at, p.length - p.at, s.options);
    p.written += result.written;
    if (result.status != Base64Status::kOk && result.status != Base64Status::kOutputTooSmall) {
        StopInWholeGroups(s, p, result.status, result.position);
        return false;
    }
    // No whole group before them: they go through `carry`.
    if (result.position == 0) return FeedGroup(s, p);
    p.at += result.position;
    return true;
}

// Keeps the last characters taken, for an error's description.
void KeepRecent(DecoderState& s, const unsigned char* text, std::size_t length) {
    if (length == 0) return;
    unsigned char joined[2 * sizeof s.recent];
    std::size_t size = s.recentSize;
    std::memcpy(joined, s.recent, size);
    const std::size_t fromText = Smaller(length, sizeof s.recent);
    std::memcpy(joined + size, text + length - fromText, fromText);
    size += fromText;
    const std::size_t kept = Smaller(size, sizeof s.recent);
    std::memcpy(s.recent, joined + size - kept, kept);
    s.recentSize = static_cast<unsigned char>(kept);
}

Base64StreamResult Stopped(const DecoderState& s) { return {s.status, 0, 0, s.errorPosition}; }

// The result of a call that went as far as `p`; the characters taken stay
// taken.
Base64StreamResult Finished(DecoderState& s, const Piece& p, Base64Status status) {
    if (s.status != Base64Status::kOk) {
        // The characters before the error, as far as this piece holds them.
        const std::uint64_t upTo = s.errorPosition > p.start ? s.errorPosition - p.start : 0;
        return {s.status, static_cast<std::size_t>(upTo < p.length ? upTo : p.length), p.written,
                s.errorPosition};
    }
    KeepRecent(s, p.text, p.at);
    s.taken += p.at;
    return {status, p.at, p.written, s.taken};
}

}  // namespace

// ---------------------------------------------------------------- encoder

void EncoderInit(EncoderState& s, Base64Options options) noexcept {
    s = EncoderState{};
    s.lineLength = options.lineLength;
    s.lineOptions = options;
    s.textOptions = options;
    s.textOptions.lineLength = 0;
}

Base64StreamResult EncoderUpdate(EncoderState& s, char* dest, std::size_t capacity,
                                 const void* bytes, std::size_t length) noexcept {
    if (s.finished) return {Base64Status::kOk, 0, 0, s.taken};
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::size_t consumed = 0;
    std::size_t written = 0;
    for (;;) {
        written += DrainPending(s, dest + written, capacity - written);
        if (Pending(s)) break;
        const std::size_t left = length - consumed;
        if (s.heldCount > 0 || left < kGroupBytes) {
            const std::size_t taken = Smaller(left, kGroupBytes - s.heldCount);
            // Copies of fixed size, which compile to plain moves: the bytes
            // past those held or taken are never encoded.
            unsigned char group[kGroupBytes] = {};
            std::memcpy(group, s.held, sizeof s.held);
            for (std::size_t n = 0; n < taken; ++n) group[s.heldCount + n] = in[consumed + n];
            consumed += taken;
            if (s.heldCount + taken < kGroupBytes) {
                std::memcpy(s.held, group, sizeof s.held);
                s.heldCount = static_cast<unsigned char>(s.heldCount + taken);
                break;
            }
            s.heldCount = 0;
            const std::size_t chars =
                EncodeGroupInPlace(s, dest + written, capacity - written, group);
            if (chars == 0) PendGroup(s, group, kGroupBytes);
            written += chars;
            continue;
        }
        std::size_t taken =
            EncodeWholeLines(s, dest + written, capacity - written, in + consumed, left, written);
        if (taken == 0) {
            taken = EncodeWithinLine(s, dest + written, capacity - written, in + consumed, left,
                                     written);
        }
        if (taken == 0) {
            PendGroup(s, in + consumed, kGroupBytes);
            consumed += kGroupBytes;
        }
        consumed += taken;
    }
    s.taken += consumed;
    return {Pending(s) ? Base64Status::kOutputTooSmall : Base64Status::kOk, consumed, written,
            s.taken};
}

Base64StreamResult EncoderFinish(EncoderState& s, char* dest, std::size_t capacity) noexcept {
    std::size_t written = DrainPending(s, dest, capacity);
    if (!s.finished && !Pending(s)) {
        s.finished = true;
        if (s.heldCount > 0) PendGroup(s, s.held, s.heldCount);
        s.heldCount = 0;
        if (s.lineLength != 0 && s.column > 0) PendLineEnd(s);
        written += DrainPending(s, dest + written, capacity - written);
    }
    return {Pending(s) ? Base64Status::kOutputTooSmall : Base64Status::kOk, 0, written, s.taken};
}

// ---------------------------------------------------------------- decoder

void DecoderInit(DecoderState& s, Base64Options options) noexcept {
    s = DecoderState{};
    s.options = options;
    s.status = Base64Status::kOk;
}

Base64StreamResult DecoderUpdate(DecoderState& s, void* dest, std::size_t capacity,
                                 const void* text, std::size_t length) noexcept {
    if (s.status != Base64Status::kOk) return Stopped(s);
    if (s.finished) return {Base64Status::kOk, 0, 0, s.taken};
    Piece p{static_cast<const unsigned char*>(text),
            length,
            0,
            static_cast<unsigned char*>(dest),
            capacity,
            0,
            s.taken};
    for (;;) {
        DrainOut(s, p);
        if (OutPending(s)) return Finished(s, p, Base64Status::kOutputTooSmall);
        if (p.at == p.length) return Finished(s, p, Base64Status::kOk);
        // With less room than a group, one group at a time through `out`.
        const bool seam = s.carrySize > 0 || p.Room() < kGroupBytes;
        if (!(seam ? FeedGroup(s, p) : DecodeWholeGroups(s, p))) {
            return Finished(s, p, s.status);
        }
    }
}

Base64StreamResult DecoderFinish(DecoderState& s, void* dest, std::size_t capacity) noexcept {
    if (s.status != Base64Status::kOk) return Stopped(s);
    Piece p{nullptr, 0, 0, static_cast<unsigned char*>(dest), capacity, 0, s.taken};
    DrainOut(s, p);
    if (!s.finished && !OutPending(s)) {
        s.finished = true;
        if (s.carrySize > 0 && !s.afterPadding && !Settle(s, p, true))
            return Finished(s, p, s.status);
        DrainOut(s, p);
    }
    return Finished(s, p, OutPending(s) ? Base64Status::kOutputTooSmall : Base64Status::kOk);
}

std::size_t DecoderLeadingBytes(const DecoderState& s, unsigned char* bytes) noexcept {
    if (s.status == Base64Status::kOk) return 0;
    std::memcpy(bytes, s.leading, s.leadingCount);
    return s.leadingCount;
}

std::size_t DecoderDescribe(const DecoderState& s, char* buffer, std::size_t capacity,
                            Base64Naming naming) noexcept {
    const Base64ErrorSite site{s.status, s.errorPosition, s.errorText, s.errorTextLength,
                               s.errorPosition - s.errorTextBefore};
    return Base64Describe(buffer, capacity, site, s.options, naming);
}

// ---------------------------------------------------------------- classes

Base64Encoder::Base64Encoder(Base64Options options) noexcept : state_{} {
    EncoderInit(state_, options);
}

Base64StreamResult Base64Encoder::Update(char* dest, std::size_t capacity, const void* bytes,
                                         std::size_t length) noexcept {
    return EncoderUpdate(state_, dest, capacity, bytes, length);
}

Base64StreamResult Base64Encoder::Finish(char* dest, std::size_t capacity) noexcept {
    return EncoderFinish(state_, dest, capacity);
}

Base64Decoder::Base64Decoder(Base64Options options) noexcept : state_{} {
    DecoderInit(state_, options);
}

Base64StreamResult Base64Decoder::Update(void* dest, std::size_t capacity, const void* text,
                                         std::size_t length) noexcept {
    return DecoderUpdate(state_, dest, capacity, text, length);
}

Base64StreamResult Base64Decoder::Finish(void* dest, std::size_t capacity) noexcept {
    return DecoderFinish(state_, dest, capacity);
}

std::size_t Base64Decoder::LeadingBytes(unsigned char (&bytes)[2]) const noexcept {
    return DecoderLeadingBytes(state_, bytes);
}

std::size_t Base64Decoder::DescribeError(char* buffer, std::size_t capacity) const noexcept {
    return DecoderDescribe(state_, buffer, capacity, Base64Naming::kCpp);
}

}  // namespace text_transform_demo
