/*
 * Opens a path once and then decides everything from that open descriptor: first its kind, then
 * its declared size, then the bytes as they arrive. Whatever the outcome, the caller gets one
 * FileRead; the failures are worded by Problem, which leaves the text empty, so a partly read file
 * is not handed on.
 */
#include "platform/core/file_read.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

FileRead Problem(FileRead::Outcome outcome, const std::filesystem::path& path,
                 const std::string& why) {
    FileRead result;
    result.outcome = outcome;
    result.problem = "cannot read " + path.string() + ": " + why;
    return result;
}

FileRead TooLarge(const std::filesystem::path& path, std::size_t size, const FileLimit& limit) {
    return Problem(FileRead::Outcome::Refused, path,
                   "it is " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(limit.bytes) + " " + std::string(limit.kind) + " may hold");
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path, const FileLimit& limit) {
    // Non-blocking so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // ENOENT also covers a missing folder on the way and a link that points nowhere.
        if (error == ENOENT)
            return Problem(FileRead::Outcome::Missing, path, "no such file");
        return Problem(FileRead::Outcome::Failed, path, std::generic_category().message(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    // Asking the descriptor, not the path, keeps the checks on the very file that is read below,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        return Problem(FileRead::Outcome::Failed, path, std::generic_category().message(errno));
    if (!S_ISREG(info.st_mode)) {
        return Problem(FileRead::Outcome::Refused, path,
                       "it is " + KindOf(info.st_mode) + ", not a regular file");
    }
    const auto declared = static_cast<std::size_t>(info.st_size);
    if (declared > limit.bytes)
        return TooLarge(path, declared, limit);

    FileRead result;
    result.outcome = FileRead::Outcome::Read;
    // The declared size only sets the capacity; the loop reads on to the end of the file, which
    // may have grown or shrunk.
    result.text.reserve(declared);
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Problem(FileRead::Outcome::Failed, path, std::generic_category().message(errno));
        }
        if (got == 0)
            break;
        result.text.append(buffer, static_cast<std::size_t>(got));
        // A file of exactly the limit passes; the text overshoots it by at most one buffer before
        // reading stops.
        if (result.text.size() > limit.bytes)
            return TooLarge(path, result.text.size(), limit);
    }
    return result;
}

}  // namespace engine
