// Whole files by name in one folder: on disk in the data folder, or in memory for tests and for a
// run whose data folder is unusable.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/files.h"

namespace engine::storage {

// Names are plain file names: not empty, no '/', no NUL, not "." or "..", not of the temporary
// form; any other name throws StorageError, so that stored text can never pick a path.
class FileStore {
public:
    virtual ~FileStore() = default;

    // The whole text of `name`, or nothing when there is no such file. Throws StorageError when the
    // file exists but cannot be read, RefusedFileError when it is not a regular file or holds more
    // than `limit`.
    virtual std::optional<std::string> Read(std::string_view name,
                                            const FileLimit& limit) const = 0;
    // A data file of no particular kind: the bound of a save file.
    std::optional<std::string> Read(std::string_view name) const {
        return Read(name, kSaveFileLimit);
    }

    // Replaces `name` with `text` atomically: afterwards it holds either its previous content or
    // the new one, also across a crash. Throws StorageError on failure, with the previous content
    // intact.
    virtual void Write(std::string_view name, std::string_view text) = 0;

    // Removes `name` if it exists. Throws StorageError on failure.
    virtual void Remove(std::string_view name) = 0;

    // Moves `from` over `to`, whatever `from` is (a file refused unread is kept aside this way).
    // Throws StorageError on failure, with both names as they were.
    virtual void Rename(std::string_view from, std::string_view to) = 0;

    // Where `name` lives, for messages: a path, or "memory:<name>".
    virtual std::string Where(std::string_view name) const = 0;
};

// Throws StorageError unless `name` is acceptable as above.
void CheckFileName(std::string_view name);

class DiskFileStore final : public FileStore {
public:
    // Creates `folder` if needed and removes the temporary files an earlier run left in it. Throws
    // StorageError when the folder cannot be created. A write finding the folder gone (deleted
    // while the game runs) creates it again.
    explicit DiskFileStore(std::filesystem::path folder, Durability durability = Durability::Sync);

    const std::filesystem::path& folder() const { return folder_; }

    using FileStore::Read;
    std::optional<std::string> Read(std::string_view name, const FileLimit& limit) const override;
    void Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    void Rename(std::string_view from, std::string_view to) override;
    std::string Where(std::string_view name) const override;

private:
    std::filesystem::path folder_;
    Durability durability_;
};

class MemoryFileStore final : public FileStore {
public:
    using FileStore::Read;
    std::optional<std::string> Read(std::string_view name, const FileLimit& limit) const override;
    void Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    void Rename(std::string_view from, std::string_view to) override;
    std::string Where(std::string_view name) const override;

    // While set, Write, Remove and Rename throw StorageError and change nothing, as a full or
    // read-only disk would; ReadsFail does the same for Read.
    void SetWritesFail(bool fail) { writesFail_ = fail; }
    void SetReadsFail(bool fail) { readsFail_ = fail; }
    int writeCount() const { return writeCount_; }

    const std::map<std::string, std::string, std::less<>>& files() const { return files_; }

private:
    std::map<std::string, std::string, std::less<>> files_;
    bool writesFail_ = false;
    bool readsFail_ = false;
    int writeCount_ = 0;
};

// The process's data files: a DiskFileStore on DataFolder(), made on first use, unless one was
// installed. Throws StorageError when the data folder cannot be created (the next call tries
// again).
FileStore& DataFiles();

// Installs the store that DataFiles() returns from now on; null returns to the data folder on disk
// (made anew on next use, so a changed SetDataFolder takes effect). Also drops the process-wide
// settings store, which lives on the data files.
void SetDataFiles(std::shared_ptr<FileStore> files);

}  // namespace engine::storage
