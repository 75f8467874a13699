// Resources by name below one root folder (default: the repository's resources/).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/core/file_read.h"

namespace engine {

class Template;

class Resources {
public:
    // The folder that holds scenes/, Levels/, ... Setting it empties the template cache.
    static void SetRoot(std::string root);
    static const std::string& root();

    // The text of resources/<name>.txt, .csv, .json or .bytes (first that exists), or the failure
    // for the caller to report. Names are checked first: no "..", no absolute paths, no
    // backslashes. A text resource is a level catalogue or a table of that size: kCatalogueLimit
    // bounds it.
    static Result<std::string> LoadText(std::string_view name);

    // The template at resources/<path>.json, read once and cached; never null. When it is missing
    // or bad the error is logged as well as returned.
    static Result<const Template*> LoadTemplate(std::string_view path);

    static void ClearCache();

    // Whether `name` is a safe relative resource name.
    static bool IsSafeName(std::string_view name);
    // Reads root/<relative> whole, refusing what is not a regular file or holds more than `limit`.
    static FileRead Read(std::string_view relative, const FileLimit& limit);
};

}  // namespace engine
