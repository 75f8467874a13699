// Reading a whole file whose size and kind are not trusted: the game reads saves, settings,
// templates, scripts and images that a player, a bot or a damaged disk may have replaced with a
// FIFO, a device or a file of gigabytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The most a file of one kind may hold; `kind` completes "more than the N bytes <kind> may hold".
// Each bound is far above what the game itself writes or ships, and far below what would stall a
// frame or exhaust memory.
struct FileLimit {
    std::string_view kind;
    std::size_t bytes;
};

inline constexpr FileLimit kSaveFileLimit{"a save file", std::size_t{1} << 20};
inline constexpr FileLimit kSettingsFileLimit{"a settings file", std::size_t{1} << 20};
inline constexpr FileLimit kRemoteConfigLimit{"a remote configuration", std::size_t{1} << 20};
inline constexpr FileLimit kCatalogueLimit{"a level catalogue", std::size_t{4} << 20};
inline constexpr FileLimit kTemplateLimit{"a template or scene", std::size_t{16} << 20};
inline constexpr FileLimit kScriptLimit{"a script", std::size_t{4} << 20};
inline constexpr FileLimit kImageLimit{"an image", std::size_t{32} << 20};
inline constexpr FileLimit kFontLimit{"a font", std::size_t{64} << 20};
inline constexpr FileLimit kMeshLimit{"a mesh", std::size_t{16} << 20};
inline constexpr FileLimit kSoundLimit{"a sound", std::size_t{32} << 20};

struct FileRead {
    enum class Outcome {
        Read,     // `text` holds the whole file
        Missing,  // no such file
        Refused,  // not a regular file, or larger than its limit: left as it is
        Failed,   // it exists but could not be opened or read
    };
    Outcome outcome = Outcome::Missing;
    std::string text;
    // One line naming the path and what was wrong; empty when the file was read.
    std::string problem;

    bool ok() const { return outcome == Outcome::Read; }
};

// Reads `path` whole without ever blocking on it: only a regular file (links are followed) of at
// most `limit.bytes` is read. A file that grows past the limit while it is read is refused too.
FileRead ReadWholeFile(const std::filesystem::path& path, const FileLimit& limit);

}  // namespace engine
