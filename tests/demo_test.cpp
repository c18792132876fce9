// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "demo_command.h"
#include "oracle.h"
#include "process.h"

namespace {

// The command that starts the demo with `arguments`: the demo itself, or the
// build's emulator running it. A library to preload reaches only the demo,
// not a shell that starts it nor the emulator, whose own loader would read
// LD_PRELOAD too: env sets the variable for the demo, or the emulator sets it
// for the program it runs.
std::vector<std::string> DemoCommand(const std::vector<std::string>& arguments,
                                     const std::string& preload = "") {
    const std::string setting = "LD_PRELOAD=" + preload;
    std::vector<std::string> command;
    if (!preload.empty() && kDemoEmulator.empty()) command = {"env", setting};
    command.insert(command.end(), kDemoEmulator.begin(), kDemoEmulator.end());
    if (!preload.empty() && !kDemoEmulator.empty()) command.insert(command.end(), {"-E", setting});
    command.push_back(kDemoPath);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

ProcessRun RunDemo(const std::vector<std::string>& arguments, const std::string& standardInput,
                   const std::string& preload = "") {
    const std::vector<std::string> command = DemoCommand(arguments, preload);
    return RunProcess(command.front(), {command.begin() + 1, command.end()}, standardInput);
}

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
        const ProcessRun run = RunDemo(c.arguments, c.standardInput);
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
    const std::vector<std::string> command = DemoCommand({});
    const ProcessRun run = RunProcessOnOpenPipe(
        command.front(), {command.begin() + 1, command.end()}, "x", std::chrono::seconds(10));
    ASSERT_FALSE(run.killedAfterTimeLimit) << "still waiting 10 s after one character";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, ExpectedRc4Lines() + ExpectedBase64Lines());
}

// On a full device every write of the transcript fails; the demo must say
// so and fail rather than wait and exit 0. Fully buffered, as a file is, the
// failure shows when the demo flushes; line by line, as on a terminal, or
// unbuffered, every line fails as it is written, and the flush finds nothing
// left to write.
TEST(DemoTest, FailedWriteOfTheTranscriptEndsWithFailure) {
    struct Buffering {
        const char* name;
        std::string preload;
    };
    const Buffering bufferings[] = {
        {"fully buffered", ""},
        {"line-buffered", LINE_BUFFERED_STDOUT_PATH},
        {"unbuffered", UNBUFFERED_STDOUT_PATH},
    };
    for (const Buffering& buffering : bufferings) {
        SCOPED_TRACE(buffering.name);
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full"};
        const std::vector<std::string> command = DemoCommand({}, buffering.preload);
        shell.insert(shell.end(), command.begin(), command.end());
        const ProcessRun run = RunProcess("/bin/sh", shell, "x\n");
        EXPECT_EQ(run.exitStatus, 1);
        // One line of the demo's own that says why, not a message of the loader.
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        EXPECT_EQ(run.standardError.rfind("demo: ", 0), 0u) << run.standardError;
        EXPECT_TRUE(!run.standardError.empty() && run.standardError.back() == '\n');
        EXPECT_EQ(run.stdinBytesConsumed, 0) << "there is no closing wait";
    }
}

TEST(DemoTest, FailedAllocationEndsAfterTheRc4LinesWithFailure) {
#ifndef FAILING_MALLOC_PATH
    GTEST_SKIP() << "the allocator cannot be interposed in a sanitizer build";
#else
    const ProcessRun run = RunDemo({}, "x\n", FAILING_MALLOC_PATH);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, ExpectedRc4Lines());
    ASSERT_FALSE(run.standardError.empty());
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(run.standardError.back(), '\n');
    EXPECT_EQ(run.stdinBytesConsumed, 0) << "there is no closing wait";
#endif
}

}  // namespace
