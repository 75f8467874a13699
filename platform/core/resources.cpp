/*
 * Maps resource names to files below one root folder and keeps parsed templates in process-wide
 * state. Text is read from disk on each call, while a template is parsed once and then served from
 * the map. Both loaders check a name before reading; Read joins its argument to the root
 * unchecked, so direct callers must check theirs. Changing the root or clearing the cache destroys
 * the templates, so pointers handed out earlier dangle.
 */
#include "platform/core/resources.h"

#include <map>
#include <memory>

#include "platform/core/detail/template_data.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/text.h"

namespace engine {
namespace {
struct LoadedResources {
    std::string root = NOUGHTS_RESOURCE_DIR;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
};
// Built on first call, so code running during static initialisation can already use it.
LoadedResources& TheResources() {
    static LoadedResources state;
    return state;
}
const StaticReset resetResources([] {
    TheResources().root = NOUGHTS_RESOURCE_DIR;
    TheResources().templates.clear();
});
}  // namespace

void Resources::SetRoot(std::string root) {
    TheResources().root = std::move(root);
    TheResources().templates.clear();
}

const std::string& Resources::root() {
    return TheResources().root;
}

void Resources::ClearCache() {
    TheResources().templates.clear();
}

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    // Checks each part between slashes: "a/../b" fails at its second part, "a//b" at the empty
    // one. For "a/" start becomes 2, equal to the size, and the <= lets the empty last part be
    // seen and refused.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string_view step =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (step.empty() || step == "." || step == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

FileRead Resources::Read(std::string_view relative, const FileLimit& limit) {
    return ReadWholeFile(root() + "/" + std::string(relative), limit);
}

Result<std::string> Resources::LoadText(std::string_view name) {
    if (!IsSafeName(name)) {
        return Failure{Quoted(name) + " is not a plain resource name"};
    }
    for (const char* extension : {".txt", ".csv", ".json", ".bytes"}) {
        FileRead read = Read(std::string(name) + extension, kCatalogueLimit);
        if (read.ok()) {
            return std::move(read.text);
        }
        // Only a missing file moves on to the next extension; any other failure ends the search,
        // so it is reported rather than hidden by a later match.
        if (read.outcome != FileRead::Outcome::Missing) {
            return Failure{read.problem};
        }
    }
    return Failure{"no text resource " + Quoted(name) + " in " + root()};
}

Result<const Template*> Resources::LoadTemplate(std::string_view path) {
    auto& state = TheResources();
    if (auto it = state.templates.find(path); it != state.templates.end()) {
        return it->second.get();
    }
    const std::string file = std::string(path) + ".json";
    const auto read = [&]() -> Result<std::unique_ptr<Template>> {
        if (!IsSafeName(path)) {
            return Failure{"template path " + Quoted(path) + " is not a plain resource name"};
        }
        FileRead text = Read(file, kTemplateLimit);
        if (text.ok()) {
            return Template::Parse(text.text, file);
        }
        if (text.outcome == FileRead::Outcome::Missing) {
            return Failure{"no template '" + std::string(path) + "' (" + root() + "/" + file +
                           " is missing)"};
        }
        return Failure{text.problem};
    };
    Result<std::unique_ptr<Template>> loaded = read();
    // Failures are not cached, so the next call for this path tries the disk again.
    if (!loaded) {
        Log::Error("LoadTemplate: " + loaded.error());
        return Failure{loaded.error()};
    }
    // Taken before the move empties loaded; the Template keeps its address when its owner moves
    // into the map.
    const Template* result = loaded->get();
    state.templates.emplace(std::string(path), *std::move(loaded));
    return result;
}

}  // namespace engine
