// SPDX-License-Identifier: MIT
#include "io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace text_transform_demo::cli {

// Moves bytes through POSIX descriptors, retrying calls that a signal interrupts, and gathers
// output in a buffer to save writes. Append fills the buffer and calls Flush when more bytes wait
// than fit; Flush hands them to WriteAll.
ssize_t ReadSome(int fd, void* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = read(fd, buffer, capacity);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

bool WriteAll(int fd, const void* data, std::size_t length) {
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = write(fd, at, length);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write of 3 of 10 bytes, the next turn offers the remaining 7.
        at += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

bool Output::Append(const void* data, std::size_t length) {
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        if (Room() == 0 && !Flush()) {
            return false;
        }
        const std::size_t piece = std::min(length, Room());
        std::memcpy(Free(), at, piece);
        Commit(piece);
        at += piece;
        length -= piece;
    }
    // An exactly full buffer stays unwritten here, so the last Append needs a Flush after it.
    return error_ == 0;
}

bool Output::Flush() {
    if (error_ != 0) {
        return false;
    }
    if (!WriteAll(fd_, buffer_, used_)) {
        // Some bytes may already be out, so the check above stops a later Flush from sending them
        // twice.
        error_ = errno;
        return false;
    }
    used_ = 0;
    return true;
}

}  // namespace text_transform_demo::cli
