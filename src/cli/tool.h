// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_TOOL_H
#define TEXT_TRANSFORM_DEMO_CLI_TOOL_H

#include <getopt.h>

#include "text_transform_demo/base64.h"

// What ttd-base64 and ttd-basenc share: the options beyond the encodings,
// their help, and the run itself.
namespace text_transform_demo::cli {

// What a command line asks for.
struct Request {
    bool decode = false;
    // Decoding: coreutils' rules unless an option beyond them says
    // otherwise. Encoding: 76 columns, LF, padding.
    Base64Options options{Base64Variant::kStandard, true, Base64DecodeMode::kLineBreaks,
                          Base64LineEnd::kLf, 76};
    bool explain = false;
    // The input: a file name, or "-" for standard input.
    const char* file = "-";
};

// getopt_long's values for the long options that have no short one; each
// tool numbers its own from kFirstToolOption on.
enum OptionValue : int {
    kOptionHelp = 256,
    kOptionVersion,
    kOptionStrict,
    kOptionForgiving,
    kOptionNoPadding,
    kOptionCrlf,
    kOptionExplain,
    kFirstToolOption,
};

// The short options, as coreutils has them.
inline constexpr char kShortOptions[] = "diw:";

// The entries of getopt_long's table. Each tool lists coreutils' options
// in coreutils' order, so that an ambiguous abbreviation names the same
// possibilities, and the options beyond coreutils after them. No existing
// abbreviation becomes ambiguous with those: none of them starts with a
// letter that starts one of coreutils' options.
inline constexpr option kDecodeOption{"decode", no_argument, nullptr, 'd'};
inline constexpr option kWrapOption{"wrap", required_argument, nullptr, 'w'};
inline constexpr option kIgnoreGarbageOption{"ignore-garbage", no_argument, nullptr, 'i'};
inline constexpr option kHelpOption{"help", no_argument, nullptr, kOptionHelp};
inline constexpr option kVersionOption{"version", no_argument, nullptr, kOptionVersion};
inline constexpr option kStrictOption{"strict", no_argument, nullptr, kOptionStrict};
inline constexpr option kForgivingOption{"forgiving", no_argument, nullptr, kOptionForgiving};
inline constexpr option kNoPaddingOption{"no-padding", no_argument, nullptr, kOptionNoPadding};
inline constexpr option kCrlfOption{"crlf", no_argument, nullptr, kOptionCrlf};
inline constexpr option kExplainOption{"explain", no_argument, nullptr, kOptionExplain};
inline constexpr option kEndOfOptions{nullptr, 0, nullptr, 0};

// Applies the value getopt_long returned for one of the shared options to
// `request` and returns true; returns false for any other value. An invalid
// wrap ends the program as coreutils does.
bool TakeSharedOption(int value, const char* argument, Request& request);

// The help of the shared options, as lines of --help.
extern const char kSharedOptionsHelp[];

// Takes the operands after getopt_long's last option: none or one FILE.
// More end the program with coreutils' "extra operand".
void TakeOperands(int argc, char** argv, Request& request);

// Opens the input, encodes or decodes it to standard output and returns the
// exit status, having reported every failure as coreutils does.
int Run(const Request& request);

}  // namespace text_transform_demo::cli

#endif
