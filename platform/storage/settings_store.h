// The key-value settings store of integers, kept as a small JSON file among the data files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine::storage {

class FileStore;

class SettingsStore {
public:
    inline static constexpr std::string_view kFileName = "settings.json";

    // Reads the settings from `fileName` in `files`, which must outlive the store. A file that is
    // not a JSON object of 32-bit integers, not a regular file or larger than kSettingsFileLimit is
    // first kept aside as "<fileName>.corrupt" and reported
    // as a warning; the store then starts empty. When it cannot be kept aside (or cannot be read at
    // all), the store still works in memory but leaves the file alone for the rest of the run, so
    // that nothing the player had is overwritten.
    explicit SettingsStore(FileStore& files, std::string fileName = std::string(kFileName));

    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const;

    // Both write the file at once when they change the store. A failed write is reported as a
    // warning and the change kept in memory; the next call of either (changing or not), or Save(),
    // writes again.
    void SetInt(std::string_view key, int value);
    void DeleteKey(std::string_view key);

    // Writes the store if a change has not reached the file yet. True when the file is up to date.
    bool Save();

    // Whether changes reach the file (false after an unreadable file could not be kept aside).
    bool persistent() const { return persistent_; }

private:
    void Changed();

    FileStore& files_;
    std::string fileName_;
    std::map<std::string, int, std::less<>> values_;
    bool persistent_ = true;
    bool unsaved_ = false;
    // A folder that takes no writes fails every change: the first failure is reported, and the
    // write that succeeds again says so, with nothing in between.
    bool lastWriteFailed_ = false;
};

// The process's settings store, on DataFiles(). When the data files cannot be opened, it is a store
// in memory for the rest of the run, and that is reported as a warning once.
SettingsStore& Settings();

}  // namespace engine::storage
