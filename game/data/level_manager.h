// The level catalogue: the ordered names of the level templates, read once from the text resource
// "Levels" (resources/Levels.csv), from its column headed "Level".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"

namespace engine {
struct StaticReset;
}

namespace Corvane {

// Why the catalogue could not be read. The message names the resource and, for a bad line, its
// number (the header is line 1; a line feed inside quotes does not start a new line).
class LevelCatalogueError : public engine::Error {
public:
    enum class Kind {
        MissingResource,  // the text resource does not exist or cannot be read
        DuplicateColumn,  // two header fields with the same non-empty text
        NoLevelColumn,    // no header field "Level", found at the first line after the header
        ShortLine,        // a line with no field at the position of "Level"
    };

    LevelCatalogueError(Kind kind, const std::string& message)
        : engine::Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class LevelManager {
public:
    // The folder of the level templates, as a resource path prefix ("Levels/" + name).
    static constexpr std::string_view kTemplateFolder = "Levels/";

    // The catalogue, loaded on first use: the "Level" field of every line after the header, in file
    // order, empty values included. Callers read the list and never change it.
    //
    // Throws LevelCatalogueError on the first use that finds the file bad. A missing resource is
    // tried again on every use. For a bad header or line the names read before it stay and the rest
    // of the file is not read: later uses return that partial list without an error.
    static const std::vector<std::string>& Levels();

    // Whether a catalogue name may become a template path: not empty, no '/' or '\', not "." or
    // "..", nothing that could name a place outside the template folder.
    static bool IsSafeName(std::string_view name);

private:
    static void LoadCsv(std::string_view csvFile);

    static std::unique_ptr<std::vector<std::string>> _levels;
    // A test starts from a process that has not read the catalogue yet.
    static const engine::StaticReset resetLevels_;
};

}  // namespace Corvane
