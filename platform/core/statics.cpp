#include "platform/core/statics.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
struct ResetRegistry {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};
ResetRegistry& TheResets() {
    static ResetRegistry registry;
    return registry;
}
}  // namespace

void Statics::Register(std::function<void()> reset) {
    auto& registry = TheResets();
    std::lock_guard lock(registry.mutex);
    registry.resets.push_back(std::move(reset));
}

void Statics::ResetAll() {
    auto& registry = TheResets();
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
