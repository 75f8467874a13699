/*
 * Runs Xvfb as a child process for as long as a VirtualDisplay object lives. Start finds the
 * program, forks, and waits on a pipe for the display number that the server reports; only then
 * does it point DISPLAY at the new server. The destructor stops the server and puts the old
 * DISPLAY back. DISPLAY is shared by the whole process, so overlapping displays must be destroyed
 * in reverse order of their creation.
 */
#include "tests/support/display/virtual_display.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {

namespace {
// The first executable match in PATH order wins; an empty result means that none was found.
std::string FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

// Waits for the process to end after asking it to, so that no zombie is left behind.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}
}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(std::string& why, const std::string& screen) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        why = "Xvfb is not installed (Debian package xvfb)";
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "cannot make a pipe for Xvfb";
        return nullptr;
    }
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    // Without -noreset it restarts whenever its last client leaves, refusing the next one
    // meanwhile.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{xvfb,   "-displayfd", fd,    "-screen", "0",
                                  screen, "-nolisten",  "tcp", "-noreset"};
    // These pointers lead into the strings of args, which must stay unchanged until execv. Both
    // lists are built before the fork, so the child need not allocate memory.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test, even one that CTest kills on its timeout.
        const int quiet = open("/dev/null", O_WRONLY);
        // The death signal is not sent if the parent died before this call; the changed parent pid
        // reveals that case.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent || quiet < 0 ||
            dup2(quiet, 2) < 0) {
            _exit(127);
        }
        close(fds[0]);
        execv(xvfb.c_str(), argv.data());
        _exit(127);
    }
    // While this copy of the write end is open, a server that dies early would not show up as end
    // of file, and the poll would wait out its timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = "cannot start " + xvfb;
        return nullptr;
    }
    std::string number;
    pollfd reader{fds[0], POLLIN, 0};
    // The 20 seconds apply to each byte, not to the whole number. Reading "99" and a newline gives
    // the display name ":99".
    while (poll(&reader, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        Stop(pid);
        why = "Xvfb did not start";
        return nullptr;
    }
    // Copied into the object before setenv, which may invalidate the pointer from getenv.
    const char* previous = std::getenv("DISPLAY");
    auto display = std::unique_ptr<VirtualDisplay>(
        new VirtualDisplay(pid, ":" + number, previous ? previous : "", previous != nullptr));
    setenv("DISPLAY", display->name_.c_str(), 1);
    return display;
}

VirtualDisplay::VirtualDisplay(pid_t pid, std::string name, std::string previous, bool hadPrevious)
    : pid_(pid),
      name_(std::move(name)),
      previous_(std::move(previous)),
      hadPrevious_(hadPrevious) {}

VirtualDisplay::~VirtualDisplay() {
    Stop(pid_);
    if (hadPrevious_) {
        setenv("DISPLAY", previous_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace engine::testing
