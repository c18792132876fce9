// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "oracle.h"
#include "process.h"

namespace {

// Lines 1 to 5: the RC4 demonstration. The encrypted line is computed here from
// published RC4 (OpenSSL) and the NUL-avoidance rule, not taken from the demo.
std::string ExpectedRc4Lines() {
    const std::string sample = "This is a test for RC4 cypher";
    std::string lines = "Demo for RC4 \n\n";
    lines += "Plain text: " + sample + " \n";
    lines += "Encoded string: " + oracle::Rc4WithNulAvoidance(sample, "Jib") + " \n";
    lines += "Decoded string: " + sample + " \n";
    return lines;
}

// Lines 6 to 12: the Base64 demonstration, encoded by OpenSSL.
std::string ExpectedBase64Lines() {
    const std::string sample = "This is a test for Base64 cypher";
    std::string lines = "\n\nDemo for Base64 \n\n";
    lines += "Plain text: " + sample + " \n";
    lines += "Encoded string: " + oracle::Base64Encode(sample) + "\n";
    lines += "Decoded string: " + sample + "\n";
    return lines;
}

struct DemoCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardInput;
};

TEST(DemoTest, PrintsTheWholeTranscriptWhateverItsArgumentsAndInput) {
    const std::string expected = ExpectedRc4Lines() + ExpectedBase64Lines();
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 12);
    const DemoCase cases[] = {
        {"no arguments, input at end of file", {}, ""},
        {"arguments, input at end of file", {"--help", "", "%s%n%s", std::string(4096, 'a')}, ""},
        {"a character waiting", {}, "x\nmore"},
        {"arguments and a character waiting", {"-", "Jib"}, "y"},
    };
    for (const DemoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = RunProcess(DEMO_PATH, c.arguments, c.standardInput);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, expected);
        EXPECT_EQ(run.standardError, "");
        // The closing wait reads standard input; at end of file there is nothing to move.
        EXPECT_EQ(run.stdinBytesConsumed > 0, !c.standardInput.empty());
    }
}

// A regular file is read whole by the first getchar, so only a pipe that stays
// open shows a closing wait that reads more than one character: it would
// block there. The limit only tells a hang from an exit; it measures no speed.
TEST(DemoTest, ClosingWaitEndsAfterOneCharacterOnAnOpenPipe) {
    const ProcessRun run = RunProcessOnOpenPipe(DEMO_PATH, "x", std::chrono::seconds(10));
    ASSERT_FALSE(run.killedAfterTimeLimit) << "still waiting 10 s after one character";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, ExpectedRc4Lines() + ExpectedBase64Lines());
}

// On a full device every write of the transcript fails; the demo must say
// so and fail rather than wait and exit 0.
TEST(DemoTest, FailedWriteOfTheTranscriptEndsWithFailure) {
    const ProcessRun run =
        RunProcess("/bin/sh", {"-c", "exec \"$0\" >/dev/full", DEMO_PATH}, "x\n");
    EXPECT_EQ(run.exitStatus, 1);
    ASSERT_FALSE(run.standardError.empty());
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(run.standardError.back(), '\n');
    EXPECT_EQ(run.stdinBytesConsumed, 0) << "there is no closing wait";
}

TEST(DemoTest, FailedAllocationEndsAfterTheRc4LinesWithFailure) {
#ifndef FAILING_MALLOC_PATH
    GTEST_SKIP() << "the allocator cannot be interposed in a sanitizer build";
#else
    const ProcessRun run = RunProcess(DEMO_PATH, {}, "x\n", {"LD_PRELOAD=" FAILING_MALLOC_PATH});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, ExpectedRc4Lines());
    ASSERT_FALSE(run.standardError.empty());
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(run.standardError.back(), '\n');
    EXPECT_EQ(run.stdinBytesConsumed, 0) << "there is no closing wait";
#endif
}

}  // namespace
