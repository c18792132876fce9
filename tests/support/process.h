// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_PROCESS_H
#define TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_PROCESS_H

// Runs a program as a child process with a given standard input and captures
// what it does observably.

#include <chrono>
#include <string>
#include <vector>

struct ProcessRun {
    int exitStatus = -1;  // -1 when the child did not exit normally
    std::string standardOutput;
    std::string standardError;
    long stdinBytesConsumed = -1;  // how far the child moved the stdin file offset
    bool killedAfterTimeLimit = false;
};

// `program` is a path, or a name looked up on PATH.
//
// `stdinContent` becomes the child's standard input as a regular file, so that
// its offset afterwards tells whether the child read it. `extraEnvironment`
// entries ("NAME=value") are added to this process's environment.
ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& stdinContent,
                      const std::vector<std::string>& extraEnvironment = {});

// The child's standard input is a pipe that receives `input` and stays open
// until the child ends, so a read past `input` blocks instead of meeting end
// of file. A child still running after `timeLimit` is killed.
// stdinBytesConsumed is not measured.
ProcessRun RunProcessOnOpenPipe(const std::string& program,
                                const std::vector<std::string>& arguments, const std::string& input,
                                std::chrono::milliseconds timeLimit);

#endif  // TEXT_TRANSFORM_DEMO_TESTS_SUPPORT_PROCESS_H
