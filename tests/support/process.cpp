// SPDX-License-Identifier: MIT
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <thread>

// Runs a child process and collects its exit status and output. Both entry points prepare the
// input first, let Spawn place the descriptors on the child's standard streams, wait for the child
// to end, and only then read the output back. Output goes to temporary files instead of pipes, so
// a child that writes a lot does not block while the parent is waiting. Parent and child share
// each file's offset, which is how consumed input is measured and why reading back starts with a
// rewind.
extern char** environ;

namespace {

// A temporary file that deletes itself; its descriptor is handed to the child.
class TempFile {
public:
    TempFile() : file_(std::tmpfile()) {
        if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    }
    ~TempFile() { std::fclose(file_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Descriptor() const { return fileno(file_); }

    void Write(const std::string& content) {
        // A short write counts as a failure too, since the child would otherwise see truncated
        // input.
        if (::write(Descriptor(), content.data(), content.size()) !=
            static_cast<ssize_t>(content.size())) {
            throw std::runtime_error("write failed");
        }
        ::lseek(Descriptor(), 0, SEEK_SET);
    }

    // Seeking by 0 from the current position only reports it. If the child read 10 bytes through
    // its duplicate descriptor, this returns 10.
    long Offset() const { return static_cast<long>(::lseek(Descriptor(), 0, SEEK_CUR)); }

    // The child's writes leave the shared offset after its output, so reading has to start with a
    // seek to 0. This moves the offset, so Offset() must be called before it to learn what the
    // child did.
    std::string ReadAll() const {
        std::string content;
        char chunk[4096];
        ::lseek(Descriptor(), 0, SEEK_SET);
        for (ssize_t got; (got = ::read(Descriptor(), chunk, sizeof chunk)) > 0;) {
            content.append(chunk, static_cast<std::size_t>(got));
        }
        return content;
    }

private:
    std::FILE* file_;
};

// A pipe whose two ends close themselves and are not inherited as they are.
class Pipe {
public:
    Pipe() {
        // Close-on-exec keeps the original descriptors out of the child; the copy that dup2 makes
        // on standard input does not carry the flag and survives.
        if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    }
    ~Pipe() {
        CloseReadEnd();
        ::close(ends_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return ends_[0]; }
    int WriteEnd() const { return ends_[1]; }
    void CloseReadEnd() {
        if (ends_[0] >= 0) ::close(ends_[0]);
        // Marks the end as closed, so the destructor does not close a number that may since belong
        // to another file.
        ends_[0] = -1;
    }

private:
    int ends_[2];
};

// The pointers refer to the strings' own buffers, so `strings` must outlive the result and stay
// unchanged. Two arguments after the program name give three strings and four pointers, the last
// one null.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    std::transform(strings.begin(), strings.end(), std::back_inserter(pointers),
                   [](std::string& s) { return s.data(); });
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` with the three standard descriptors given.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment, int in, int out, int err) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) envp.emplace_back(*entry);
    envp.insert(envp.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argvPointers = NullTerminated(argv);
    std::vector<char*> envpPointers = NullTerminated(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t child = 0;
    // The error comes back as the return value, not through errno. The actions are destroyed
    // before it is checked, so they are released on failure as well.
    const int spawnError = posix_spawnp(&child, program.c_str(), &actions, nullptr,
                                        argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) throw std::runtime_error("cannot start " + program);
    return child;
}

// A child ended by a signal has no exit code, hence -1.
int ExitStatus(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

}  // namespace

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& stdinContent,
                      const std::vector<std::string>& extraEnvironment) {
    TempFile in, out, err;
    in.Write(stdinContent);
    const pid_t child = Spawn(program, arguments, extraEnvironment, in.Descriptor(),
                              out.Descriptor(), err.Descriptor());
    int status = 0;
    // Waiting comes before the offset and the output are read, so both are final.
    if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");

    ProcessRun run;
    run.exitStatus = ExitStatus(status);
    run.stdinBytesConsumed = in.Offset();
    run.standardOutput = out.ReadAll();
    run.standardError = err.ReadAll();
    return run;
}

ProcessRun RunProcessOnOpenPipe(const std::string& program,
                                const std::vector<std::string>& arguments, const std::string& input,
                                std::chrono::milliseconds timeLimit) {
    // Written before the child starts, so the child cannot have gone already.
    Pipe in;
    // Nothing reads the pipe yet, so `input` has to fit in its buffer, or this write blocks.
    if (::write(in.WriteEnd(), input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        throw std::runtime_error("write to the pipe failed");
    }
    TempFile out, err;
    const pid_t child =
        Spawn(program, arguments, {}, in.ReadEnd(), out.Descriptor(), err.Descriptor());
    // The child now holds its own copy. The write end stays open in `in` until this function
    // returns, which keeps the child from meeting end of file.
    in.CloseReadEnd();

    ProcessRun run;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;
    for (pid_t ended = 0; ended != child;) {
        // With WNOHANG the call returns 0 while the child is still running, and its process id
        // once it has been reaped.
        ended = waitpid(child, &status, WNOHANG);
        if (ended == -1) throw std::runtime_error("waitpid failed");
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            run.killedAfterTimeLimit = true;
            // SIGKILL cannot be caught, so this blocking wait is short. It reaps the child and
            // ends the loop, and the exit status becomes -1 if the signal ended it.
            ended = waitpid(child, &status, 0);
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    run.exitStatus = ExitStatus(status);
    run.standardOutput = out.ReadAll();
    run.standardError = err.ReadAll();
    return run;
}
