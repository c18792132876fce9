// SPDX-License-Identifier: MIT
// Every path of the codec with options that this build has and this CPU
// runs, against the scalar reference: the same status, position, count and
// bytes, and nothing written or read outside the same extents, on valid text
// in every form, on text with line breaks of every shape, on encodings one
// after another, and on garbage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base64_options.h"
#include "base64_paths.h"
#include "checked_paths.h"
#include "guarded_memory.h"
#include "stack_fill.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;
using ttd::Base64DecodeMode;
using ttd::Base64Options;
using ttd::Base64Variant;

constexpr unsigned char kJunk = 0x5A;
constexpr std::size_t kGuardLength = 32;

const std::vector<CheckedPath> kPaths = CheckedPathsThatRun();
const std::vector<CheckedPath> kContinuedPaths = ContinuedPathsThatRun();

// Every combination of the options that decoding tells apart, the modes of
// coreutils' base64 -d in one alphabet each: they share the alphabet's code
// with the other modes.
const Base64Options kOptionSets[] = {
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kStandard, false, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kForgiving),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kUrl, false, Base64DecodeMode::kStrict),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kForgiving),
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kIgnoreGarbage),
};

// Encoding reads the alphabet and the padding alone: the strict sets hold
// every combination of them.
bool Encodes(const Base64Options& options) { return options.mode == Base64DecodeMode::kStrict; }

// The modes that skip line breaks: forgiving in both alphabets, the others
// in one each.
const Base64Options kWrappedOptionSets[] = {
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kForgiving),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kForgiving),
    OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks),
    OptionsOf(Base64Variant::kUrl, true, Base64DecodeMode::kIgnoreGarbage),
};

// Text in lines: every line length below, with LF and with CR LF, in the
// standard alphabet with padding and in the URL one without. Lines of 1 to
// 5 characters end several times a group, and cut groups; 31 to 33 lie
// around the AVX2 block of 32 characters and 63 to 65 around the NEON block
// of 64; 64 (PEM) and 76 (MIME, coreutils' base64) have rounds of their own
// on the AVX2 path, and 77 is 76's odd neighbour; the longest never end
// within the texts tested.
const std::size_t kLineLengths[] = {1,  2,  3,  4,  5,  31,  32,   33,
                                    63, 64, 65, 76, 77, 100, 4096, static_cast<std::size_t>(-1)};

std::vector<Base64Options> OptionsInLines() {
    std::vector<Base64Options> forms;
    for (std::size_t lineLength : kLineLengths) {
        for (ttd::Base64LineEnd lineEnd : {ttd::Base64LineEnd::kLf, ttd::Base64LineEnd::kCrlf}) {
            for (Base64Options options :
                 {OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict),
                  OptionsOf(Base64Variant::kUrl, false, Base64DecodeMode::kStrict)}) {
                options.lineLength = lineLength;
                options.lineEnd = lineEnd;
                forms.push_back(options);
            }
        }
    }
    return forms;
}

const std::vector<Base64Options> kOptionsInLines = OptionsInLines();

// Source lengths beyond those of every length up to a few hundred bytes:
// several rounds of the AVX2 path's lines of 76 (456 bytes a round) and 64,
// and a source of 4 KiB and either side of it.
const std::size_t kLongSourceLengths[] = {1000, 1001, 1002, 2000, 4095, 4096, 4097, 10000};

// What a decoder did: its result and the whole junk-filled destination block.
struct Outcome {
    ttd::Base64DecodeResult result;
    std::vector<unsigned char> block;

    bool operator==(const Outcome& other) const {
        return result.status == other.result.status && result.position == other.result.position &&
               result.written == other.result.written && block == other.block;
    }
};

// What `path` makes of `text` into `capacity` bytes, called right after
// `before()`.
template <typename Before>
Outcome DecodedAfter(Before before, const CheckedPath& path, const std::string& text,
                     std::size_t capacity, const Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(text);
    std::vector<unsigned char> block(kGuardLength + capacity + kGuardLength, kJunk);
    before();
    const ttd::Base64DecodeResult result =
        path.decode(block.data() + kGuardLength, capacity, src.get(), text.size(), options);
    // cppcheck-suppress returnDanglingLifetime ; the result holds no pointer
    return {result, block};
}

Outcome Decoded(const CheckedPath& path, const std::string& text, std::size_t capacity,
                const Base64Options& options) {
    return DecodedAfter([] {}, path, text, capacity, options);
}

std::string Summary(const Outcome& outcome) {
    return "status " + std::to_string(static_cast<int>(outcome.result.status)) + " at " +
           std::to_string(outcome.result.position) + ", " + std::to_string(outcome.result.written) +
           " written";
}

// Every one of `paths` decodes `text` into `capacity` bytes as the first,
// the scalar one, does.
void ExpectDecodersAgree(const std::string& text, std::size_t capacity,
                         const Base64Options& options,
                         const std::vector<CheckedPath>& paths = kPaths) {
    const Outcome expected = Decoded(paths.front(), text, capacity, options);
    for (auto path = paths.begin() + 1; path != paths.end(); ++path) {
        const Outcome outcome = Decoded(*path, text, capacity, options);
        EXPECT_TRUE(outcome == expected)
            << path->name << ", " << Describe(options) << ", " << text.size()
            << " characters, capacity " << capacity << ": " << Summary(outcome)
            << "; the scalar path: " << Summary(expected);
    }
}

// With room enough, one byte short of the bytes decoded, and no room.
void ExpectDecodersAgreeAtEveryRoom(const std::string& text, const Base64Options& options,
                                    const std::vector<CheckedPath>& paths = kPaths) {
    const std::size_t room = ttd::Base64DecodedLengthMax(text.size());
    const std::size_t needed = Decoded(paths.front(), text, room, options).result.written;
    for (std::size_t capacity : {room, needed, needed > 0 ? needed - 1 : 0, needed / 2}) {
        ExpectDecodersAgree(text, capacity, options, paths);
    }
}

// As ExpectDecodersAgreeAtEveryRoom, and with room for each eighth of the
// bytes decoded, so that the room ends in lines of every place and count.
void ExpectDecodersAgreeAtRoomsAcrossTheText(const std::string& text,
                                             const Base64Options& options) {
    ExpectDecodersAgreeAtEveryRoom(text, options);
    const std::size_t room = ttd::Base64DecodedLengthMax(text.size());
    const std::size_t needed = Decoded(kPaths.front(), text, room, options).result.written;
    for (std::size_t eighths = 1; eighths < 8; ++eighths) {
        ExpectDecodersAgree(text, needed * eighths / 8, options);
    }
}

std::string Encoded(const CheckedPath& path, const std::string& bytes,
                    const Base64Options& options) {
    const std::unique_ptr<char[]> src = ExactCopy(bytes);
    std::vector<char> block(ttd::Base64EncodedLength(bytes.size(), options) + kGuardLength,
                            static_cast<char>(kJunk));
    const std::size_t length = path.encode(
        block.data(), reinterpret_cast<const unsigned char*>(src.get()), bytes.size(), options);
    return std::to_string(length) + ":" + std::string(block.begin(), block.end());
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    return bytes;
}

std::string TextOf(const std::string& bytes, const Base64Options& options) {
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    ttd::Base64EncodeToScalar(&text[0], reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size(), options);
    return text;
}

// `text` in lines of `line` letters but the first, of `firstLine`, each
// ended by `lineBreak`.
std::string Wrapped(const std::string& text, std::size_t firstLine, std::size_t line,
                    const std::string& lineBreak) {
    std::string wrapped = text.substr(0, firstLine) + lineBreak;
    for (std::size_t at = firstLine; at < text.size(); at += line) {
        wrapped += text.substr(at, line) + lineBreak;
    }
    return wrapped;
}

std::string Wrapped(const std::string& text, std::size_t line, const std::string& lineBreak) {
    return Wrapped(text, line, line, lineBreak);
}

class Base64CheckedPathsTest : public ::testing::Test {
protected:
    std::mt19937 random_{4648};
};

TEST_F(Base64CheckedPathsTest, TheyAreThePathsThisCpuRuns) {
    std::cout << "the codec with options is checked on:";
    for (const CheckedPath& path : kPaths) std::cout << ' ' << path.name;
    std::cout << '\n';
    EXPECT_GE(kPaths.size(), 2u);
}

TEST_F(Base64CheckedPathsTest, EncodersAgreeOnEveryLengthInEveryForm) {
    for (std::size_t length = 0; length <= 600; ++length) {
        const std::string bytes = RandomBytes(random_, length);
        for (const Base64Options& options : kOptionSets) {
            if (!Encodes(options)) continue;
            const std::string expected = Encoded(kPaths.front(), bytes, options);
            for (auto path = kPaths.begin() + 1; path != kPaths.end(); ++path) {
                EXPECT_EQ(Encoded(*path, bytes, options), expected)
                    << path->name << ", " << Describe(options) << ", " << length << " bytes";
            }
        }
    }
}

// The same in lines, where the vector paths write the line ends between
// their blocks' characters.
TEST_F(Base64CheckedPathsTest, EncodersAgreeOnEveryLengthInLines) {
    std::vector<std::size_t> lengths(601);
    std::iota(lengths.begin(), lengths.end(), std::size_t{0});
    lengths.insert(lengths.end(), std::begin(kLongSourceLengths), std::end(kLongSourceLengths));
    for (std::size_t length : lengths) {
        const std::string bytes = RandomBytes(random_, length);
        for (const Base64Options& options : kOptionsInLines) {
            const std::string expected = Encoded(kPaths.front(), bytes, options);
            for (auto path = kPaths.begin() + 1; path != kPaths.end(); ++path) {
                EXPECT_EQ(Encoded(*path, bytes, options), expected)
                    << path->name << ", " << Describe(options) << ", " << length << " bytes";
            }
        }
        if (HasFailure()) return;
    }
}

// A source whose text would be SIZE_MAX characters or more is neither read
// nor written, on every path (3k - 2 bytes, k = (SIZE_MAX + 1) / 4, would
// take 4k characters with padding).
TEST_F(Base64CheckedPathsTest, NoPathEncodesATextPastSizeMax) {
    const std::size_t tooLong = 3 * (static_cast<std::size_t>(-1) / 4 + 1) - 2;
    const unsigned char source[1] = {0};
    for (const CheckedPath& path : kPaths) {
        char dest[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(path.encode(dest, source, tooLong, Base64Options{}), static_cast<std::size_t>(-1))
            << path.name;
        EXPECT_EQ(std::string(dest, 4), "xxxx") << path.name;
    }
}

// Valid text of every length in every form, also cut short by one to three
// characters, in every room.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnValidTextOfEveryLength) {
    for (std::size_t length = 0; length <= 400; ++length) {
        const std::string bytes = RandomBytes(random_, length);
        for (const Base64Options& options : kOptionSets) {
            const std::string text = TextOf(bytes, options);
            for (std::size_t cut = 0; cut <= std::min<std::size_t>(3, text.size()); ++cut) {
                ExpectDecodersAgreeAtEveryRoom(text.substr(0, text.size() - cut), options);
            }
        }
        if (HasFailure()) return;
    }
}

// Each byte that is not an alphabet character of the variant ("=" and
// whitespace among them), at each place of short texts of one block and of
// two overlapping ones (36, 43 or 44, and 54 or 56 characters), and of texts
// around one and two rounds of 64 characters; and each character filling a
// group and a whole round.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnEveryOtherByteAnywhere) {
    for (const Base64Options& options : kOptionSets) {
        const std::string alphabet =
            options.variant == Base64Variant::kUrl ? ttd::kBase64UrlAlphabet : Base64Alphabet;
        for (std::size_t length : {27u, 32u, 40u, 47u, 48u, 72u, 96u, 99u}) {
            const std::string text = TextOf(RandomBytes(random_, length), options);
            for (int byte = 0; byte < 256; ++byte) {
                if (alphabet.find(static_cast<char>(byte)) != std::string::npos) continue;
                for (std::size_t place = 0; place < text.size(); ++place) {
                    std::string changed = text;
                    changed[place] = static_cast<char>(byte);
                    ExpectDecodersAgree(changed, ttd::Base64DecodedLengthMax(changed.size()),
                                        options);
                }
                const std::string filled(68, static_cast<char>(byte));
                ExpectDecodersAgree(filled + text, ttd::Base64DecodedLengthMax(200), options);
                ExpectDecodersAgree(text.substr(0, 8) + filled.substr(0, 4) + text,
                                    ttd::Base64DecodedLengthMax(200), options);
            }
            if (HasFailure()) return;
        }
    }
}

// The shapes of wrapped text that the vector paths learn, as the letters of
// its first line and of each line after it: lines of 4 to 100 letters, whole
// groups and not, shorter than a window, one window long and longer; and
// lines of a window and more after a first line shorter than a window or
// longer, by each remainder modulo 4, which leaves the windows off a group's
// start.
struct LineShape {
    std::size_t firstLine;
    std::size_t line;
};

const LineShape kLineShapes[] = {
    {4, 4},   {8, 8},   {16, 16}, {33, 33}, {63, 63},   {64, 64}, {68, 68}, {72, 72},
    {76, 76}, {80, 80}, {84, 84}, {96, 96}, {100, 100}, {33, 64}, {34, 64}, {35, 64},
    {36, 64}, {97, 64}, {98, 64}, {99, 64}, {100, 64},  {33, 76}, {35, 76},
};

// LF, CR LF, a space, and runs of spaces, one that fills a word's second
// half in part and one that fills the word.
const std::string kLearntBreaks[] = {"\n", "\r\n", " ", "     ", "        "};

// Each mode that skips line breaks with the breaks it learns: whitespace
// (forgiving), LF alone (line breaks), and anything outside the alphabet
// and "=" (ignoring garbage).
struct ModeAndBreaks {
    Base64Options options;
    std::vector<std::string> breaks;
};

const ModeAndBreaks kModesAndBreaks[] = {
    {kWrappedOptionSets[0], {std::begin(kLearntBreaks), std::end(kLearntBreaks)}},
    {kWrappedOptionSets[2], {"\n"}},
    {kWrappedOptionSets[3], {"\n", "\r\n", "!", "\x80\n", "@@@@@@@@"}},
};

// Wrapped text, in each mode that skips line breaks: lines around the 64
// letters of a window and longer, up to and past the 96 that a line of three
// 32-letter blocks holds, some long enough for several rounds of four lines,
// each break of one to nine whitespace characters or of garbage, a last line
// of every length; then each break, letter and stray character moved, added
// or taken away; then lines after a first line of another length.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnWrappedTextOfEveryShape) {
    const std::string breaks[] = {"\n", "\r\n",     " ",         "\t\n", "\n\n",
                                  "\f", "        ", "         ", "!\n"};
    for (std::size_t line : {16u, 63u, 64u, 65u, 68u, 72u, 76u, 80u, 84u, 96u, 100u}) {
        for (const std::string& lineBreak : breaks) {
            for (std::size_t length : {300u, 301u, 302u, 336u, 357u, 700u}) {
                const std::string bytes = RandomBytes(random_, length);
                for (const Base64Options& options : kWrappedOptionSets) {
                    const std::string text = Wrapped(TextOf(bytes, options), line, lineBreak);
                    ExpectDecodersAgreeAtRoomsAcrossTheText(text, options);
                    ExpectDecodersAgreeAtRoomsAcrossTheText(
                        text.substr(0, text.size() - lineBreak.size()), options);
                }
            }
        }
        if (HasFailure()) return;
    }
    std::uniform_int_distribution<int> pick(0, 3);
    const std::string strays = "\n=@A\r";
    for (std::size_t line : {64u, 68u, 72u, 76u, 84u}) {
        for (const ModeAndBreaks& mode : kModesAndBreaks) {
            const std::string text = Wrapped(TextOf(RandomBytes(random_, 480), mode.options), line,
                                             mode.breaks[1 % mode.breaks.size()]);
            for (std::size_t place = 0; place < text.size(); ++place) {
                std::string changed = text;
                switch (pick(random_)) {
                    case 0:
                        changed.erase(place, 1);
                        break;
                    case 1:
                        changed.insert(place, 1, strays[place % strays.size()]);
                        break;
                    default:
                        changed[place] = strays[place % strays.size()];
                        break;
                }
                ExpectDecodersAgreeAtEveryRoom(changed, mode.options);
            }
        }
    }
    // Lines after a first line of another length, in every room.
    for (const LineShape& shape : kLineShapes) {
        if (shape.firstLine == shape.line) continue;
        const std::string bytes = RandomBytes(random_, 500);
        for (const std::string& lineBreak : breaks) {
            for (const Base64Options& options : kWrappedOptionSets) {
                const std::string text =
                    Wrapped(TextOf(bytes, options), shape.firstLine, shape.line, lineBreak);
                ExpectDecodersAgreeAtRoomsAcrossTheText(text, options);
                ExpectDecodersAgreeAtRoomsAcrossTheText(
                    text.substr(0, text.size() - lineBreak.size()), options);
            }
        }
    }
}

const std::string kWhitespace = "\t\n\f\r ";

// What may stand in a break in place of its byte `byte`: a character outside
// the alphabet, the byte with its top bit set (the same to a look-up of 7
// bits), each other whitespace character, and a letter.
std::string StandIns(char byte) {
    std::string standIns = {'@', static_cast<char>(byte | 0x80)};
    for (char space : kWhitespace) {
        if (space != byte) standIns += space;
    }
    return standIns + '0';
}

// Texts of many equal lines, after a first line of the same length or not,
// where the breaks are not all alike: from the k-th on, one break or three
// in a row (which a test of four lines at once sees together) with its first
// or last byte replaced, or the line before the k-th break a letter longer
// or shorter. The k-th is each of the first breaks, which the vector paths
// learn the lines from, and of the next few, and one late in the text.
TEST_F(Base64CheckedPathsTest, DecodersAgreeWhereBreaksAreUnlikeTheOthers) {
    const std::string text =
        TextOf(RandomBytes(random_, 600),
               OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict));
    const std::size_t room = ttd::Base64DecodedLengthMax(text.size());
    for (const ModeAndBreaks& mode : kModesAndBreaks) {
        const Base64Options& options = mode.options;
        for (const LineShape& shape : kLineShapes) {
            const std::size_t lines =
                1 + (text.size() - shape.firstLine + shape.line - 1) / shape.line;
            for (const std::string& lineBreak : mode.breaks) {
                const std::string wrapped = Wrapped(text, shape.firstLine, shape.line, lineBreak);
                const std::size_t stride = shape.line + lineBreak.size();
                // The break's first byte and its last.
                const std::size_t last = lineBreak.size() - 1;
                const std::vector<std::size_t> ends =
                    last == 0 ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, last};
                for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                      std::size_t{4}, std::size_t{5}, lines - 3}) {
                    SCOPED_TRACE(Describe(options) + ", lines of " + std::to_string(shape.line) +
                                 " after one of " + std::to_string(shape.firstLine) + ", break " +
                                 std::to_string(k) + " of " + std::to_string(lineBreak.size()) +
                                 " characters");
                    // Where the k-th break starts.
                    const std::size_t at = shape.firstLine + (k - 1) * stride;
                    for (std::size_t run : {1u, 3u}) {
                        for (std::size_t byte : ends) {
                            for (char standIn : StandIns(lineBreak[byte])) {
                                std::string changed = wrapped;
                                for (std::size_t n = 0; n < run; ++n) {
                                    changed[at + n * stride + byte] = standIn;
                                }
                                ExpectDecodersAgree(changed, room, options);
                            }
                        }
                    }
                    std::string longer = wrapped;
                    ExpectDecodersAgree(longer.insert(at, 1, 'A'), room, options);
                    std::string shorter = wrapped;
                    ExpectDecodersAgree(shorter.erase(at - 1, 1), room, options);
                }
                if (HasFailure()) return;
            }
        }
    }
}

// Encodings one after another, some with padding, as line breaks and
// ignoring garbage read them: the vector paths go on after each padded
// group, also where it stands in a window or right before a line break.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnEncodingsOneAfterAnother) {
    std::uniform_int_distribution<std::size_t> length(0, 120);
    for (int round = 0; round < 40; ++round) {
        for (const Base64Options& options : kWrappedOptionSets) {
            if (options.mode == Base64DecodeMode::kForgiving) continue;
            std::string text;
            while (text.size() < 700)
                text += TextOf(RandomBytes(random_, length(random_)), options);
            ExpectDecodersAgreeAtEveryRoom(text, options);
            ExpectDecodersAgreeAtRoomsAcrossTheText(Wrapped(text, 76, "\n"), options);
            ExpectDecodersAgreeAtEveryRoom(Wrapped(text, 64, "\r\n"), options);
        }
        if (HasFailure()) return;
    }
}

// Arbitrary bytes, and alphabet characters mixed with "=" and whitespace.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnGarbage) {
    std::uniform_int_distribution<std::size_t> length(0, 400);
    std::uniform_int_distribution<int> pick(0, 70);
    const std::string others = "= \n\r\t\f@";
    for (int round = 0; round < 500; ++round) {
        for (const Base64Options& options : kOptionSets) {
            const std::string garbage = RandomBytes(random_, length(random_));
            ExpectDecodersAgree(garbage, ttd::Base64DecodedLengthMax(garbage.size()), options);
            std::string mix(length(random_), 'A');
            for (char& c : mix) {
                const int value = pick(random_);
                c = value < 64 ? Base64Alphabet[value]
                               : others[static_cast<std::size_t>(value - 64)];
            }
            ExpectDecodersAgreeAtEveryRoom(mix, options);
        }
        if (HasFailure()) return;
    }
}

// A decoder reads nothing from its stack that it has not written there: the
// same outcome after the stack below the call is filled with one pattern and
// with another, and on a thread of its own, whose stack is new. Clean text in
// rounds and blocks, and wrapped text of the shapes that windows decode.
TEST_F(Base64CheckedPathsTest, DecodersGiveTheSameOutcomeWhateverTheStackHeld) {
    const Base64Options strict =
        OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kStrict);
    const Base64Options forgiving =
        OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kForgiving);
    const Base64Options lineBreaks =
        OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks);
    const Base64Options ignoreGarbage =
        OptionsOf(Base64Variant::kStandard, true, Base64DecodeMode::kIgnoreGarbage);
    const std::string text = TextOf(RandomBytes(random_, 600), strict);
    struct Input {
        std::string text;
        Base64Options options;
    };
    const Input inputs[] = {
        {text, strict},
        {text, forgiving},
        {Wrapped(text, 64, "\n"), forgiving},
        {Wrapped(text, 76, "\r\n"), forgiving},
        {Wrapped(text, 100, "\n"), forgiving},
        {Wrapped(text, 33, 64, "\r\n"), forgiving},
        {Wrapped(text, 76, "\n"), lineBreaks},
        {Wrapped(text, 64, "\r\n"), ignoreGarbage},
    };
    for (const Input& input : inputs) {
        const std::size_t room = ttd::Base64DecodedLengthMax(input.text.size());
        const Outcome expected = Decoded(kPaths.front(), input.text, room, input.options);
        for (const CheckedPath& path : kPaths) {
            SCOPED_TRACE(std::string(path.name) + ", " + Describe(input.options) + ", " +
                         std::to_string(input.text.size()) + " characters");
            EXPECT_TRUE(DecodedAfter([] { FillStackBelowCaller(0x00); }, path, input.text, room,
                                     input.options) == expected);
            EXPECT_TRUE(DecodedAfter([] { FillStackBelowCaller(0xFF); }, path, input.text, room,
                                     input.options) == expected);
            Outcome onAThread{};
            std::thread([&] { onAThread = Decoded(path, input.text, room, input.options); }).join();
            EXPECT_TRUE(onAThread == expected);
        }
    }
}

// From 0x80 up, a byte whose low 7 bits are an alphabet character's is that
// character to a look-up of 7 bits: such bytes, 0x80 and 0xFF, at each place
// of the first, a middle and the last whole block of a text long enough for
// rounds of blocks, in strict mode in both alphabets.
TEST_F(Base64CheckedPathsTest, DecodersAgreeOnHighBytesInEachPlaceOfTheBlocksOfALongText) {
    constexpr std::size_t kBlock = 64;
    for (const Base64Variant variant : {Base64Variant::kStandard, Base64Variant::kUrl}) {
        const Base64Options strict = OptionsOf(variant, true, Base64DecodeMode::kStrict);
        const std::string alphabet =
            variant == Base64Variant::kUrl ? ttd::kBase64UrlAlphabet : Base64Alphabet;
        std::string highBytes = {'\x80', '\xFF'};
        for (char c : {alphabet[0], alphabet[51], alphabet[62], alphabet[63]}) {
            highBytes += static_cast<char>(c | 0x80);
        }
        // Seven blocks and a group.
        const std::string text = TextOf(RandomBytes(random_, 7 * kBlock / 4 * 3 + 3), strict);
        const std::size_t room = ttd::Base64DecodedLengthMax(text.size());
        for (std::size_t block : {0u, 3u, 6u}) {
            for (std::size_t place = block * kBlock; place < (block + 1) * kBlock; ++place) {
                for (char byte : highBytes) {
                    std::string changed = text;
                    changed[place] = byte;
                    ExpectDecodersAgree(changed, room, strict);
                }
            }
        }
        if (HasFailure()) return;
    }
}

// Guard pages just before the source, just after it, and just after the
// destination's room turn any over-long load or store into a fault, also
// where no sanitizer watches.
void ExpectEncodersStayWithin(const std::string& bytes, GuardedBlock::Edge edge,
                              const std::vector<Base64Options>& forms) {
    GuardedBlock src(bytes.size(), edge);
    std::copy(bytes.begin(), bytes.end(), src.bytes());
    for (const Base64Options& options : forms) {
        const std::size_t length = ttd::Base64EncodedLength(bytes.size(), options);
        for (const CheckedPath& path : kPaths) {
            GuardedBlock text(length, GuardedBlock::Edge::kEndAtGuard);
            EXPECT_EQ(path.encode(reinterpret_cast<char*>(text.bytes()), src.bytes(), bytes.size(),
                                  options),
                      length);
        }
    }
}

void ExpectDecodersStayWithin(const std::string& text, const Base64Options& options,
                              GuardedBlock::Edge edge) {
    GuardedBlock src(text.size(), edge);
    std::copy(text.begin(), text.end(), src.bytes());
    const std::size_t room = ttd::Base64DecodedLengthMax(text.size());
    for (const CheckedPath& path : kPaths) {
        for (std::size_t capacity : {room, room / 2, room + 64}) {
            GuardedBlock dest(capacity, GuardedBlock::Edge::kEndAtGuard);
            const ttd::Base64DecodeResult result =
                path.decode(dest.bytes(), capacity, reinterpret_cast<const char*>(src.bytes()),
                            text.size(), options);
            EXPECT_LE(result.written, capacity) << path.name;
        }
    }
}

// A text that later input continues ends anywhere: inside a group, after a
// short or padded one, inside a line or its break, after a stray character.
TEST_F(Base64CheckedPathsTest, ContinuedDecodersAgreeOnTextCutAnywhere) {
    for (const Base64Options& options : kOptionSets) {
        for (const std::string& lineBreak : {std::string("\n"), std::string("\r\n")}) {
            const std::string bytes = RandomBytes(random_, 301);
            const std::string text = Wrapped(TextOf(bytes, options), 76, lineBreak) +
                                     TextOf(bytes.substr(0, 4), options) + "QQ=";
            for (std::size_t length = 0; length <= text.size(); ++length) {
                ExpectDecodersAgreeAtEveryRoom(text.substr(0, length), options, kContinuedPaths);
                std::string changed = text.substr(0, length);
                if (length > 0) changed[length / 2] = "=@\nA"[length % 4];
                ExpectDecodersAgreeAtEveryRoom(changed, options, kContinuedPaths);
            }
            if (HasFailure()) return;
        }
    }
}

TEST_F(Base64CheckedPathsTest, NoPathTouchesAByteBeyondItsExtents) {
    const std::string longBytes = RandomBytes(random_, 750);
    // Each mode with the breaks of the longest reach: forgiving with LF,
    // CR LF and a word of spaces, the others with one each.
    const std::pair<Base64Options, const char*> breaksOfModes[] = {
        {kWrappedOptionSets[0], "\n"},       {kWrappedOptionSets[0], "\r\n"},
        {kWrappedOptionSets[0], "        "}, {kWrappedOptionSets[2], "\n"},
        {kWrappedOptionSets[3], "\r\n"},
    };
    for (GuardedBlock::Edge edge :
         {GuardedBlock::Edge::kStartAtGuard, GuardedBlock::Edge::kEndAtGuard}) {
        for (std::size_t length = 0; length <= 200; ++length) {
            const std::string bytes = RandomBytes(random_, length);
            ExpectEncodersStayWithin(bytes, edge, {std::begin(kOptionSets), std::end(kOptionSets)});
            ExpectEncodersStayWithin(bytes, edge, kOptionsInLines);
            for (const Base64Options& options : kOptionSets) {
                ExpectDecodersStayWithin(TextOf(bytes, options), options, edge);
            }
        }
        for (std::size_t length : kLongSourceLengths) {
            ExpectEncodersStayWithin(RandomBytes(random_, length), edge, kOptionsInLines);
        }
        // Besides last lines of several lengths, 5 and 9 whole lines of 64
        // (240 and 432 bytes) and of 76 (285 and 513), after the first line
        // rounds of four lines that end with the text or its last break; and
        // 5 lines of 76 and one of 68 (336 bytes), a block and a rest; in
        // each mode that skips line breaks, with the breaks of MIME (CR LF),
        // PEM and coreutils' base64 (LF).
        for (std::size_t length : {240u, 285u, 300u, 310u, 336u, 400u, 432u, 513u}) {
            for (const ModeAndBreaks& mode : kModesAndBreaks) {
                const std::string text = TextOf(RandomBytes(random_, length), mode.options);
                for (const std::string& wrapped :
                     {Wrapped(text, 76, "\r\n"), Wrapped(text, 64, "\n"),
                      Wrapped(text, 76, "\n")}) {
                    const std::size_t breakLength = wrapped[wrapped.size() - 2] == '\r' ? 2 : 1;
                    ExpectDecodersStayWithin(wrapped, mode.options, edge);
                    ExpectDecodersStayWithin(wrapped.substr(0, wrapped.size() - breakLength),
                                             mode.options, edge);
                }
            }
        }
        // Each shape of lines, in each mode with its breaks: 5 lines and a
        // last one of up to 8 letters, and 9 lines and a last one a letter
        // short of the others; each with its final break and without.
        for (const LineShape& shape : kLineShapes) {
            for (const auto& mode : breaksOfModes) {
                const Base64Options& options = mode.first;
                const std::string lineBreak = mode.second;
                const std::string longText = TextOf(longBytes, options);
                for (std::size_t letters :
                     {shape.firstLine + 4 * shape.line + std::min<std::size_t>(8, shape.line / 2),
                      shape.firstLine + 9 * shape.line - 1}) {
                    const std::string wrapped = Wrapped(longText.substr(0, letters),
                                                        shape.firstLine, shape.line, lineBreak);
                    ExpectDecodersStayWithin(wrapped, options, edge);
                    ExpectDecodersStayWithin(wrapped.substr(0, wrapped.size() - lineBreak.size()),
                                             options, edge);
                }
            }
        }
    }
}

}  // namespace
