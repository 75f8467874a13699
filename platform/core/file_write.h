// Opening a file the game writes as it goes (a session's recording) in a place that a player or a
// bot may have given a FIFO or a device.
#pragma once

#include <cstdio>
#include <filesystem>

#include "platform/base/error.h"

namespace engine {

// Creates or empties `path` and opens it for writing without ever blocking: a FIFO that nobody
// reads is refused at once instead of holding the game, and a write that its reader is too slow
// for fails instead of holding a frame. The failure says why, without the path. The caller
// closes the file.
Result<std::FILE*> OpenForWriting(const std::filesystem::path& path);

}  // namespace engine
