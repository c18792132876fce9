// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_MESSAGES_H
#define TEXT_TRANSFORM_DEMO_CLI_MESSAGES_H

#include <string>

namespace text_transform_demo::cli {

// The name that starts every message: argv[0] as the program was invoked,
// as coreutils names itself.
void SetProgramName(const char* name);
const char* ProgramName();

// Writes "NAME: MESSAGE" to standard error, then ": " and errno's text for
// `errnum` where it is not 0, then a line end.
void Report(const std::string& message, int errnum = 0);

// After a message about the command line: the line that points to --help,
// then the exit with status 1.
[[noreturn]] void ExitPointingToHelp();

// Writes `text` to standard output and closes it; returns the exit status:
// 0, or 1 with "write error" reported where the text did not reach it.
int PrintAndClose(const char* text);

}  // namespace text_transform_demo::cli

#endif
