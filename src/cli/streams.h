// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_STREAMS_H
#define TEXT_TRANSFORM_DEMO_CLI_STREAMS_H

#include <cstddef>
#include <cstdint>

#include "text_transform_demo/base64.h"

// The tools' encoder and decoder: the calls and results of the codec's
// Base64Encoder and Base64Decoder, which the tools take in their place once
// the library builds them. Until then these give the same results from the
// library's one-shot calls, on whole lines and runs of whole groups, and a
// scalar reading of each mode's rules, one character at a time, for the rest.
namespace text_transform_demo::cli {

class Encoder {
public:
    explicit Encoder(Base64Options options) noexcept : options_(options) {}

    Base64StreamResult Update(char* dest, std::size_t capacity, const void* bytes,
                              std::size_t length) noexcept;
    Base64StreamResult Finish(char* dest, std::size_t capacity) noexcept;

private:
    // Writes the pending characters into `dest`; true where none are left.
    bool Drain(char* dest, std::size_t capacity, std::size_t& written) noexcept;
    // Adds the text of the `length` (1 to 3) bytes of `group_` to the
    // pending characters, with the line ends that fall among them.
    void EncodeGroup(std::size_t length) noexcept;
    void PutLineEnd() noexcept;
    // Encodes whole lines from `in` into `dest` while they fit, each with one
    // call of the library, counting them in `written`; returns the bytes
    // taken.
    std::size_t EncodeLines(char* dest, std::size_t capacity, const unsigned char* in,
                            std::size_t length, std::size_t& written) noexcept;

    Base64Options options_;
    unsigned char group_[3] = {};
    std::size_t groupLength_ = 0;
    std::size_t column_ = 0;
    // At most a group's four characters, each followed by a line end.
    char pending_[12] = {};
    std::size_t pendingLength_ = 0;
    std::size_t pendingAt_ = 0;
    bool finishing_ = false;
    std::uint64_t taken_ = 0;
};

class Decoder {
public:
    explicit Decoder(Base64Options options) noexcept;

    Base64StreamResult Update(void* dest, std::size_t capacity, const void* text,
                              std::size_t length) noexcept;
    Base64StreamResult Finish(void* dest, std::size_t capacity) noexcept;
    std::size_t LeadingBytes(unsigned char (&bytes)[2]) const noexcept;
    std::size_t DescribeError(char* buffer, std::size_t capacity) const noexcept;

private:
    bool Drain(unsigned char* dest, std::size_t capacity, std::size_t& written) noexcept;
    bool ReadsGroupsAtOnce() const noexcept;
    void DecodeGroups(unsigned char* out, std::size_t capacity, const unsigned char* in,
                      std::size_t length, std::size_t& consumed, std::size_t& written) noexcept;
    bool Skips(unsigned char character) const noexcept;
    // Reads one character at the text's current place; false where it
    // stops decoding.
    bool Take(unsigned char character) noexcept;
    bool TakePadding() noexcept;
    bool TakeLetter(unsigned char character) noexcept;
    // Moves the bytes of the group's `letters_` letters to the output.
    void EmitGroup() noexcept;
    bool UnusedBitsSet() const noexcept;
    bool Stop(Base64Status status, int byte) noexcept;
    Base64StreamResult Result(std::size_t consumed, std::size_t written) const noexcept;

    Base64Options options_;
    signed char values_[256] = {};
    unsigned char letterValues_[4] = {};
    std::size_t letters_ = 0;
    bool padded_ = false;        // a "=" ends the group's letters
    bool afterPadding_ = false;  // strict, forgiving: a padded group ended the text
    unsigned char pending_[3] = {};
    std::size_t pendingLength_ = 0;
    std::size_t pendingAt_ = 0;
    std::uint64_t offset_ = 0;
    Base64Status status_ = Base64Status::kOk;
    int errorByte_ = -1;  // the byte at the error's offset; -1 at the text's end
    bool finished_ = false;
};

}  // namespace text_transform_demo::cli

#endif
