// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_RC4_H
#define TEXT_TRANSFORM_DEMO_RC4_H

#include <cstdint>

#include "text_transform_demo/export.h"

// RC4 stream cipher over NUL-terminated texts, transforming them in place.
//
// NOT FOR PROTECTING DATA. RC4 is broken (its keystream is biased and
// distinguishable from random); this class exists to demonstrate the algorithm.
//
// One rule sets it apart from textbook RC4: where the keystream byte equals the
// data byte, the byte is left unchanged instead of becoming zero. A transformed
// text therefore never holds a NUL, keeps its length, and the same call with the
// same key restores it. At every other position the result is published RC4 with
// no keystream bytes discarded.
//
// Every call starts the keystream afresh from the key: nothing carries over from
// one call to the next, so a text split into pieces is not transformed like the
// whole. One object serves one call at a time; separate objects share nothing.
class TEXT_TRANSFORM_DEMO_API CRC4 {
public:
    // Both arrays hold only zero bytes afterwards.
    CRC4();

    // Zeroes both arrays in a way the optimiser cannot drop, so the expanded key
    // and the cipher state do not outlive the object in memory.
    virtual ~CRC4();

    // Transforms the bytes of `text` before its terminator in place and returns
    // `text`. The terminator and every byte after it are not touched.
    //
    // `text` MUST point to a writable NUL-terminated text and `key` to a
    // NUL-terminated text, each shorter than 2^31 bytes; otherwise the call reads
    // or writes outside them. Only the key's first 256 bytes take part, and a
    // shorter key is repeated cyclically to 256 bytes.
    //
    // An empty key leaves `text` unchanged (there is no key to repeat); the call
    // still returns `text`.
    char* Crypt(char* text, const char* key) noexcept;

private:
    // The stages of Crypt, in order, keeping their working state in the
    // fields; none is exported. The keystream stages promise (`__restrict`)
    // that `text` and the object do not overlap.
    TEXT_TRANSFORM_DEMO_LOCAL void ExpandKey(const char* key);
    TEXT_TRANSFORM_DEMO_LOCAL void ScheduleKey();
    TEXT_TRANSFORM_DEMO_LOCAL void CombineKeystream(char* __restrict text) __restrict;
    TEXT_TRANSFORM_DEMO_LOCAL void CombineOneByte(char* __restrict text) __restrict;

    // Every index, length and keystream byte lives here rather than in locals;
    // m_index and m_length each serve the key set-up first and the text after.
    std::uint8_t m_sbox[256];    // RC4 state S, a permutation of 0..255 once keyed
    std::uint8_t m_keyBuf[256];  // the key repeated cyclically to 256 bytes (K)
    std::uint8_t m_streamByte;   // keystream byte combined at the current position
    std::int32_t m_index;        // array index during set-up, then text position
    std::int32_t m_ksaJ;         // key schedule's running index j
    std::int32_t m_i;            // keystream generator's index i
    std::int32_t m_j;            // keystream generator's index j
    std::int32_t m_length;       // key length during set-up, then text length
};

#endif  // TEXT_TRANSFORM_DEMO_RC4_H
