// SPDX-License-Identifier: MIT
#include "transcode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "io.h"
#include "messages.h"

namespace text_transform_demo::cli {
namespace {

// The buffers, outside the stack, so that the memory touched is the same
// whatever the input's length. The input's pieces are large enough that a
// read costs little beside the coding of its bytes; the output's, that a
// pipe takes them in few writes; together they stay in the core's cache.
constexpr std::size_t kInputSize = std::size_t{64} * 1024;
constexpr std::size_t kOutputSize = std::size_t{128} * 1024;
alignas(64) char input[kInputSize];
alignas(64) char output[kOutputSize];

int WriteFailed(const Output& out) {
    Report("write error", out.Error());
    return EXIT_FAILURE;
}

// Feeds `length` bytes at `data` to `coder` (a Base64Encoder or a
// Base64Decoder), flushing `out` whenever it runs out of room. Returns the
// coder's last result; where a flush failed, its status is kOutputTooSmall.
template <typename Coder>
Base64StreamResult Feed(Coder& coder, Output& out, const char* data, std::size_t length) {
    Base64StreamResult result{};
    do {
        result = coder.Update(out.Free(), out.Room(), data, length);
        out.Commit(result.written);
        data += result.consumed;
        length -= result.consumed;
    } while (result.status == Base64Status::kOutputTooSmall && out.Flush());
    return result;
}

// Ends `coder`'s stream into `out`, as Feed does.
template <typename Coder>
Base64StreamResult Finish(Coder& coder, Output& out) {
    Base64StreamResult result{};
    do {
        result = coder.Finish(out.Free(), out.Room());
        out.Commit(result.written);
    } while (result.status == Base64Status::kOutputTooSmall && out.Flush());
    return result;
}

}  // namespace

int Encode(int in, int outFd, Base64Options options) {
    Base64Encoder encoder(options);
    Output out(outFd, output, kOutputSize);
    ssize_t got = 0;
    while ((got = ReadSome(in, input, kInputSize)) > 0) {
        if (Feed(encoder, out, input, static_cast<std::size_t>(got)).status != Base64Status::kOk) {
            return WriteFailed(out);
        }
    }
    const int readError = got < 0 ? errno : 0;
    if (Finish(encoder, out).status != Base64Status::kOk || !out.Flush()) {
        return WriteFailed(out);
    }
    if (readError != 0) {
        Report("read error", readError);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int Decode(int in, int outFd, Base64Options options, DecodeReport report) {
    Base64Decoder decoder(options);
    Output out(outFd, output, kOutputSize);
    Base64StreamResult result{};
    for (;;) {
        const ssize_t got = ReadSome(in, input, kInputSize);
        if (got < 0) {
            const int readError = errno;
            if (!out.Flush()) {
                return WriteFailed(out);
            }
            Report("read error", readError);
            return EXIT_FAILURE;
        }
        result = got == 0 ? Finish(decoder, out)
                          : Feed(decoder, out, input, static_cast<std::size_t>(got));
        if (out.Error() != 0) {
            return WriteFailed(out);
        }
        if (got == 0 || result.status != Base64Status::kOk) {
            break;
        }
    }
    if (result.status == Base64Status::kOk) {
        return out.Flush() ? EXIT_SUCCESS : WriteFailed(out);
    }
    // As coreutils: the bytes decoded go out before the message, and a
    // failure to write them is told after it.
    if (report.salvage) {
        unsigned char leading[2];
        out.Append(leading, decoder.LeadingBytes(leading));
    }
    const bool written = out.Flush();
    std::string message = "invalid input";
    if (report.explain) {
        char line[256];
        decoder.DescribeError(line, sizeof line);
        message += ": ";
        message += line;
    }
    Report(message);
    if (!written) {
        WriteFailed(out);
    }
    return EXIT_FAILURE;
}

}  // namespace text_transform_demo::cli
