// SPDX-License-Identifier: MIT
// Preloaded into the demo to set the buffering of its standard output before
// the program writes anything: STDOUT_BUFFERING is _IOLBF (line by line, as
// on a terminal) or _IONBF (none). coreutils' stdbuf does the same with a
// preload of its own, a host library, which qemu-user's guest loader
// refuses; this one is built for the demo's own architecture.

#include <cstdio>

namespace {

[[gnu::constructor]] void SetStdoutBuffering() {
    std::setvbuf(stdout, nullptr, STDOUT_BUFFERING, 0);
}

}  // namespace
