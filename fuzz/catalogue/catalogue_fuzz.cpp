// Feeds arbitrary text to the level catalogue as its "Levels" resource, as a damaged or
// hand-edited Levels.csv would: the CSV dialect and the header logic on top of it. Besides not
// crashing: a bad catalogue is a LevelCatalogueError of one short line, and every level name the
// catalogue gives is a piece of its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/core/resources.h"
#include "platform/core/statics.h"

#include "game/data/level_manager.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("fuzz-catalogue-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(Folder() / "Levels.csv", std::ios::binary | std::ios::trunc) << text;
    engine::Statics::ResetAll();
    engine::Resources::SetRoot(Folder().string());
    try {
        for (const std::string& name : Corvane::LevelManager::Levels()) {
            if (name.size() > text.size()) {
                std::abort();
            }
        }
    } catch (const Corvane::LevelCatalogueError& error) {
        const std::string message = error.what();
        if (message.size() > 1024 || message.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
