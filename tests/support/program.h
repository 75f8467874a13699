// Runs a built program as a user would, through the shell, and collects what it printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace testing_support {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

}  // namespace testing_support
