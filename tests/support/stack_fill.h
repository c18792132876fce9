// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_STACK_FILL_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_STACK_FILL_H

// The stack that a function finds when it is called: code that reads a
// variable of its own before writing it reads what lies there, which in a
// test is mostly harmless bytes of earlier calls. Filling it with a pattern
// first makes such a read show.

#include <cstddef>

// Writes `pattern` over the 32 KiB of stack below the caller's frame, where
// the frames of the next function the caller calls, and of the functions it
// calls in turn, will lie.
[[gnu::noinline]] inline void FillStackBelowCaller(unsigned char pattern) {
    // Volatile, so that the compiler keeps stores that nothing reads.
    volatile unsigned char below[32 * 1024];
    for (std::size_t n = 0; n < sizeof below; ++n) below[n] = pattern;
}

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_STACK_FILL_H
