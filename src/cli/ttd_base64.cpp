// SPDX-License-Identifier: MIT
// ttd-base64: coreutils' base64, on the codec's streams.
#include <getopt.h>

#include <string>

#include "messages.h"
#include "text_transform_demo/version.h"
#include "tool.h"

namespace cli = text_transform_demo::cli;

namespace {

const option kOptions[] = {cli::kDecodeOption,    cli::kWrapOption,      cli::kIgnoreGarbageOption,
                           cli::kHelpOption,      cli::kVersionOption,   cli::kStrictOption,
                           cli::kForgivingOption, cli::kNoPaddingOption, cli::kCrlfOption,
                           cli::kExplainOption,   cli::kEndOfOptions};

std::string Help() {
    return std::string("Usage: ") + cli::ProgramName() +
           " [OPTION]... [FILE]\n"
           "Write the Base64 text (RFC 4648, section 4) of FILE, or of standard input, to\n"
           "standard output; or, with -d, the bytes of such a text. Without FILE, or where\n"
           "FILE is -, read standard input.\n"
           "\n" +
           cli::kSharedOptionsHelp +
           "\n"
           "Without the options beyond coreutils, the output, the exit status and the\n"
           "messages are those of GNU coreutils 9.1's base64, in the C locale; decoding\n"
           "reads LF anywhere. Where the text is invalid, the bytes of the groups before\n"
           "the fault and of the faulty group's leading letters are written, then\n"
           "\"invalid input\", with status 1. Messages are English whatever the locale.\n"
           "See ttd-base64(1).\n";
}

const char kVersion[] = "ttd-base64 (TextTransformDemo) " TEXT_TRANSFORM_DEMO_VERSION_STRING
                        "\n"
                        "A drop-in for base64 of GNU coreutils 9.1, with options of its own.\n"
                        "MIT License.\n";

}  // namespace

int main(int argc, char** argv) {
    cli::SetProgramName(argc > 0 ? argv[0] : "ttd-base64");
    cli::Request request;
    int value = 0;
    while ((value = getopt_long(argc, argv, cli::kShortOptions, kOptions, nullptr)) != -1) {
        if (cli::TakeSharedOption(value, optarg, request)) {
            continue;
        }
        if (value == cli::kOptionHelp) {
            return cli::PrintAndClose(Help().c_str());
        }
        if (value == cli::kOptionVersion) {
            return cli::PrintAndClose(kVersion);
        }
        cli::ExitPointingToHelp();
    }
    cli::TakeOperands(argc, argv, request);
    return cli::Run(request);
}
