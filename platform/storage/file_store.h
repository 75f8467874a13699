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
    // file exists but cannot be read.
    virtual std::optional<std::string> Read(std::string_view name) const = 0;

    // Replaces `name` with `text` atomically: afterwards it holds either its previous content or
    // the new one, also across a crash. Throws StorageError on failure, with the previous content
    // intact.
    virtual void Write(std::string_view name, std::string_view text) = 0;

    // Removes `name` if it exists. Throws StorageError on failure.
    virtual void Remove(std::string_view name) = 0;

    // Where `name` lives, for messages: a path, or "memory:<name>".
    virtual std::string Where(std::string_view name) const = 0;
};

// Throws StorageError unless `name` is acceptable as above.
void CheckFileName(std::string_view name);

class DiskFileStore final : public FileStore {
public:
    // Creates `folder` if needed and removes the temporary files an earlier run left in it. Throws
    // StorageError when the folder cannot be created.
    explicit DiskFileStore(std::filesystem::path folder, Durability durability = Durability::Sync);

    const std::filesystem::path& folder() const { return folder_; }

    std::optional<std::string> Read(std::string_view name) const override;
    void Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    std::string Where(std::string_view name) const override;

private:
    std::filesystem::path folder_;
    Durability durability_;
};

class MemoryFileStore final : public FileStore {
public:
    std::optional<std::string> Read(std::string_view name) const override;
    void Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    std::string Where(std::string_view name) const override;

    // While set, Write and Remove throw StorageError and change nothing, as a full or read-only
    // disk would; ReadsFail does the same for Read.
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
