// A button: click listeners, an interactable flag, and a tint of its target graphic for the
// pressed and disabled looks.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/widgets/pointer_events.h"
#include "platform/widgets/ui_event.h"

namespace engine {

class Graphic;

class Button : public Behaviour,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    // Listeners added in code run after the ones named in data.
    UiEvent<> onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    // Its own flag and the groups above it all allow clicks.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = Ref<Graphic>(graphic); }

    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Click listeners from data: target component and operation name, pairwise. Unknown ones
    // are reported by Awake and skipped.
    void AddDataListener(Ref<Component> target, std::string operation);

    // Clicks the button as the pointer would: nothing unless it is active, enabled and
    // interactable.
    void Click();

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnPointerClick(PointerEventData& event) override;

    static void RegisterType();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
    std::vector<Ref<Component>> clickTargets_;
    std::vector<std::string> clickOperations_;
};

}  // namespace engine
