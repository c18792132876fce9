// SPDX-License-Identifier: MIT
#include "tool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messages.h"
#include "quote.h"
#include "transcode.h"

namespace text_transform_demo::cli {
namespace {

// The line length that -w COLS asks for, read as coreutils 9.1 reads it: a
// decimal number, after optional whitespace and sign; one too large for the
// platform's ptrdiff_t, however large, means no wrapping. Anything else ends
// the program.
std::size_t ParseWrap(const char* text) {
    errno = 0;
    char* end = nullptr;
    const std::intmax_t value = std::strtoimax(text, &end, 10);
    const bool tooLarge = errno == ERANGE;
    if (end == text || *end != '\0' || value < 0) {
        Report("invalid wrap size: " + QuoteArgument(text));
        std::exit(EXIT_FAILURE);
    }
    if (tooLarge || value > PTRDIFF_MAX) {
        return 0;
    }
    return static_cast<std::size_t>(value);
}

}  // namespace

const char kSharedOptionsHelp[] =
    "  -d, --decode          decode the Base64 text of FILE\n"
    "  -i, --ignore-garbage  when decoding, drop every byte outside the alphabet first\n"
    "  -w, --wrap=COLS       when encoding, end a line after every COLS characters\n"
    "                          and after the last; 76 by default, 0 for one line\n"
    "                          without a line end\n"
    "\n"
    "Beyond coreutils:\n"
    "      --strict          decode only RFC 4648's canonical text: no line break,\n"
    "                          the padding, and zero bits after the last byte\n"
    "      --forgiving       decode as browsers' atob() does: whitespace skipped,\n"
    "                          padding optional\n"
    "      --no-padding      encode without '='; with --strict, decode only text\n"
    "                          without it\n"
    "      --crlf            when encoding, end the lines with CR LF\n"
    "      --explain         when the text is invalid, say at which offset and\n"
    "                          what stands there\n"
    "The last of -i, --strict and --forgiving decides.\n"
    "\n"
    "      --help            show this help and exit\n"
    "      --version         show the version and exit\n";

bool TakeSharedOption(int value, const char* argument, Request& request) {
    switch (value) {
        case 'd':
            request.decode = true;
            return true;
        case 'i':
            request.options.mode = Base64DecodeMode::kIgnoreGarbage;
            return true;
        case 'w':
            request.options.lineLength = ParseWrap(argument);
            return true;
        case kOptionStrict:
            request.options.mode = Base64DecodeMode::kStrict;
            return true;
        case kOptionForgiving:
            request.options.mode = Base64DecodeMode::kForgiving;
            return true;
        case kOptionNoPadding:
            request.options.padding = false;
            return true;
        case kOptionCrlf:
            request.options.lineEnd = Base64LineEnd::kCrlf;
            return true;
        case kOptionExplain:
            request.explain = true;
            return true;
        default:
            return false;
    }
}

void TakeOperands(int argc, char** argv, Request& request) {
    if (optind < argc) {
        request.file = argv[optind++];
    }
    if (optind < argc) {
        Report("extra operand " + QuoteArgument(argv[optind]));
        ExitPointingToHelp();
    }
}

int Run(const Request& request) {
    const bool fromStandardInput = std::strcmp(request.file, "-") == 0;
    int in = STDIN_FILENO;
    if (!fromStandardInput) {
        in = open(request.file, O_RDONLY);
        if (in < 0) {
            Report(QuoteFileName(request.file), errno);
            return EXIT_FAILURE;
        }
    }
    // Only a hint: where the input is no file, nothing comes of it.
    (void)posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);

    int status = EXIT_SUCCESS;
    if (request.decode) {
        DecodeReport report;
        report.salvage = request.options.mode == Base64DecodeMode::kLineBreaks ||
                         request.options.mode == Base64DecodeMode::kIgnoreGarbage;
        report.explain = request.explain;
        status = Decode(in, STDOUT_FILENO, request.options, report);
    } else {
        status = Encode(in, STDOUT_FILENO, request.options);
    }
    if (!fromStandardInput) {
        close(in);
    }
    // A write error that only closing tells (a full disk behind NFS, say)
    // is one too; a standard output that was never open is not, where
    // nothing was written to it.
    if (status == EXIT_SUCCESS && close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
        Report("write error", errno);
        status = EXIT_FAILURE;
    }
    return status;
}

}  // namespace text_transform_demo::cli
