// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CLI_TRANSCODE_H
#define TEXT_TRANSFORM_DEMO_CLI_TRANSCODE_H

#include "text_transform_demo/base64.h"

namespace text_transform_demo::cli {

// Encodes everything `in` gives into Base64 text on `out`, in constant
// memory, as Base64EncodeTo does with `options`. On a read error it writes
// the text of what it read, the last group padded and the line ended, as
// coreutils does, then reports the error. Returns the exit status, having
// reported any failure.
int Encode(int in, int out, Base64Options options);

// How the decoder tells what stopped it.
struct DecodeReport {
    // Writes, before an error, the bytes that the leading letters of the
    // failing group give, as coreutils' "base64 -d" does.
    bool salvage = true;
    // Says where the text went wrong and what stands there, beside
    // "invalid input".
    bool explain = false;
};

// Decodes the Base64 text `in` gives onto `out`, in constant memory, as
// Base64DecodeTo does with `options`: the bytes of every valid group before
// the first one that is not, then "invalid input" and status 1. Returns the
// exit status, having reported any failure.
int Decode(int in, int out, Base64Options options, DecodeReport report);

}  // namespace text_transform_demo::cli

#endif
