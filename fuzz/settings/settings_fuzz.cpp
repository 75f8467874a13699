// Feeds arbitrary bytes to the settings store as its settings.json, as a damaged disk would.
// Besides not crashing: the store always comes up; whatever it could not read is kept aside
// unchanged; a value set afterwards is written, and a fresh store reads it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/storage/file_store.h"
#include "platform/storage/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::storage::MemoryFileStore;
    using engine::storage::SettingsStore;
    const std::string text(reinterpret_cast<const char*>(data), size);
    MemoryFileStore files;
    files.Write("settings.json", text);
    SettingsStore settings(files);
    const bool keptAside = files.Read("settings.json.corrupt", engine::kTemplateLimit).has_value();
    if (keptAside && *files.Read("settings.json.corrupt", engine::kTemplateLimit) != text) {
        std::abort();
    }
    settings.SetInt("Sfx", settings.GetInt("Sfx", 1) == 0 ? 1 : 0);
    const int sfx = settings.GetInt("Sfx");
    if (!settings.Save()) {
        std::abort();
    }
    SettingsStore again(files);
    if (again.GetInt("Sfx", 7) != sfx) {
        std::abort();
    }
    return 0;
}
