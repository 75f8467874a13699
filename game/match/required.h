// References that the level template sets and the match needs where it uses them. A missing one
// is an error in the log that names the component, its object and the field, written once per
// component and field so that per-frame code does not flood the log; the operation then skips
// what needed it.
#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace match {

// Logs "<type> on '<object>': '<field>' is not set" the first time it is called for this
// component and field.
void ReportMissing(const engine::Component& owner, std::string_view type, std::string_view field);

// The target of `ref`, or nullptr after reporting it missing. (Corvane::Required, the frame's,
// throws instead: the frame's references are its own, the match's come from level data.)
template <class T>
T* TargetOrReport(const engine::Ref<T>& ref, const engine::Component& owner, std::string_view type,
                  std::string_view field) {
    T* target = ref.get();
    if (!target) {
        ReportMissing(owner, type, field);
    }
    return target;
}

// Shows or hides an object that a field names; a missing one is reported.
void SetActive(const engine::Ref<engine::SceneObject>& ref, bool active,
               const engine::Component& owner, std::string_view type, std::string_view field);

}  // namespace match
