// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_BASE64_FORGIVING_H
#define TEXT_TRANSFORM_DEMO_BASE64_FORGIVING_H

// What the vector paths of the checked decoder share: where decoding stands,
// and decoding of text with line breaks in it, in the modes that skip them:
// forgiving (whitespace), line breaks (LF) and ignoring garbage (every byte
// outside the alphabet and "=").
//
// Text from outside is mostly wrapped: lines of the same length, each ended
// by the same one or two characters that the mode skips (PEM: 64 and LF;
// MIME: 76 and CR LF; coreutils' base64: 76 and LF). A break in every block
// would send every block to the scalar code, so the vector paths learn the
// line length and the line break from the text and then decode windows of 64
// letters that step over the break where it falls: the window is made of the
// characters before the break and of a second load from just after it.
// Nothing is taken on trust: each window must hold only alphabet characters,
// and the characters skipped must be the line break learnt, or the window
// goes to the scalar code, which decodes a few groups and hands back. So a
// break of any other shape, padding between groups, and what a mode does not
// skip are decoded correctly, only more slowly.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base64_paths.h"

namespace text_transform_demo {

// Where checked decoding stands: the next character and byte, and how many
// characters and bytes of room are left.
struct CheckedCursor {
    const unsigned char* in;
    unsigned char* out;
    std::size_t chars;
    std::size_t room;

    void Advance(std::size_t groups) {
        in += 4 * groups;
        out += 3 * groups;
        chars -= 4 * groups;
        room -= 3 * groups;
    }
    void Skip(std::size_t characters) {
        in += characters;
        chars -= characters;
    }
};

// The lines of a wrapped text: how many letters each holds, and the one to
// eight characters, all of them skipped, that end it, as a word of their
// bytes in memory order and a mask of as many bytes.
struct LineBreaks {
    std::size_t lineLength;
    std::size_t breakLength;
    std::uint64_t breakBytes;
    std::uint64_t breakMask;
};

// A window holds 64 letters, and steps over at most one line break; longer
// breaks are not learnt.
constexpr std::size_t kWindowLetters = 64;
constexpr std::size_t kMaxBreakLength = 8;
// A window reads 64 letters, the break, and the 8 bytes where it checks the
// break: at most this many characters.
constexpr std::size_t kWindowReach = kWindowLetters + 2 * kMaxBreakLength;

// Whether decoding with `options` skips `c` wherever it stands.
inline bool IsSkipped(unsigned char c, Base64Options options) {
    switch (options.mode) {
        case Base64DecodeMode::kForgiving:
            return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
        case Base64DecodeMode::kLineBreaks:
            return c == '\n';
        case Base64DecodeMode::kIgnoreGarbage: {
            const bool url = options.variant == Base64Variant::kUrl;
            return c != '=' && Base64ValueIn(c, url ? '-' : '+', url ? '_' : '/') < 0;
        }
        case Base64DecodeMode::kStrict:
            break;
    }
    return false;
}

// The characters from `from` on that decoding with `options` skips, at most
// kMaxBreakLength + 1.
inline std::size_t SkippedRun(const unsigned char* from, const unsigned char* end,
                              Base64Options options) {
    std::size_t run = 0;
    while (from + run < end && run <= kMaxBreakLength && IsSkipped(from[run], options)) ++run;
    return run;
}

inline LineBreaks LineBreaksOf(std::size_t lineLength, const unsigned char* lineBreak,
                               std::size_t breakLength) {
    LineBreaks lines{lineLength, breakLength, 0, 0};
    std::memcpy(&lines.breakBytes, lineBreak, breakLength);
    std::memset(&lines.breakMask, 0xFF, breakLength);
    return lines;
}

// The scalar code's decoder of a text that ends as `end` says.
inline Base64DecodeResult DecodeByScalarCode(unsigned char* dest, std::size_t capacity,
                                             const unsigned char* in, std::size_t chars,
                                             Base64Options options, Base64TextEnd end) {
    const char* const src = reinterpret_cast<const char*>(in);
    return end == Base64TextEnd::kContinues
               ? Base64DecodeContinuedScalar(dest, capacity, src, chars, options)
               : Base64DecodeToScalar(dest, capacity, src, chars, options);
}

// Decodes the text from `at`, where a group starts, to its end by the scalar
// code, as if that had decoded the text before `at` itself.
inline Base64DecodeResult DecodeRestByScalarCode(const CheckedCursor& at, const unsigned char* text,
                                                 const unsigned char* dest, Base64Options options,
                                                 Base64TextEnd end = Base64TextEnd::kEnds) {
    Base64DecodeResult rest = DecodeByScalarCode(at.out, at.room, at.in, at.chars, options, end);
    rest.position += static_cast<std::size_t>(at.in - text);
    rest.written += static_cast<std::size_t>(at.out - dest);
    return rest;
}

// Whether the `chars` characters at `in` start with the line break of `lines`,
// or (`atEnd`) end with it.
inline bool HasBreakAt(const unsigned char* in, std::size_t chars, const LineBreaks& lines,
                       bool atEnd) {
    if (chars < lines.breakLength) return false;
    unsigned char breakChars[sizeof lines.breakBytes];
    std::memcpy(breakChars, &lines.breakBytes, sizeof breakChars);
    const unsigned char* const from = atEnd ? in + chars - lines.breakLength : in;
    // A loop rather than memcmp: the break is a character or two, for which
    // a call costs more than the compares.
    for (std::size_t n = 0; n < lines.breakLength; ++n) {
        if (from[n] != breakChars[n]) return false;
    }
    return true;
}

// DecodeRestByScalarCode for the rest of a wrapped text, its last line, with the
// line break learnt (none where its length is 0) left out of the scalar
// code's part before the line and after it, so that neither sends the line's
// groups the careful way: the bytes and errors are the same without them,
// and the text's end, where success and a text that ends inside a group are
// reported, stays the text's end.
inline Base64DecodeResult DecodeLastLine(CheckedCursor at, const unsigned char* text,
                                         const unsigned char* dest, Base64Options options,
                                         const LineBreaks& lines, Base64TextEnd end) {
    if (HasBreakAt(at.in, at.chars, lines, false)) at.Skip(lines.breakLength);
    const std::size_t after = HasBreakAt(at.in, at.chars, lines, true) ? lines.breakLength : 0;
    at.chars -= after;
    Base64DecodeResult rest = DecodeRestByScalarCode(at, text, dest, options, end);
    if (rest.position == static_cast<std::size_t>(at.in - text) + at.chars) rest.position += after;
    return rest;
}

// Decodes a text, in one of the modes that skip line breaks (forgiving, line
// breaks, ignoring garbage), of which the vector path has decoded up to `at`
// with nothing skipped before it, `at` starting a round that holds a
// character outside the alphabet. `Kernel` is the vector path's:
//   Kernel::Rounds(out, in, rounds): decodes up to `rounds` rounds of 64
//     alphabet characters and returns how many, as the clean path does;
//   Kernel::FirstOutside(in): where the first of the 64 characters from `in`
//     on that lies outside the alphabet is, from 0, or 64 if none does;
//   Kernel::Windows(at, column, lines, end): decodes windows of the wrapped
//     text from `at`, where the current line has `column` letters before it,
//     while they hold what `lines` says and fit; moves `at` and `column` on;
//   Kernel::Blocks(at): decodes blocks of alphabet characters while they fit.
template <typename Kernel>
Base64DecodeResult DecodeForgivingRest(CheckedCursor at, const unsigned char* text,
                                       const unsigned char* dest, Base64Options options,
                                       Base64TextEnd textEnd = Base64TextEnd::kEnds) {
    const unsigned char* const end = at.in + at.chars;
    // Where the current line starts; the vector path has seen no break yet.
    const unsigned char* lineStart = text;
    // The lines last learnt, none yet.
    LineBreaks learntLines{};
    while (at.chars >= Kernel::kRoundChars && at.room >= Kernel::kRoundBytes) {
        const std::size_t outside = Kernel::FirstOutside(at.in);
        if (outside < Kernel::kRoundChars) {
            const unsigned char* const mark = at.in + outside;
            const std::size_t run = SkippedRun(mark, end, options);
            const std::size_t lineLength = static_cast<std::size_t>(mark - lineStart);
            bool learnt = false;
            if (run >= 1 && run <= kMaxBreakLength && lineLength >= kWindowLetters &&
                at.in >= lineStart) {
                std::size_t column = static_cast<std::size_t>(at.in - lineStart);
                const unsigned char* const before = at.in;
                const LineBreaks lines = LineBreaksOf(lineLength, mark, run);
                Kernel::Windows(at, column, lines, end);
                lineStart = at.in - column;
                learnt = at.in != before;
                if (learnt) learntLines = lines;
            }
            if (!learnt) {
                // The scalar code decodes up to a round's bytes and stops
                // before the group that does not fit, which is where the
                // vector path goes on; anything else ends the text.
                const Base64DecodeResult part = DecodeByScalarCode(
                    at.out, Kernel::kRoundBytes, at.in, at.chars, options, textEnd);
                if (part.status != Base64Status::kOutputTooSmall ||
                    at.room == Kernel::kRoundBytes) {
                    return {part.status, part.position + static_cast<std::size_t>(at.in - text),
                            part.written + static_cast<std::size_t>(at.out - dest)};
                }
                at.out += part.written;
                at.room -= part.written;
                at.Skip(part.position);
                if (run > 0) lineStart = mark + run;
            }
        }
        const std::size_t roundsByChars = at.chars / Kernel::kRoundChars;
        const std::size_t roundsByRoom = at.room / Kernel::kRoundBytes;
        const std::size_t rounds = roundsByChars < roundsByRoom ? roundsByChars : roundsByRoom;
        const std::size_t done = Kernel::Rounds(at.out, at.in, rounds);
        at.Advance(done * Kernel::kRoundChars / 4);
        if (done == rounds) break;
    }
    Kernel::Blocks(at);
    return DecodeLastLine(at, text, dest, options, learntLines, textEnd);
}

}  // namespace text_transform_demo

#endif  // TEXT_TRANSFORM_DEMO_BASE64_FORGIVING_H
