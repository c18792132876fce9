// SPDX-License-Identifier: MIT
// The checked decoder on arbitrary text, in every mode. The input's first
// byte picks the options and the second the destination's size, as a share of
// what the text can need; the rest is the text. The text and the destination
// are heap blocks of exactly their size, so AddressSanitizer sees any step out.
//
// Properties, each independent of how the decoder works:
// - the result stays within the text and the destination, and nothing past
//   the bytes it reports as written changes;
// - a strict decoder accepts only canonical text: encoding the bytes again
//   gives the text back; a forgiving one gives the text without whitespace
//   and padding (but for the unused bits of its last letter);
// - a destination too small stops at a group from which decoding the rest of
//   the text, with room enough, ends exactly as decoding the whole text does.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

constexpr unsigned char kJunk = 0x5A;

struct Decoded {
    ttd::Base64DecodeResult result;
    std::string bytes;
};

Decoded DecodeInto(std::size_t capacity, const char* text, std::size_t length,
                   ttd::Base64Options options) {
    std::unique_ptr<unsigned char[]> dest(new unsigned char[capacity + 1]);
    std::memset(dest.get(), kJunk, capacity + 1);
    const ttd::Base64DecodeResult result =
        ttd::Base64DecodeTo(dest.get(), capacity, text, length, options);
    FuzzCheck(result.written <= capacity && result.position <= length, "stays within its buffers");
    FuzzCheck(result.status != ttd::Base64Status::kOk || result.position == length,
              "a valid text is read to its end");
    for (std::size_t n = result.written; n <= capacity; ++n) {
        FuzzCheck(dest[n] == kJunk, "writes nothing past what it reports");
    }
    return {result, std::string(reinterpret_cast<const char*>(dest.get()), result.written)};
}

std::string Encoded(const std::string& bytes, ttd::Base64Options options) {
    std::string text(ttd::Base64EncodedLength(bytes.size(), options), '\0');
    FuzzCheck(ttd::Base64EncodeTo(text.data(), bytes.data(), bytes.size(), options) == text.size(),
              "the encoder writes its length");
    return text;
}

// The text as forgiving decoding reads it: no whitespace, no padding.
std::string Letters(const char* text, std::size_t length) {
    std::string letters;
    for (std::size_t n = 0; n < length; ++n) {
        if (std::strchr("\t\n\f\r =", text[n]) == nullptr || text[n] == '\0') {
            letters.push_back(text[n]);
        }
    }
    return letters;
}

void CheckValidText(const Decoded& full, const char* text, std::size_t length,
                    ttd::Base64Options options) {
    if (options.mode == ttd::Base64DecodeMode::kStrict) {
        FuzzCheck(Encoded(full.bytes, options) == std::string(text, length),
                  "strict decoding accepts only canonical text");
    } else {
        ttd::Base64Options unpadded = options;
        unpadded.padding = false;
        // The last letter may hold unused bits, which forgiving decoding
        // ignores and encoding leaves zero.
        const std::string letters = Letters(text, length);
        const std::string again = Encoded(full.bytes, unpadded);
        FuzzCheck(again.size() == letters.size() &&
                      again.compare(0, again.size() - 1, letters, 0, letters.size() - 1) == 0,
                  "forgiving decoding keeps every letter");
    }
}

void CheckResumption(const Decoded& part, const Decoded& full, const char* text, std::size_t length,
                     ttd::Base64Options options) {
    FuzzCheck(full.bytes.compare(0, part.bytes.size(), part.bytes) == 0,
              "a smaller destination gets the same first bytes");
    const std::size_t at = part.result.position;
    const Decoded rest =
        DecodeInto(ttd::Base64DecodedLengthMax(length - at), text + at, length - at, options);
    FuzzCheck(rest.result.status == full.result.status &&
                  at + rest.result.position == full.result.position &&
                  part.bytes + rest.bytes == full.bytes,
              "decoding goes on from where the destination ran out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    ttd::Base64Options options;
    options.variant = (data[0] & 1) != 0 ? ttd::Base64Variant::kUrl : ttd::Base64Variant::kStandard;
    options.padding = (data[0] & 2) != 0;
    options.mode =
        (data[0] & 4) != 0 ? ttd::Base64DecodeMode::kForgiving : ttd::Base64DecodeMode::kStrict;
    const std::size_t length = size - 2;
    std::unique_ptr<char[]> text(new char[length]);
    std::memcpy(text.get(), data + 2, length);

    const std::size_t room = ttd::Base64DecodedLengthMax(length);
    const Decoded full = DecodeInto(room, text.get(), length, options);
    FuzzCheck(full.result.status != ttd::Base64Status::kOutputTooSmall,
              "the most a text can need is enough");
    if (full.result.status == ttd::Base64Status::kOk) {
        CheckValidText(full, text.get(), length, options);
    }

    const std::size_t capacity = room * data[1] / 255;
    const Decoded part = DecodeInto(capacity, text.get(), length, options);
    if (part.result.status == ttd::Base64Status::kOutputTooSmall) {
        CheckResumption(part, full, text.get(), length, options);
    } else {
        FuzzCheck(part.result.status == full.result.status &&
                      part.result.position == full.result.position && part.bytes == full.bytes,
                  "a destination that suffices changes nothing");
    }
    return 0;
}
