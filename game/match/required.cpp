/*
 * Reports unset references once per component and field, remembering those already logged in a set
 * that lasts until the statics are reset.
 */
#include "game/match/required.h"

#include <set>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"

namespace match {

namespace {

using Key = std::tuple<std::uint32_t, std::uint32_t, std::string>;

// Built on first use, so it exists whatever the order in which static objects are initialised.
std::set<Key>& Reported() {
    static std::set<Key> reported;
    return reported;
}

const engine::StaticReset resetReported([] { Reported().clear(); });

}  // namespace

void ReportMissing(const engine::Component& owner, std::string_view type, std::string_view field) {
    const engine::detail::Handle handle = owner.handle();
    // `second` is false for a key already in the set, so a repeat ends here. The type is not part
    // of the key.
    if (!Reported().emplace(handle.index, handle.generation, std::string(field)).second) {
        return;
    }
    engine::Log::Error(std::string(type) + " on '" + owner.object().name() + "': '" +
                       std::string(field) + "' is not set");
}

void SetActive(const engine::Ref<engine::SceneObject>& ref, bool active,
               const engine::Component& owner, std::string_view type, std::string_view field) {
    if (engine::SceneObject* target = TargetOrReport(ref, owner, type, field)) {
        target->SetActive(active);
    }
}

}  // namespace match
