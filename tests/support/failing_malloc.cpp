// SPDX-License-Identifier: MIT
// Preloaded into the demo to make its one allocation fail. The encoded buffer of
// the 32-byte Base64 sample is 4 * ceil(32 / 3) + 1 = 45 bytes, and no other
// request of the process has that size; every other request goes to the C
// library's allocator.

#include <cstddef>

// glibc's own allocator entry point, which an interposed malloc forwards to.
extern "C" void* __libc_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)

extern "C" void* malloc(std::size_t size) {
    constexpr std::size_t kEncodedBufferSize = 45;
    return size == kEncodedBufferSize ? nullptr : __libc_malloc(size);
}
