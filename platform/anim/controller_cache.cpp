// Controllers by resource name, read once and shared by every animator that names them.
#include <map>
#include <string>

#include "platform/anim/controller.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    return cache;
}

StaticReset resetCache([] { Cache().clear(); });

}  // namespace

ControllerLoadResult LoadAnimatorController(std::string_view name) {
    const std::string resource = "anim/" + std::string(name);
    const std::string fileName = resource + ".json";
    ControllerLoadResult result;
    if (name.empty() || !Resources::IsSafeName(resource)) {
        result.error = fileName + ": not a valid controller name";
        return result;
    }
    // Keyed by root too: tests point the resources at fixtures.
    const std::string key = Resources::root() + "\n" + resource;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) {
        result.controller = it->second;
        return result;
    }
    FileRead read = Resources::Read(fileName, kTemplateLimit);
    if (!read.ok()) {
        result.error = read.outcome == FileRead::Outcome::Missing ? fileName + ": cannot be read"
                                                                  : read.problem;
        return result;
    }
    result = ParseAnimatorController(read.text, fileName);
    if (result.controller) {
        cache.emplace(key, result.controller);
    }
    return result;
}

}  // namespace engine
