// Controllers by resource name, read once and shared by every animator that names them.
#include <map>
#include <string>

#include "platform/anim/controller.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

// A function-local static is built on first call, so the map exists whenever resetCache or a load
// reaches it, whatever the order of static initialization.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    return cache;
}

// Clearing drops only the cache's own references; an animator that still holds a controller keeps
// it alive.
StaticReset resetCache([] { Cache().clear(); });

}  // namespace

Result<std::shared_ptr<const AnimatorController>> LoadAnimatorController(std::string_view name) {
    const std::string resource = "anim/" + std::string(name);
    const std::string fileName = resource + ".json";
    // Tested before the lookup and the read, so a rejected name touches neither the cache nor the
    // disk.
    if (name.empty() || !Resources::IsSafeName(resource)) {
        return Failure{fileName + ": not a valid controller name"};
    }
    // Keyed by root too: tests point the resources at fixtures.
    const std::string key = Resources::root() + "\n" + resource;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    FileRead read = Resources::Read(fileName, kTemplateLimit);
    if (!read.ok()) {
        return Failure{read.outcome == FileRead::Outcome::Missing ? fileName + ": cannot be read"
                                                                  : read.problem};
    }
    Result<std::shared_ptr<const AnimatorController>> parsed =
        ParseAnimatorController(read.text, fileName);
    // The pointer is copied in, so later calls under the same root return this same object without
    // parsing again.
    if (parsed) {
        cache.emplace(key, *parsed);
    }
    return parsed;
}

}  // namespace engine
