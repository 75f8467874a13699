// Whole-file text reading and crash-safe replacement of files on disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/file_read.h"

namespace engine::storage {

// Whether a replacement waits for the disk. Sync is the default and what the game uses; NoSync
// exists so that a benchmark can tell the cost of the writes from the cost of the syncs.
enum class Durability { Sync, NoSync };

// The whole content of `path`, byte for byte. Throws StorageError naming the path when the file is
// missing or cannot be read, and RefusedFileError when it is not a regular file or holds more than
// `limit` (see ReadWholeFile: nothing blocks).
std::string ReadTextFile(const std::filesystem::path& path, const FileLimit& limit);

// As ReadTextFile, but a missing file gives nothing instead of an error.
std::optional<std::string> ReadTextFileIfExists(const std::filesystem::path& path,
                                                const FileLimit& limit);

// Replaces `path` with `text` so that a crash or power loss at any moment leaves either the old or
// the new content, never a mix or an empty file: the text goes to a temporary file in the same
// folder, which is flushed and synced, renamed over `path`, and the folder is synced.
// Throws StorageError naming the path on failure; the previous content is then untouched and the
// temporary file removed (a crash leaves it behind for RemoveLeftoverTemporaries).
void WriteTextFileAtomic(const std::filesystem::path& path, std::string_view text,
                         Durability durability = Durability::Sync);

// Temporary files are named "<target name>.tmp.<process id>.<counter>", e.g. "save.dat.tmp.4711.3".
bool IsTemporaryFileName(std::string_view fileName);

// Removes the temporary files that writers killed mid-write left in `folder` (only files named as
// above, only of processes that are no longer running or of this process, which must not be writing
// in the folder yet). Returns how many were removed; one that cannot be removed is reported as a
// warning and skipped.
int RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace engine::storage
