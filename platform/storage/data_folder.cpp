/*
 * Decides which folder holds the game's files and gets it ready. SetDataFolder records a choice in
 * state shared by the whole process. DataFolder reads that choice under the same mutex, or
 * searches the environment and then the password database when there is none. It then creates the
 * folder and clears old temporary files, which is why callers should ask it for the path rather
 * than build one.
 */
#include "platform/storage/data_folder.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/storage/files.h"
#include "platform/storage/storage_error.h"

namespace engine::storage {
namespace {

namespace fs = std::filesystem;

struct FolderState {
    std::mutex mutex;
    fs::path chosen;    // empty: the default
    fs::path prepared;  // the folder last cleaned of leftovers
};

FolderState& State() {
    static FolderState state;
    return state;
}

const engine::StaticReset resetFolder([] { SetDataFolder({}); });

// The password database's home folder, for processes started without HOME.
std::optional<fs::path> HomeFromPasswordDatabase() {
    // sysconf gives -1 when the system names no size, hence the fallback below.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the path has to be built before buffer goes away.
    return fs::path(found->pw_dir);
}

}  // namespace

void SetDataFolder(const fs::path& folder) {
    fs::path absolute;
    if (!folder.empty()) {
        std::error_code error;
        absolute = fs::absolute(folder, error);
        if (error) {
            throw StorageError("cannot use the data folder " + folder.string() + ": " +
                               error.message());
        }
    }
    FolderState& state = State();
    std::lock_guard lock(state.mutex);
    // An empty path stays empty here and so means the default. With /home/u as the working folder,
    // "a/../data" is stored as /home/u/data.
    state.chosen = absolute.lexically_normal();
}

fs::path DefaultDataFolder(const std::function<const char*(const char*)>& getEnv) {
    const auto lookUp = [&](const char* name) -> const char* {
        return getEnv ? getEnv(name) : std::getenv(name);
    };
    const char* dataHome = lookUp("XDG_DATA_HOME");
    // An empty variable fails this test just as a relative one does, and the search moves on to
    // HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return fs::path(dataHome) / kDataFolderName;
    }
    const char* home = lookUp("HOME");
    if (home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / kDataFolderName;
    }
    if (std::optional<fs::path> fromDatabase = HomeFromPasswordDatabase()) {
        return *fromDatabase / ".local" / "share" / kDataFolderName;
    }
    throw StorageError(
        "cannot find a data folder: XDG_DATA_HOME and HOME are unset; give one with --data-dir");
}

fs::path DataFolder() {
    FolderState& state = State();
    std::lock_guard lock(state.mutex);
    const fs::path folder = state.chosen.empty() ? DefaultDataFolder() : state.chosen;
    // Made again if it went away while the game ran; cleaned once, before this run writes in it.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw StorageError("cannot create the data folder " + folder.string() + ": " +
                           error.message());
    }
    if (!fs::is_directory(folder, error)) {
        throw StorageError("cannot use the data folder " + folder.string() + ": not a folder");
    }
    // Only the last folder is remembered, so going from one folder to another and back cleans the
    // first one again.
    if (folder != state.prepared) {
        RemoveLeftoverTemporaries(folder);
        state.prepared = folder;
    }
    return folder;
}

}  // namespace engine::storage
