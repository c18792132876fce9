// SPDX-License-Identifier: MIT
#include "guarded_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace {

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

GuardedBlock::GuardedBlock(std::size_t size, Edge edge) {
    const std::size_t page = PageSize();
    // Rounds up to whole pages: with 4096-byte pages, 4097 bytes take 8192 and 0 take none.
    const std::size_t usable = (size + page - 1) / page * page;
    mappingSize_ = usable + 2 * page;
    void* mapping = mmap(nullptr, mappingSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapping_ = static_cast<unsigned char*>(mapping);
    if (usable > 0 && mprotect(mapping_ + page, usable, PROT_READ | PROT_WRITE) != 0) {
        // The destructor does not run when the constructor throws, so the mapping is released
        // here.
        munmap(mapping_, mappingSize_);
        throw std::runtime_error("mprotect failed");
    }
    // At the end guard, 100 bytes in one 4096-byte page start 3996 bytes in, so bytes() may be
    // unaligned.
    bytes_ = edge == Edge::kStartAtGuard ? mapping_ + page : mapping_ + page + usable - size;
}

GuardedBlock::~GuardedBlock() { munmap(mapping_, mappingSize_); }
