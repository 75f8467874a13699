#include "platform/core/statics.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
struct Registry {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

void Statics::Register(std::function<void()> reset) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.resets.push_back(std::move(reset));
}

void Statics::ResetAll() {
    auto& registry = TheRegistry();
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(registry.mutex);
        resets = registry.resets;
    }
    // Outside the lock: a reset may touch a template's statics, which registers on first use.
    for (const auto& reset : resets) {
        reset();
    }
}

}  // namespace engine
