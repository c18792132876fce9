// SPDX-License-Identifier: MIT
// Runs one command as the shell-tool tests need it and tells what it did.
//
//   run_command [OPTION]... -- PROGRAM ARGV0 [ARG]...
//
// runs PROGRAM with the arguments ARGV0 ARG... (ARGV0 becomes its argv[0])
// in this program's environment. Its standard input is a pipe fed with this
// program's own standard input, unless an option says otherwise; standard
// error is captured. Options:
//
//   --sigpipe=default|ignore  SIGPIPE's action in the child (default: default);
//                             a shell cannot give it, since a signal ignored
//                             when the shell started stays ignored
//   --stdin=closed            no standard input at all
//   --stdin=file:PATH         PATH opened as standard input
//   --pieces=N[,N]...         feed the input in pieces of these sizes, in turn,
//                             each only once the child has read all before it
//   --stdout=capture|full|closed|broken
//                             a pipe read here (the default), /dev/full, no
//                             standard output, or a pipe whose reader is gone
//   --time-limit=SECONDS      kill the child after that long (default 60)
//
// It prints "exit N" or "signal N", "maxrss KIB" (the child's peak resident
// memory), then "stdout LENGTH", a line end and the bytes, and "stderr
// LENGTH", a line end and the bytes. Its own exit status is 0 when it could
// run the command, 2 otherwise.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Settings {
    bool ignoreSigpipe = false;
    enum class Input { kPipe, kClosed, kFile } input = Input::kPipe;
    std::string inputFile;
    std::vector<std::size_t> pieces;
    enum class Output { kCapture, kFull, kClosed, kBroken } output = Output::kCapture;
    int timeLimitSeconds = 60;
    char** command = nullptr;  // PROGRAM ARGV0 ARG..., null-terminated
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "run_command: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

[[noreturn]] void Usage(const std::string& what) {
    std::fprintf(stderr, "run_command: %s\n", what.c_str());
    std::exit(2);
}

bool StartsWith(const char* text, const char* prefix, const char** rest) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) {
        return false;
    }
    *rest = text + length;
    return true;
}

std::vector<std::size_t> ParsePieces(const char* text) {
    std::vector<std::size_t> pieces;
    while (*text != '\0') {
        char* end = nullptr;
        const unsigned long long size = std::strtoull(text, &end, 10);
        if (end == text || size == 0 || (*end != ',' && *end != '\0')) {
            Usage(std::string("bad --pieces: ") + text);
        }
        pieces.push_back(static_cast<std::size_t>(size));
        text = *end == ',' ? end + 1 : end;
    }
    return pieces;
}

Settings ParseArguments(char** argv) {
    Settings settings;
    for (char** arg = argv + 1; *arg != nullptr; ++arg) {
        const char* value = nullptr;
        if (std::strcmp(*arg, "--") == 0) {
            if (arg[1] == nullptr || arg[2] == nullptr) {
                Usage("PROGRAM and ARGV0 are needed after --");
            }
            settings.command = arg + 1;
            return settings;
        }
        if (StartsWith(*arg, "--sigpipe=", &value) &&
            (std::strcmp(value, "default") == 0 || std::strcmp(value, "ignore") == 0)) {
            settings.ignoreSigpipe = std::strcmp(value, "ignore") == 0;
        } else if (std::strcmp(*arg, "--stdin=closed") == 0) {
            settings.input = Settings::Input::kClosed;
        } else if (StartsWith(*arg, "--stdin=file:", &value)) {
            settings.input = Settings::Input::kFile;
            settings.inputFile = value;
        } else if (StartsWith(*arg, "--pieces=", &value)) {
            settings.pieces = ParsePieces(value);
        } else if (StartsWith(*arg, "--stdout=", &value)) {
            static const char* const kNames[] = {"capture", "full", "closed", "broken"};
            bool known = false;
            for (int i = 0; i < 4; ++i) {
                if (std::strcmp(value, kNames[i]) == 0) {
                    settings.output = static_cast<Settings::Output>(i);
                    known = true;
                }
            }
            if (!known) {
                Usage(std::string("bad option: ") + *arg);
            }
        } else if (StartsWith(*arg, "--time-limit=", &value)) {
            settings.timeLimitSeconds = std::atoi(value);
        } else {
            Usage(std::string("bad option: ") + *arg);
        }
    }
    Usage("-- PROGRAM ARGV0 is missing");
}

std::string ReadAll(int fd) {
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail("reading this program's standard input");
        }
        if (got == 0) {
            return all;
        }
        all.append(buffer, static_cast<std::size_t>(got));
    }
}

void MakePipe(int (&ends)[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Fail("pipe");
    }
}

// In the child: puts `fd` at `target` (dup2 clears close-on-exec), or closes
// `target` where `fd` is -1.
void Place(int fd, int target) {
    if (fd < 0) {
        close(target);
    } else if (fd == target) {
        fcntl(fd, F_SETFD, 0);
    } else if (dup2(fd, target) < 0) {
        _exit(126);
    }
}

[[noreturn]] void ExecChild(const Settings& settings, int input, int output, int error) {
    Place(input, STDIN_FILENO);
    Place(output, STDOUT_FILENO);
    Place(error, STDERR_FILENO);
    signal(SIGPIPE, settings.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    execv(settings.command[0], settings.command + 1);
    const char* message = "run_command: exec failed\n";
    (void)!write(STDERR_FILENO, message, std::strlen(message));
    _exit(127);
}

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Feeds the child's input, drains its output and error, and returns when
// both are at their end (or the time is up, when it kills the child).
class Session {
public:
    Session(const Settings& settings, std::string input, int inputFd, int outputFd, int errorFd)
        : settings_(settings),
          input_(std::move(input)),
          inputFd_(inputFd),
          outputFd_(outputFd),
          errorFd_(errorFd) {}

    void Run(pid_t child) {
        const double deadline = Now() + settings_.timeLimitSeconds;
        if (inputFd_ >= 0) {
            fcntl(inputFd_, F_SETFL, O_NONBLOCK);
        }
        while (outputFd_ >= 0 || errorFd_ >= 0) {
            if (Now() > deadline) {
                kill(child, SIGKILL);
                timedOut_ = true;
                break;
            }
            Feed();
            Drain();
        }
        Close(inputFd_);
    }

    const std::string& Output() const { return output_; }
    const std::string& Error() const { return error_; }
    bool TimedOut() const { return timedOut_; }

private:
    static void Close(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

    // Whether the child has read every byte written so far.
    bool PipeEmpty() const {
        int unread = 0;
        return ioctl(inputFd_, FIONREAD, &unread) == 0 && unread == 0;
    }

    void Feed() {
        if (inputFd_ < 0) {
            return;
        }
        if (written_ == input_.size()) {
            Close(inputFd_);
            return;
        }
        std::size_t piece = input_.size() - written_;
        if (!settings_.pieces.empty()) {
            if (pieceLeft_ == 0) {
                if (!PipeEmpty()) {
                    return;
                }
                pieceLeft_ = settings_.pieces[pieceIndex_++ % settings_.pieces.size()];
            }
            piece = std::min(piece, pieceLeft_);
        }
        const ssize_t put = write(inputFd_, input_.data() + written_, piece);
        if (put > 0) {
            written_ += static_cast<std::size_t>(put);
            if (!settings_.pieces.empty()) {
                pieceLeft_ -= static_cast<std::size_t>(put);
            }
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            Close(inputFd_);  // EPIPE: the child is done reading
        }
    }

    // Waits for output, or for room in the input pipe; while feeding pieces,
    // only briefly, to look again whether the child has read the last one.
    void Drain() {
        const bool pieces = !settings_.pieces.empty() && inputFd_ >= 0;
        pollfd fds[3] = {
            {outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}, {pieces ? -1 : inputFd_, POLLOUT, 0}};
        const timespec wait = pieces ? timespec{0, 20000} : timespec{0, 50000000};
        if (ppoll(fds, 3, &wait, nullptr) < 0 && errno != EINTR) {
            Fail("poll");
        }
        DrainOne(fds[0], outputFd_, output_);
        DrainOne(fds[1], errorFd_, error_);
    }

    static void DrainOne(const pollfd& polled, int& fd, std::string& into) {
        if (fd < 0 || (polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return;
        }
        char buffer[65536];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            Close(fd);
        }
    }

    const Settings& settings_;
    std::string input_;
    int inputFd_;
    int outputFd_;
    int errorFd_;
    std::size_t written_ = 0;
    std::size_t pieceIndex_ = 0;
    std::size_t pieceLeft_ = 0;
    std::string output_;
    std::string error_;
    bool timedOut_ = false;
};

void PrintBlock(const char* name, const std::string& bytes) {
    std::printf("%s %zu\n", name, bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

int main(int, char** argv) {
    const Settings settings = ParseArguments(argv);
    // This program writes into pipes whose reader may be gone.
    signal(SIGPIPE, SIG_IGN);

    std::string input;
    int childInput = -1;
    int feedEnd = -1;
    if (settings.input == Settings::Input::kPipe) {
        input = ReadAll(STDIN_FILENO);
        int ends[2];
        MakePipe(ends);
        childInput = ends[0];
        feedEnd = ends[1];
    } else if (settings.input == Settings::Input::kFile) {
        childInput = open(settings.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (childInput < 0) {
            Fail(settings.inputFile);
        }
    }

    int childOutput = -1;
    int outputEnd = -1;
    if (settings.output == Settings::Output::kCapture ||
        settings.output == Settings::Output::kBroken) {
        int ends[2];
        MakePipe(ends);
        childOutput = ends[1];
        if (settings.output == Settings::Output::kBroken) {
            close(ends[0]);
        } else {
            outputEnd = ends[0];
        }
    } else if (settings.output == Settings::Output::kFull) {
        childOutput = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (childOutput < 0) {
            Fail("/dev/full");
        }
    }
    int errorEnds[2];
    MakePipe(errorEnds);

    const pid_t child = fork();
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        ExecChild(settings, childInput, childOutput, errorEnds[1]);
    }
    for (const int fd : {childInput, childOutput, errorEnds[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }

    Session session(settings, std::move(input), feedEnd, outputEnd, errorEnds[0]);
    session.Run(child);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            Fail("wait4");
        }
    }
    if (session.TimedOut()) {
        std::printf("timeout\n");
    } else if (WIFEXITED(status)) {
        std::printf("exit %d\n", WEXITSTATUS(status));
    } else {
        std::printf("signal %d\n", WTERMSIG(status));
    }
    std::printf("maxrss %ld\n", usage.ru_maxrss);
    PrintBlock("stdout", session.Output());
    PrintBlock("stderr", session.Error());
    return std::fflush(stdout) == 0 ? 0 : 2;
}
