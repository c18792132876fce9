// SPDX-License-Identifier: MIT
// Counts the instructions a program executes between its first two
// breakpoints (int3), by single-stepping it with ptrace: a deterministic
// count, where valgrind cannot run the code and the machine offers no
// hardware counters. Whatever the program does before the first breakpoint
// (loading, binding symbols, a first call that reads the CPU's features) and
// after the second is not counted; after the second the program runs on
// untraced, so that a sanitizer's exit checks, which refuse to run under
// ptrace, still work.
//
//   ptrace_count PROGRAM [ARGUMENTS...]
//
// Prints "instructions: N" and exits 0 if the program then exits with 0.
// Exits 77 where ptrace is not available (under qemu-user, for one), 1 on
// any other failure. x86-64 only.

#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoPtrace = 77;
constexpr unsigned char kInt3 = 0xCC;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ptrace_count: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// Waits for the traced child to stop; returns the stopping signal. Fails if
// it ended instead.
int WaitForStop(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) Fail("waitpid");
    if (!WIFSTOPPED(status)) {
        std::fprintf(stderr, "ptrace_count: the program ended before its second breakpoint\n");
        std::exit(1);
    }
    return WSTOPSIG(status);
}

// Runs the child on to its next breakpoint, passing on any other signal.
void ContinueToBreakpoint(pid_t child) {
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_CONT, child, nullptr, signal) != 0) Fail("PTRACE_CONT");
        signal = WaitForStop(child);
        if (signal == SIGTRAP) return;
    }
}

bool AtBreakpoint(pid_t child) {
    user_regs_struct registers{};
    if (ptrace(PTRACE_GETREGS, child, nullptr, &registers) != 0) Fail("PTRACE_GETREGS");
    errno = 0;
    const long word = ptrace(PTRACE_PEEKTEXT, child, registers.rip, nullptr);
    if (errno != 0) Fail("PTRACE_PEEKTEXT");
    return static_cast<unsigned char>(word & 0xFF) == kInt3;
}

// Single-steps the child from one breakpoint to the next, which it then
// executes; returns the instructions in between.
long StepToBreakpoint(pid_t child) {
    long instructions = 0;
    while (!AtBreakpoint(child)) {
        if (ptrace(PTRACE_SINGLESTEP, child, nullptr, 0) != 0) Fail("PTRACE_SINGLESTEP");
        if (WaitForStop(child) != SIGTRAP) {
            std::fprintf(stderr, "ptrace_count: a signal arrived inside the counted window\n");
            std::exit(1);
        }
        ++instructions;
    }
    ContinueToBreakpoint(child);
    return instructions;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ptrace_count PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) Fail("fork");
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNoPtrace);
        execv(argv[1], argv + 1);
        std::fprintf(stderr, "ptrace_count: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(1);
    }
    // The child stops once it has loaded the program, or exits at once where
    // it cannot be traced.
    int status = 0;
    if (waitpid(child, &status, 0) != child) Fail("waitpid");
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoPtrace) {
        std::printf("ptrace is not available here (qemu-user, for one, has none)\n");
        return kNoPtrace;
    }
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) {
        std::fprintf(stderr, "ptrace_count: the program did not start under the tracer\n");
        return 1;
    }
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_EXITKILL) != 0) {
        Fail("PTRACE_SETOPTIONS");
    }
    ContinueToBreakpoint(child);
    const long instructions = StepToBreakpoint(child);
    if (ptrace(PTRACE_DETACH, child, nullptr, 0) != 0) Fail("PTRACE_DETACH");
    if (waitpid(child, &status, 0) != child) Fail("waitpid");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ptrace_count: the program failed after its breakpoints\n");
        return 1;
    }
    std::printf("instructions: %ld\n", instructions);
    return 0;
}
