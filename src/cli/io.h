// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_IO_H
#define TEXT_TRANSFORM_DEMO_CLI_IO_H

#include <sys/types.h>

#include <cstddef>

namespace text_transform_demo::cli {

// Reads up to `capacity` bytes from `fd` into `buffer`, starting again where
// a signal interrupts the read: the bytes read, 0 at the end of the input,
// or -1 with errno set.
ssize_t ReadSome(int fd, void* buffer, std::size_t capacity);

// Writes all `length` bytes at `data` to `fd`, through short writes and
// interrupting signals: true, or false with errno set.
bool WriteAll(int fd, const void* data, std::size_t length);

// Collects output bytes and writes them to a file descriptor in large
// pieces. After a failed write it stays failed and keeps errno's value.
class Output {
public:
    // Collects into the `size` bytes at `buffer`.
    Output(int fd, char* buffer, std::size_t size) : fd_(fd), buffer_(buffer), size_(size) {}

    // Where the next bytes go, and how many fit there.
    char* Free() { return buffer_ + used_; }
    std::size_t Room() const { return size_ - used_; }
    // Counts `length` bytes written at Free() as output.
    void Commit(std::size_t length) { used_ += length; }

    // Adds `length` bytes, flushing as the buffer fills. False after a
    // failed write.
    bool Append(const void* data, std::size_t length);
    // Writes what has been collected. False after a failed write.
    bool Flush();
    // The errno of the write that failed; 0 where none did.
    int Error() const { return error_; }

private:
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::size_t used_ = 0;
    int error_ = 0;
};

}  // namespace text_transform_demo::cli

#endif
