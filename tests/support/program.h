// Runs a built program as a user would, through the shell, and collects what it printed.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a program's output, without their ends; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The number of line ends in a program's output: 1 for a one-line message.
inline std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Single-quotes a word for the shell.
inline std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct ProgramResult {
    int status;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// `prefix` goes before the program (environment settings), `suffix` after the arguments
// (redirections of its input). Standard output and error are captured through files in `scratch`.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& scratch,
                                const std::string& prefix = "", const std::string& suffix = "") {
    std::string command = prefix + Quote(program);
    for (const auto& arg : args) {
        command += " " + Quote(arg);
    }
    command += " " + suffix + " >" + Quote((scratch / "out").string()) + " 2>" +
               Quote((scratch / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(scratch / "out"),
            ReadFile(scratch / "err")};
}

// A program started in the background (as a user starts a game and then acts on its window),
// with standard output and error in `scratch`/out and `scratch`/err.
struct RunningProgram {
    pid_t pid = -1;
    std::filesystem::path scratch;

    RunningProgram() = default;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    RunningProgram(RunningProgram&& other) noexcept
        : pid(std::exchange(other.pid, -1)), scratch(std::move(other.scratch)) {}

    // The exit status once it has ended, or -1 when it ended abnormally or did not end within
    // `seconds` (it is then killed).
    ProgramResult Wait(double seconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int raw = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &raw, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            raw = -1;
        }
        pid = -1;
        const int status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return {status, ReadFile(scratch / "out"), ReadFile(scratch / "err")};
    }

    ~RunningProgram() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

inline RunningProgram StartProgram(const std::string& program, const std::vector<std::string>& args,
                                   const std::filesystem::path& scratch) {
    RunningProgram running;
    running.scratch = scratch;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that CTest kills on its timeout runs no destructor: the game must not outlive it,
        // or a window game goes on drawing for ever on a machine that is already slow.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        std::vector<char*> argv;
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (!std::freopen((scratch / "out").c_str(), "w", stdout) ||
            !std::freopen((scratch / "err").c_str(), "w", stderr)) {
            _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    running.pid = pid;
    return running;
}

}  // namespace testing_support
