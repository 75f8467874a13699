/*
 * Reads the level names on first use and keeps them in one static list for later calls. Levels()
 * runs LoadCsv while the list is null; the CSV reader then hands each line to a callback, which
 * maps the header's names to positions and afterwards appends one field per line. Problems leave
 * as LevelCatalogueError, thrown from inside that callback for a bad header or line. Names are not
 * checked with IsSafeName while loading, so callers must do that before building a path.
 */
#include "game/data/level_manager.h"

#include <map>
#include <optional>

#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/text.h"

#include "game/data/csv_reader.h"

namespace Corvane {
namespace {

constexpr std::string_view kResourceName = "Levels";
constexpr std::string_view kLevelColumn = "Level";
// Only an initial capacity; a longer catalogue makes the vector grow.
constexpr std::size_t kReservedNames = 100;
constexpr int kNamesShown = 4;

using engine::Quoted;

}  // namespace

std::unique_ptr<std::vector<std::string>> LevelManager::_levels;
// The reset makes the next Levels() call read the resource again; references returned before it no
// longer point to a list.
const engine::StaticReset LevelManager::resetLevels_([] { _levels.reset(); });

const std::vector<std::string>& LevelManager::Levels() {
    // Null means not read yet. A catalogue with only a header gives an empty list, which is not
    // null and is not read again.
    if (!_levels) {
        LoadCsv(kResourceName);
    }
    return *_levels;
}

bool LevelManager::IsSafeName(std::string_view name) {
    return name.find('/') == std::string_view::npos && engine::Resources::IsSafeName(name);
}

void LevelManager::LoadCsv(std::string_view csvFile) {
    const engine::Result<std::string> text = engine::Resources::LoadText(csvFile);
    if (!text) {
        // Thrown while _levels is still null, which is why the next use tries the resource again.
        throw LevelCatalogueError(LevelCatalogueError::Kind::MissingResource,
                                  "level catalogue: " + text.error());
    }
    // A byte order mark left in place would become part of the first header name, and "Level"
    // would not be found there. The view points into `text`, which must outlive the parsing.
    const std::string_view content = engine::WithoutByteOrderMark(*text);
    std::map<std::string, int, std::less<>> columns;
    // The header's first names as read, for a header without the Level column: a file in another
    // encoding (UTF-16, say) or with another separator shows here for what it is.
    std::string named;
    // Stored before parsing, so that a bad line leaves the names read before it in place.
    _levels = std::make_unique<std::vector<std::string>>();
    _levels->reserve(kReservedNames);
    std::vector<std::string>& levels = *_levels;

    const auto where = [&](int lineIndex) {
        return "level catalogue " + Quoted(csvFile) + ", line " + std::to_string(lineIndex + 1);
    };
    CSVReader::LoadFromString(content, [&](int line_index, const std::vector<std::string>& line) {
        if (line_index == 0) {
            for (int position = 0; position < static_cast<int>(line.size()); ++position) {
                const std::string& header = line[static_cast<std::size_t>(position)];
                if (position < kNamesShown) {
                    named += (position == 0 ? "" : ", ") + Quoted(header, 40);
                }
                // Blank header fields may repeat, so they are kept out of the map, where a second
                // one would count as a duplicate. They still take up a position.
                if (header.empty()) {
                    continue;
                }
                // On a repeated name emplace keeps the first entry, so `found` gives the earlier
                // position: "Level" at positions 0 and 2 is reported as fields 1 and 3.
                const auto [found, added] = columns.emplace(header, position);
                if (!added) {
                    throw LevelCatalogueError(LevelCatalogueError::Kind::DuplicateColumn,
                                              where(line_index) + ": the header names the column " +
                                                  Quoted(header) + " twice (fields " +
                                                  std::to_string(found->second + 1) + " and " +
                                                  std::to_string(position + 1) + ")");
                }
            }
            return;
        }
        const auto level = columns.find(kLevelColumn);
        if (level == columns.end()) {
            throw LevelCatalogueError(LevelCatalogueError::Kind::NoLevelColumn,
                                      where(line_index) + ": the header has no column " +
                                          Quoted(kLevelColumn) + " (it names " + named +
                                          (columns.size() > kNamesShown ? ", ..." : "") + ")");
        }
        const auto position = static_cast<std::size_t>(level->second);
        // With "Level" at position 2, a line of two fields ends here: it has 2 fields, but the
        // column is field 3.
        if (position >= line.size()) {
            throw LevelCatalogueError(LevelCatalogueError::Kind::ShortLine,
                                      where(line_index) + " has " + std::to_string(line.size()) +
                                          (line.size() == 1 ? " field" : " fields") +
                                          ", but the column " + Quoted(kLevelColumn) +
                                          " is field " + std::to_string(position + 1));
        }
        levels.push_back(line[position]);
    });
}

}  // namespace Corvane
