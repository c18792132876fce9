// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_GUARDED_MEMORY_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_GUARDED_MEMORY_H

// Memory between two inaccessible pages, so that a read or write even one
// byte outside it faults at once, in any build, sanitizer or not.

#include <cstddef>

class GuardedBlock {
public:
    // Where the `size` bytes lie: flush against the guard page before them,
    // or flush against the guard page after them.
    enum class Edge { kStartAtGuard, kEndAtGuard };

    GuardedBlock(std::size_t size, Edge edge);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    unsigned char* bytes() const { return bytes_; }

private:
    unsigned char* mapping_;
    std::size_t mappingSize_;
    unsigned char* bytes_;
};

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_GUARDED_MEMORY_H
