#include "process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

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
        if (::write(Descriptor(), content.data(), content.size()) !=
            static_cast<ssize_t>(content.size())) {
            throw std::runtime_error("write failed");
        }
        ::lseek(Descriptor(), 0, SEEK_SET);
    }

    long Offset() const { return static_cast<long>(::lseek(Descriptor(), 0, SEEK_CUR)); }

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

std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    std::transform(strings.begin(), strings.end(), std::back_inserter(pointers),
                   [](std::string& s) { return s.data(); });
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& stdinContent,
                      const std::vector<std::string>& extraEnvironment) {
    TempFile in, out, err;
    in.Write(stdinContent);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) envp.emplace_back(*entry);
    envp.insert(envp.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argvPointers = NullTerminated(argv);
    std::vector<char*> envpPointers = NullTerminated(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Descriptor(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.Descriptor(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.Descriptor(), STDERR_FILENO);
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr,
                                       argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) throw std::runtime_error("cannot start " + program);

    int status = 0;
    if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");

    ProcessRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.stdinBytesConsumed = in.Offset();
    run.standardOutput = out.ReadAll();
    run.standardError = err.ReadAll();
    return run;
}
