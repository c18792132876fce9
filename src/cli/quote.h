// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_QUOTE_H
#define TEXT_TRANSFORM_DEMO_CLI_QUOTE_H

#include <string>

namespace text_transform_demo::cli {

// An argument as coreutils names it in a message in the C locale ("extra
// operand 'x'"): always between single quotes, with a backslash before "'"
// and "\", the C escapes \a \b \t \n \v \f \r, and three octal digits for
// every other byte outside printable ASCII.
std::string QuoteArgument(const char* text);

// A file name as coreutils puts it before ": No such file or directory" in
// the C locale: as it is where a shell would read it as one word unchanged
// (letters, digits and "%+,-./@]_{}", and "#" and "~" after the first
// place); otherwise quoted for a POSIX shell with $'...' for bytes outside
// printable ASCII, byte for byte as coreutils 9.1 writes it.
std::string QuoteFileName(const char* name);

}  // namespace text_transform_demo::cli

#endif
