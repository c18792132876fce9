// SPDX-License-Identifier: MIT
// ttd-basenc: coreutils' basenc --base64 and --base64url, on the codec's
// streams.
#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "messages.h"
#include "text_transform_demo/version.h"
#include "tool.h"

namespace cli = text_transform_demo::cli;

namespace {

// basenc's encodings, in the order of its option table.
enum Encoding : int {
    kBase64 = cli::kFirstToolOption,
    kBase64Url,
    kBase32,
    kBase32Hex,
    kBase16,
    kBase2Msbf,
    kBase2Lsbf,
    kZ85,
};

// All of basenc's options, those of encodings this tool lacks among them,
// so that abbreviations and ambiguities are basenc's.
const option kOptions[] = {
    {"base64", no_argument, nullptr, kBase64},
    {"base64url", no_argument, nullptr, kBase64Url},
    {"base32", no_argument, nullptr, kBase32},
    {"base32hex", no_argument, nullptr, kBase32Hex},
    {"base16", no_argument, nullptr, kBase16},
    {"base2msbf", no_argument, nullptr, kBase2Msbf},
    {"base2lsbf", no_argument, nullptr, kBase2Lsbf},
    cli::kDecodeOption,
    cli::kWrapOption,
    cli::kIgnoreGarbageOption,
    {"z85", no_argument, nullptr, kZ85},
    cli::kHelpOption,
    cli::kVersionOption,
    cli::kStrictOption,
    cli::kForgivingOption,
    cli::kNoPaddingOption,
    cli::kCrlfOption,
    cli::kExplainOption,
    cli::kEndOfOptions,
};

bool IsEncoding(int value) { return value >= kBase64 && value <= kZ85; }

// The option's name as the table has it.
const char* NameOf(int value) {
    const option* const entry =
        std::find_if(std::begin(kOptions), std::end(kOptions), [value](const option& candidate) {
            return candidate.name != nullptr && candidate.val == value;
        });
    return entry != std::end(kOptions) ? entry->name : "";
}

std::string Help() {
    return std::string("Usage: ") + cli::ProgramName() +
           " [OPTION]... [FILE]\n"
           "Write FILE, or standard input, to standard output in the encoding chosen, or,\n"
           "with -d, decode it. Without FILE, or where FILE is -, read standard input.\n"
           "\n"
           "      --base64          Base64, RFC 4648 section 4\n"
           "      --base64url       Base64 in the URL- and file-name-safe alphabet, RFC 4648\n"
           "                          section 5\n"
           "The last encoding given decides. basenc's others (--base32, --base32hex,\n"
           "--base16, --base2msbf, --base2lsbf, --z85) are recognised, and refused with\n"
           "status 1.\n"
           "\n" +
           cli::kSharedOptionsHelp +
           "\n"
           "Without the options beyond coreutils, the output, the exit status and the\n"
           "messages are those of GNU coreutils 9.1's basenc, in the C locale, with one\n"
           "difference: where --base64url -d meets \"+\" or \"/\", basenc drops the output of\n"
           "the whole block read around it; this tool writes, as for any other invalid\n"
           "byte, the groups before it and the faulty group's leading letters. Messages\n"
           "are English whatever the locale. See ttd-basenc(1).\n";
}

const char kVersion[] = "ttd-basenc (TextTransformDemo) " TEXT_TRANSFORM_DEMO_VERSION_STRING
                        "\n"
                        "A drop-in for basenc --base64 and --base64url of GNU coreutils 9.1,\n"
                        "with options of its own.\n"
                        "MIT License.\n";

}  // namespace

int main(int argc, char** argv) {
    cli::SetProgramName(argc > 0 ? argv[0] : "ttd-basenc");
    cli::Request request;
    int encoding = 0;
    int value = 0;
    while ((value = getopt_long(argc, argv, cli::kShortOptions, kOptions, nullptr)) != -1) {
        if (cli::TakeSharedOption(value, optarg, request)) {
            continue;
        }
        if (IsEncoding(value)) {
            encoding = value;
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
    if (encoding == 0) {
        cli::Report("missing encoding type");
        cli::ExitPointingToHelp();
    }
    cli::TakeOperands(argc, argv, request);
    if (encoding != kBase64 && encoding != kBase64Url) {
        cli::Report(std::string("--") + NameOf(encoding) +
                    " is an encoding of basenc that this tool lacks; it has --base64 and "
                    "--base64url");
        return EXIT_FAILURE;
    }
    if (encoding == kBase64Url) {
        request.options.variant = text_transform_demo::Base64Variant::kUrl;
    }
    return cli::Run(request);
}
