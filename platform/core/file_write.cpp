#include "platform/core/file_write.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

Result<std::FILE*> OpenForWriting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        // What a non-blocking open of a FIFO without a reader says, in the player's words.
        return Failure{error == ENXIO ? "it is a FIFO that nobody reads"
                                      : std::generic_category().message(error)};
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return Failure{std::generic_category().message(error)};
    }
    return file;
}

}  // namespace engine
