/*
 * Runs a button's clicks and tint. Pointer events set or clear pressed_, and LateUpdate turns that
 * flag and IsInteractable into a colour for the target graphic. A click calls the data listeners
 * first and then onClick, and is dropped when the button is inactive or not interactable. Data
 * listeners are two parallel vectors, a target and an operation name at the same index, which
 * Awake checks and Click pairs up.
 */
#include "platform/widgets/button.h"

#include <algorithm>
#include <cstring>

#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"

namespace engine {

bool Button::IsInteractable() const {
    if (!interactable_) {
        return false;
    }
    // Every button asks at every frame (for its tint), and on most frames no group anywhere is
    // switched off: then there is nothing to climb for.
    const std::vector<CanvasGroup*>& groups = CanvasGroup::enabledGroups();
    if (std::none_of(groups.begin(), groups.end(),
                     [](const CanvasGroup* group) { return !group->interactable(); })) {
        return true;
    }
    // Climbs from the button's own object to the root; one enabled group that is off blocks the
    // button. A group with ignoreParentGroups ends the climb after its own object: with such a
    // group switched on below a parent group that is off, the loop stops before the parent and the
    // button stays interactable.
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : groups) {
            if (&group->object() != &t->object()) {
                continue;
            }
            if (!group->interactable()) {
                return false;
            }
            // Does not break at once, because another group on the same object may still be off.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) {
            break;
        }
    }
    return true;
}

// Pushes to both vectors together to keep their indices matched.
void Button::AddDataListener(Ref<Component> target, std::string operation) {
    clickTargets_.push_back(target);
    clickOperations_.push_back(std::move(operation));
}

void Button::Awake() {
    // A graphic set from data is kept; otherwise the one on the same object is used.
    if (!targetGraphic_) {
        targetGraphic_ = Ref<Graphic>(GetComponent<Graphic>());
    }
    // Data listeners come in pairs; report what cannot be called now rather than at the click.
    if (clickTargets_.size() != clickOperations_.size()) {
        Log::Error("Button '" + object().name() + "': " + std::to_string(clickTargets_.size()) +
                   " click targets but " + std::to_string(clickOperations_.size()) +
                   " click operations; the extra entries are ignored");
    }
    // The shorter length counts, here and in Click: 3 targets with 2 operations leave entries 0
    // and 1.
    std::size_t count = std::min(clickTargets_.size(), clickOperations_.size());
    for (std::size_t i = 0; i < count; ++i) {
        Component* target = clickTargets_[i].get();
        if (target == nullptr) {
            Log::Error("Button '" + object().name() + "': click listener " + std::to_string(i) +
                       " has no target");
        } else if (TypeRegistry::FindOperation(*target, clickOperations_[i]) == nullptr) {
            const TypeInfo* type = TypeRegistry::Of(*target);
            Log::Error("Button '" + object().name() + "': click listener " + std::to_string(i) +
                       ": " + (type ? type->name() : std::string("the target")) +
                       " has no operation '" + clickOperations_[i] + "'");
        }
    }
}

// Without this, a button disabled while held down would come back in its pressed colour.
void Button::OnDisable() {
    pressed_ = false;
}

void Button::LateUpdate() {
    Graphic* graphic = targetGraphic_.get();
    if (graphic == nullptr) {
        return;
    }
    // Disabled wins over pressed, so a button switched off while held shows disabledColor.
    const Color& tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    // The same tint as before on most frames: compared here, bit for bit, they cost no call.
    const Color current = graphic->tint();
    if (std::memcmp(&current, &tint, sizeof(Color)) != 0) {
        graphic->SetTint(tint);
    }
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    // Copy first: a listener may destroy this button or change its listeners.
    std::vector<Ref<Component>> targets = clickTargets_;
    std::vector<std::string> operations = clickOperations_;
    std::size_t count = std::min(targets.size(), operations.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Resolved just before each call, since an earlier listener may have destroyed this
        // target.
        if (Component* target = targets[i].get()) {
            GuardedCall(*target, operations[i],
                        [&] { TypeRegistry::Call(*target, operations[i]); });
        }
    }
    GuardedCall(*this, "onClick", [&] { onClick.Invoke(); });
}

void Button::OnPointerDown(PointerEventData&) {
    pressed_ = true;
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

// The listener pairs are registered as two separate fields, so loaded data can give them different
// lengths.
void Button::RegisterType() {
    TypeRegistry::Register<Button>("Button")
        .Field("interactable", &Button::interactable_)
        .Field("targetGraphic", &Button::targetGraphic_)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("clickTargets", &Button::clickTargets_)
        .Field("clickOperations", &Button::clickOperations_)
        .Operation("Click", &Button::Click);
}

}  // namespace engine
