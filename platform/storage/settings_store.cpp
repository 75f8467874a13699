/*
 * Keeps named integers in a map in memory and mirrors them to one JSON object in a file. The
 * constructor loads the file once; lookups then use the map alone, while a change marks it unsaved
 * and rewrites the whole file. Storage and JSON errors are logged rather than thrown, and
 * persistent_ turns writing off where a save could destroy settings that were not loaded. unsaved_
 * stays set until a write succeeds, so later calls retry. Settings() builds the process's one
 * store on first use and ForgetSettings drops it.
 */
#include "platform/storage/settings_store.h"

#include <limits>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/storage/detail/process_stores.h"
#include "platform/storage/file_store.h"
#include "platform/storage/json.h"
#include "platform/storage/storage_error.h"

namespace engine::storage {
namespace {

// All or nothing: one value that is not an integer, or is outside the range of int, rejects the
// whole file.
std::map<std::string, int, std::less<>> ParseSettings(const std::string& text) {
    const JsonValue document = ParseJson(text);
    if (document.kind() != JsonValue::Kind::Object) {
        throw JsonError("expected an object, found " + std::string(KindName(document.kind())));
    }
    std::map<std::string, int, std::less<>> values;
    for (const auto& [key, value] : document.AsObject()) {
        if (value.kind() != JsonValue::Kind::Integer) {
            throw JsonError(Quoted(key) + " holds " + std::string(KindName(value.kind())) +
                            ", not an integer");
        }
        const std::int64_t number = value.AsInteger();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            throw JsonError(Quoted(key) + " holds " + std::to_string(number) +
                            ", outside the 32-bit range");
        }
        values[key] = static_cast<int>(number);
    }
    return values;
}

// `store` may use `fallbackFiles`, so it is declared last and destroyed first.
struct ProcessSettings {
    std::mutex mutex;
    std::unique_ptr<MemoryFileStore> fallbackFiles;
    std::unique_ptr<SettingsStore> store;
};

ProcessSettings& TheProcessSettings() {
    static ProcessSettings process;
    return process;
}

}  // namespace

SettingsStore::SettingsStore(FileStore& files, std::string fileName)
    : files_(files), fileName_(std::move(fileName)) {
    std::optional<std::string> text;
    try {
        text = files_.Read(fileName_, kSettingsFileLimit);
    } catch (const RefusedFileError& error) {
        // Never read, so moved aside whole rather than copied.
        const std::string aside = fileName_ + ".corrupt";
        try {
            files_.Rename(fileName_, aside);
            engine::Log::Warning(std::string(error.what()) + "; kept it as " + files_.Where(aside) +
                                 " and started from default settings");
        } catch (const StorageError& moveError) {
            // The refused file could not be moved, so writing is turned off to keep the next save
            // from replacing it.
            persistent_ = false;
            engine::Log::Warning(std::string(error.what()) + " and could not be kept aside (" +
                                 moveError.what() +
                                 "); settings start from their defaults and will not be written "
                                 "this run");
        }
        return;
    } catch (const StorageError& error) {
        // The file may hold good settings that just could not be read now, so nothing is written
        // over it.
        persistent_ = false;
        engine::Log::Warning(
            std::string(error.what()) +
            "; settings start from their defaults and will not be written this run");
        return;
    }
    // No text and no error: start empty, with nothing to log.
    if (!text) {
        return;
    }
    try {
        values_ = ParseSettings(*text);
        return;
    } catch (const JsonError& error) {
        const std::string problem = "the settings file " + files_.Where(fileName_) +
                                    " is unreadable (" + error.what() + ")";
        const std::string aside = fileName_ + ".corrupt";
        try {
            // The text is already in memory, so it is copied aside; the original stays until the
            // next save replaces it.
            files_.Write(aside, *text);
            engine::Log::Warning(problem + "; kept it as " + files_.Where(aside) +
                                 " and started from default settings");
        } catch (const StorageError& writeError) {
            persistent_ = false;
            engine::Log::Warning(
                problem + " and could not be kept aside (" + writeError.what() +
                "); settings start from their defaults and will not be written this run");
        }
    }
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == value) {
        // Unchanged, but an earlier write of it may have failed: this is the chance to retry.
        Save();
        return;
    }
    values_.insert_or_assign(std::string(key), value);
    Changed();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        Save();
        return;
    }
    values_.erase(found);
    Changed();
}

void SettingsStore::Changed() {
    unsaved_ = true;
    Save();
}

// True means no change is waiting to be written, so a store that may not write still returns true
// until something changes.
bool SettingsStore::Save() {
    if (!unsaved_) {
        return true;
    }
    if (!persistent_) {
        return false;
    }
    JsonValue::Object members;
    for (const auto& [key, value] : values_) {
        members.emplace_back(key, JsonValue(value));
    }
    std::string problem;
    try {
        files_.Write(fileName_, ToJson(JsonValue(std::move(members))) + "\n");
        // Cleared only once Write has returned, so a failure leaves the change pending for the
        // next call.
        unsaved_ = false;
        if (lastWriteFailed_) {
            engine::Log::Info("the settings are written again");
        }
        lastWriteFailed_ = false;
        return true;
    } catch (const StorageError& error) {
        problem = std::string(error.what()) + "; settings changes are kept for this run";
    } catch (const JsonError& error) {
        // The values are plain integers, so this comes from a key that is not valid UTF-8; saves
        // keep failing while it is in the map.
        problem = "cannot write the settings: " + std::string(error.what());
    }
    // Warns on the first of a run of failures; lastWriteFailed_ silences the rest until a write
    // succeeds.
    if (!lastWriteFailed_) {
        engine::Log::Warning(problem + " and written at the next change");
    }
    lastWriteFailed_ = true;
    return false;
}

// The lock covers creating the store, not later calls through the returned reference.
SettingsStore& Settings() {
    ProcessSettings& process = TheProcessSettings();
    std::lock_guard lock(process.mutex);
    if (!process.store) {
        try {
            process.store = std::make_unique<SettingsStore>(DataFiles());
        } catch (const StorageError& error) {
            engine::Log::Warning(std::string(error.what()) +
                                 "; settings are kept in memory for this run");
            process.fallbackFiles = std::make_unique<MemoryFileStore>();
            process.store = std::make_unique<SettingsStore>(*process.fallbackFiles);
        }
    }
    return *process.store;
}

namespace detail {

void ForgetSettings() {
    ProcessSettings& process = TheProcessSettings();
    std::lock_guard lock(process.mutex);
    // The store goes first because it may use fallbackFiles. References from Settings() end here,
    // and the next call builds a new store from the file.
    process.store.reset();
    process.fallbackFiles.reset();
}

}  // namespace detail

}  // namespace engine::storage
