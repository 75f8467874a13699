/*
 * Stores whole texts under plain file names, either in a folder on disk or in a map in memory, and
 * holds the one store the process shares. Reads, writes, removals and renames check the name
 * before they touch anything. The disk store leaves reading and atomic replacement to the
 * whole-file functions, while the memory store can be told to fail. DataFiles makes the shared
 * store on first use, and SetDataFiles swaps it and then drops the settings built on the old one.
 */
#include "platform/storage/file_store.h"

#include <cerrno>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/detail/process_stores.h"
#include "platform/storage/storage_error.h"

namespace engine::storage {
namespace {

namespace fs = std::filesystem;

struct ProcessFiles {
    std::mutex mutex;
    std::shared_ptr<FileStore> files;
};

ProcessFiles& TheProcessFiles() {
    static ProcessFiles process;
    return process;
}

// Going through SetDataFiles rather than clearing the pointer also drops the settings store.
const engine::StaticReset resetFiles([] { SetDataFiles(nullptr); });

}  // namespace

// A NUL is refused because the system calls would end the path there. Names of the temporary form
// are refused because the cleanup of leftovers could delete them: "save.dat.tmp.4711.3" throws,
// while "save.dat.tmp.x" passes.
void CheckFileName(std::string_view name) {
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find('/') == std::string_view::npos &&
                       name.find('\0') == std::string_view::npos;
    if (!plain || IsTemporaryFileName(name)) {
        throw StorageError("not a plain file name: \"" + std::string(name) + "\"");
    }
}

DiskFileStore::DiskFileStore(fs::path folder, Durability durability)
    : folder_(std::move(folder)), durability_(durability) {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        throw StorageError("cannot create the folder " + folder_.string() + ": " + error.message());
    }
    // This also removes temporaries bearing this process's own id, so build the store before
    // anything in this process writes to the folder.
    RemoveLeftoverTemporaries(folder_);
}

std::optional<std::string> DiskFileStore::Read(std::string_view name,
                                               const FileLimit& limit) const {
    CheckFileName(name);
    return ReadTextFileIfExists(folder_ / name, limit);
}

void DiskFileStore::Write(std::string_view name, std::string_view text) {
    CheckFileName(name);
    std::error_code error;
    if (!fs::is_directory(folder_, error)) {
        // Deleted while the game runs: every later save would fail without it.
        fs::create_directories(folder_, error);
        if (error) {
            throw StorageError("cannot write " + Where(name) +
                               ": its folder is gone and cannot be "
                               "created again: " +
                               error.message());
        }
    }
    WriteTextFileAtomic(folder_ / name, text, durability_);
}

void DiskFileStore::Rename(std::string_view from, std::string_view to) {
    CheckFileName(from);
    CheckFileName(to);
    // On POSIX, rename replaces an existing target in one step, so `to` is never missing in
    // between.
    if (::rename((folder_ / from).c_str(), (folder_ / to).c_str()) != 0) {
        throw StorageError("cannot move " + Where(from) + " to " + Where(to) + ": " +
                           std::generic_category().message(errno));
    }
}

void DiskFileStore::Remove(std::string_view name) {
    CheckFileName(name);
    const fs::path path = folder_ / name;
    // A file that is already gone counts as removed, so calling this twice is harmless.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw StorageError("cannot remove " + path.string() + ": " +
                           std::generic_category().message(errno));
    }
}

std::string DiskFileStore::Where(std::string_view name) const {
    return (folder_ / name).string();
}

std::optional<std::string> MemoryFileStore::Read(std::string_view name,
                                                 const FileLimit& limit) const {
    CheckFileName(name);
    if (readsFail_) {
        throw StorageError("cannot read " + Where(name) + ": reads are set to fail");
    }
    const auto found = files_.find(name);
    if (found == files_.end()) {
        return std::nullopt;
    }
    // A text of exactly limit.bytes is still returned; one byte more is refused.
    if (found->second.size() > limit.bytes) {
        throw RefusedFileError("cannot read " + Where(name) + ": it is " +
                               std::to_string(found->second.size()) + " bytes, more than the " +
                               std::to_string(limit.bytes) + " " + std::string(limit.kind) +
                               " may hold");
    }
    return found->second;
}

void MemoryFileStore::Write(std::string_view name, std::string_view text) {
    CheckFileName(name);
    if (writesFail_) {
        throw StorageError("cannot write " + Where(name) + ": writes are set to fail");
    }
    files_.insert_or_assign(std::string(name), std::string(text));
    // Counts successful calls of Write only; Remove and Rename leave it alone.
    ++writeCount_;
}

void MemoryFileStore::Remove(std::string_view name) {
    CheckFileName(name);
    if (writesFail_) {
        throw StorageError("cannot remove " + Where(name) + ": writes are set to fail");
    }
    // The map's std::less<> comparator allows a lookup by string_view without building a string.
    const auto found = files_.find(name);
    if (found != files_.end()) {
        files_.erase(found);
    }
}

void MemoryFileStore::Rename(std::string_view from, std::string_view to) {
    CheckFileName(from);
    CheckFileName(to);
    if (writesFail_) {
        throw StorageError("cannot move " + Where(from) + ": writes are set to fail");
    }
    auto found = files_.find(from);
    if (found == files_.end()) {
        throw StorageError("cannot move " + Where(from) + ": no such file");
    }
    // The text is taken out before erase destroys its entry. Inserting afterwards also makes a
    // rename onto the same name keep the text.
    std::string text = std::move(found->second);
    files_.erase(found);
    files_.insert_or_assign(std::string(to), std::move(text));
}

std::string MemoryFileStore::Where(std::string_view name) const {
    return "memory:" + std::string(name);
}

// The mutex guards the choice of store, not later work on it. The reference stays good only while
// that store is alive, so do not keep it across SetDataFiles. If building the store throws, files
// stays null and the next call starts again.
FileStore& DataFiles() {
    ProcessFiles& process = TheProcessFiles();
    std::lock_guard lock(process.mutex);
    if (!process.files) {
        process.files = std::make_shared<DiskFileStore>(DataFolder());
    }
    return *process.files;
}

// The new store goes in before the settings are dropped, so settings built afterwards use it. The
// inner block releases the mutex first, so that ForgetSettings does not run with it held.
void SetDataFiles(std::shared_ptr<FileStore> files) {
    {
        ProcessFiles& process = TheProcessFiles();
        std::lock_guard lock(process.mutex);
        process.files = std::move(files);
    }
    detail::ForgetSettings();
}

}  // namespace engine::storage
