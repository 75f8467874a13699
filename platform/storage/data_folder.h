// Where the game keeps its files: the save file, the settings store and local logs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine::storage {

// The folder given by the application's --data-dir; an empty path returns to the default. Relative
// paths are made absolute now, so that a later change of the working folder does not move the data.
void SetDataFolder(const std::filesystem::path& folder);

// Folder name inside the user's data home.
inline constexpr const char* kDataFolderName = "noughts-and-shots";

// The default folder: $XDG_DATA_HOME/noughts-and-shots when that variable holds an absolute path
// (relative ones are ignored, as the XDG rules say), else ~/.local/share/noughts-and-shots.
// `getEnv` stands for std::getenv so that tests can vary the environment. Throws StorageError when
// neither a data home nor a home folder is known.
std::filesystem::path DefaultDataFolder(
    const std::function<const char*(const char*)>& getEnv = nullptr);

// The folder in use (the one set, else the default). It is created on the first call for it, and
// temporary files that an earlier run left behind are then removed. Throws StorageError when the
// folder cannot be created; the next call tries again.
std::filesystem::path DataFolder();

}  // namespace engine::storage
