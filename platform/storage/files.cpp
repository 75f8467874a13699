/*
 * Reads whole files and replaces them so that a reader of the target name sees the old text or the
 * new one. A replacement writes a temporary file beside the target, syncs it, renames it over the
 * target and syncs the folder, in that order. The temporary's name carries the process id, which
 * lets a later cleanup tell abandoned files from those of a running process. Armed faults, shared
 * by all threads, are taken at the matching steps and reported through the same error path as real
 * failures.
 */
#include "platform/storage/files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/storage/fault_injection.h"
#include "platform/storage/storage_error.h"

namespace engine::storage {
namespace {

namespace fs = std::filesystem;

// Used both to build temporary names and to recognise them. After a change, leftovers with the old
// marker would no longer be found.
constexpr std::string_view kTempMarker = ".tmp.";

// Armed faults: one errno per step (0 for none), and whether the next write is cut short.
struct Faults {
    // Indexed by the value of WriteStep, from Open at 0 to Rename at 3, so a new step needs a
    // longer array.
    std::atomic<int> steps[4] = {0, 0, 0, 0};
    std::atomic<bool> shortWrite{false};
};

Faults& ArmedFaults() {
    static Faults faults;
    return faults;
}

const engine::StaticReset resetFaults([] { ClearWriteFaults(); });

// The errno armed for `step`, disarming it; 0 when none is armed.
int TakeFault(WriteStep step) {
    // exchange reads and clears in one step, so two threads cannot both take the same fault.
    return ArmedFaults().steps[static_cast<int>(step)].exchange(0);
}

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// The error comes in as an argument, so errno is copied before building the message can change it.
[[noreturn]] void Fail(std::string_view what, const fs::path& path, int error) {
    throw StorageError(std::string(what) + " " + path.string() + ": " + Reason(error));
}

// Closes a descriptor on every path out of a function; Release() hands the duty back.
class Descriptor {
public:
    // Takes a negative descriptor too, so callers can wrap the result of open first and test get()
    // afterwards.
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and reports the result: a write error can surface only at close on some systems.
    int Close() {
        const int result = ::close(fd_);
        // Cleared even when close failed, since the number may soon belong to another file and the
        // destructor must not close it.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Accepts digits only, to the very end: "12x", "-1" and a number too large for unsigned long all
// give false.
bool ParseNumber(std::string_view text, unsigned long& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The process id inside a temporary file's name, if the name has the temporary form.
std::optional<unsigned long> TemporaryOwner(std::string_view fileName) {
    // For "save.dat.tmp.4711.3" the marker is at 8, the rest is "4711.3", and the result is 4711.
    // Searching from the end copes with a target whose own name contains the marker.
    const std::size_t marker = fileName.rfind(kTempMarker);
    // A marker at 0 leaves no target name, so ".tmp.1.2" is not a temporary.
    if (marker == std::string_view::npos || marker == 0) {
        return std::nullopt;
    }
    const std::string_view rest = fileName.substr(marker + kTempMarker.size());
    const std::size_t dot = rest.find('.');
    unsigned long pid = 0;
    unsigned long counter = 0;
    if (dot == std::string_view::npos || !ParseNumber(rest.substr(0, dot), pid) ||
        !ParseNumber(rest.substr(dot + 1), counter)) {
        return std::nullopt;
    }
    return pid;
}

bool ProcessIsRunning(unsigned long pid) {
    // kill treats 0 and negative ids as process groups, and an id too large for pid_t could turn
    // negative in the cast. Signal 0 below only tests for existence.
    if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) {
        return false;
    }
    // EPERM means the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void WriteAll(int fd, std::string_view text, const fs::path& path) {
    const char* data = text.data();
    std::size_t left = text.size();
    if (const int error = TakeFault(WriteStep::Write)) {
        Fail("cannot write", path, error);
    }
    if (ArmedFaults().shortWrite.exchange(false)) {
        // Five bytes give a half of 2 and one byte gives 0, in which case nothing is written, but
        // the call still fails with ENOSPC.
        const std::size_t half = left / 2;
        if (half > 0 && ::write(fd, data, half) < 0) {
            Fail("cannot write", path, errno);
        }
        Fail("cannot write", path, ENOSPC);
    }
    // write may take fewer bytes than offered: if it takes 4 of 10, data moves on by 4 and 6 are
    // left. After EINTR the same bytes are offered again. An empty text skips the loop and leaves
    // an empty file.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("cannot write", path, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Syncing a file does not cover its entry in the folder, so the rename needs a sync of its own.
void SyncFolder(const fs::path& folder, const fs::path& target) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        Fail("replaced the file but cannot open its folder to sync it:", target, errno);
    }
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) {
        Fail("replaced the file but cannot sync its folder:", target, errno);
    }
}

}  // namespace

std::optional<std::string> ReadTextFileIfExists(const fs::path& path, const FileLimit& limit) {
    FileRead read = ReadWholeFile(path, limit);
    switch (read.outcome) {
        case FileRead::Outcome::Read:
            // text is a member of read, so without std::move it would be copied.
            return std::move(read.text);
        case FileRead::Outcome::Missing:
            return std::nullopt;
        case FileRead::Outcome::Refused:
            throw RefusedFileError(read.problem);
        case FileRead::Outcome::Failed:
            break;
    }
    throw StorageError(read.problem);
}

std::string ReadTextFile(const fs::path& path, const FileLimit& limit) {
    std::optional<std::string> text = ReadTextFileIfExists(path, limit);
    if (!text) {
        Fail("cannot open", path, ENOENT);
    }
    return std::move(*text);
}

void WriteTextFileAtomic(const fs::path& path, std::string_view text, Durability durability) {
    // One counter for all threads; together with the process id it keeps simultaneous writes to
    // the same target on separate temporaries.
    static std::atomic<unsigned long> counter{0};
    if (!path.has_filename()) {
        throw StorageError("cannot write " + path.string() + ": not a file name");
    }
    // A bare "save.dat" has an empty parent, which could not be opened for the sync, so "." stands
    // in.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // Extending the target's own path keeps the temporary in the same folder, and rename needs
    // both names on one file system.
    fs::path temp = path;
    temp += std::string(kTempMarker) + std::to_string(::getpid()) + "." +
            std::to_string(counter.fetch_add(1));

    if (const int error = TakeFault(WriteStep::Open)) {
        Fail("cannot create a temporary file for", path, error);
    }
    // O_EXCL refuses a name that already exists instead of overwriting it. This comes before the
    // try block because a failure here has created nothing to unlink.
    Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        Fail("cannot create a temporary file for", path, errno);
    }
    try {
        WriteAll(file.get(), text, path);
        // With NoSync an armed Sync fault is not taken and stays armed.
        if (durability == Durability::Sync) {
            if (const int error = TakeFault(WriteStep::Sync)) {
                Fail("cannot sync", path, error);
            }
            // Must come before the rename; otherwise a power loss could leave the target's name on
            // data that never reached the disk.
            if (::fsync(file.get()) != 0) {
                Fail("cannot sync", path, errno);
            }
        }
        if (file.Close() != 0) {
            Fail("cannot write", path, errno);
        }
        if (const int error = TakeFault(WriteStep::Rename)) {
            Fail("cannot replace", path, error);
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            Fail("cannot replace", path, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Outside the try block because the temporary name is gone after the rename. An error from
    // here on means the new text is already in place.
    if (durability == Durability::Sync) {
        SyncFolder(folder, path);
    }
}

// Arming a step again replaces its earlier error, and an error of 0 disarms it.
void FailNextWrite(WriteStep step, int error) {
    ArmedFaults().steps[static_cast<int>(step)].store(error);
}

// If a Write fault is armed as well, that one fires first and the shortening waits for the
// following write.
void ShortenNextWrite() {
    ArmedFaults().shortWrite.store(true);
}

void ClearWriteFaults() {
    for (std::atomic<int>& step : ArmedFaults().steps) {
        step.store(0);
    }
    ArmedFaults().shortWrite.store(false);
}

bool IsTemporaryFileName(std::string_view fileName) {
    return TemporaryOwner(fileName).has_value();
}

int RemoveLeftoverTemporaries(const fs::path& folder) {
    const unsigned long self = static_cast<unsigned long>(::getpid());
    int removed = 0;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        // A folder that does not exist yet has no leftovers, so this case gives no warning.
        if (error != std::errc::no_such_file_or_directory) {
            engine::Log::Warning("cannot look for leftover temporary files in " + folder.string() +
                                 ": " + error.message());
        }
        return 0;
    }
    // Stepped with an error code: a range-for would throw filesystem_error on a failed read of the
    // folder, where this function promises warnings only.
    std::error_code step;
    // A failed increment turns entries into the end iterator, so the loop stops and step keeps the
    // error for the check below.
    for (; entries != fs::directory_iterator(); entries.increment(step)) {
        const fs::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().string();
        const std::optional<unsigned long> owner = TemporaryOwner(name);
        if (!owner || !entry.is_regular_file(error)) {
            continue;
        }
        // A file with this process's own id passes, as it must come from an earlier process that
        // had the same number. One whose id now belongs to another running process is kept.
        if (*owner != self && ProcessIsRunning(*owner)) {
            continue;
        }
        // remove gives false without an error when the file is already gone; that is neither
        // counted nor reported.
        if (fs::remove(entry.path(), error)) {
            ++removed;
        } else if (error) {
            engine::Log::Warning("cannot remove the leftover temporary file " +
                                 entry.path().string() + ": " + error.message());
        }
    }
    if (step) {
        engine::Log::Warning("cannot finish looking for leftover temporary files in " +
                             folder.string() + ": " + step.message());
    }
    return removed;
}

}  // namespace engine::storage
