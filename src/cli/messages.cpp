// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace text_transform_demo::cli {
namespace {

// Sends diagnostics to stderr under the program's name, and plain text to stdout, whose closing is
// checked too. SetProgramName must run before the reporting functions for their lines to carry the
// name.
const char* programName = "";

}  // namespace

// Keeps the pointer, not a copy, so the string must outlive later messages.
void SetProgramName(const char* name) { programName = name; }

const char* ProgramName() { return programName; }

void Report(const std::string& message, int errnum) {
    if (errnum != 0) {
        std::fprintf(stderr, "%s: %s: %s\n", programName, message.c_str(), std::strerror(errnum));
    } else {
        std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    }
}

void ExitPointingToHelp() {
    std::fprintf(stderr, "Try '%s --help' for more information.\n", programName);
    std::exit(EXIT_FAILURE);
}

int PrintAndClose(const char* text) {
    errno = 0;
    const bool putFailed = std::fputs(text, stdout) == EOF;
    // Saved now because fclose may change errno.
    const int putError = errno;
    errno = 0;
    // Buffered text may fail to be written only here, when fclose flushes it.
    const bool closeFailed = std::fclose(stdout) != 0;
    if (putFailed || closeFailed) {
        Report("write error", putFailed ? putError : errno);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace text_transform_demo::cli
