/*
 * Turns each touch into widget events and adds what the canvases draw to the rendered frame. Both
 * jobs read one widget tree: Raycast searches its visible graphics, DrawItems passes on its
 * overlay items. A press stays in presses_ under its finger id from Began until Ended or Canceled
 * and keeps the handlers chosen at its start, so later moves go to those and not to whatever the
 * finger has reached. The handlers are held as refs and resolved again before each call, because a
 * callback may destroy or disable widgets.
 */
#include "platform/widgets/widget_system.h"

#include <glm/geometric.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/frame_sources.h"
#include "platform/widgets/detail/widget_tree.h"
#include "platform/widgets/rect_transform.h"

namespace engine {
namespace {

// The system constructed last; an older one that is destroyed afterwards leaves it alone.
WidgetSystem* gCurrent = nullptr;

// Climbs from the hit graphic to the root and returns the nearest active, enabled component that
// implements Handler, so a press on a child graphic reaches the widget around it. A disabled
// handler doesn't end the search. Where one object has several, the first in component order wins.
template <class Handler>
Component* FindHandler(Graphic* hit) {
    if (hit == nullptr) {
        return nullptr;
    }
    for (const Transform* t = &hit->transform(); t != nullptr; t = t->parent()) {
        for (Component* c : t->object().components()) {
            Behaviour* b = c->AsBehaviour();
            if (b != nullptr && b->isActiveAndEnabled() && dynamic_cast<Handler*>(c) != nullptr) {
                return c;
            }
        }
    }
    return nullptr;
}

// Null when the target is gone, disabled or doesn't implement Handler. The cast matters for a
// release: downTarget was chosen for taking presses and need not take releases too.
template <class Handler>
Handler* Live(const Ref<Component>& target) {
    Component* c = target.get();
    if (c == nullptr) {
        return nullptr;
    }
    Behaviour* b = c->AsBehaviour();
    if (b != nullptr && !b->isActiveAndEnabled()) {
        return nullptr;
    }
    return dynamic_cast<Handler*>(c);
}

// Widgets draw over everything else the scene puts in the overlay.
constexpr int kOverlayOrder = 100;

}  // namespace

WidgetSystem::WidgetSystem() : tree_(std::make_unique<widgets::detail::WidgetTree>()) {
    gCurrent = this;
    ConnectInput();
    // The callback captures this, so the destructor has to remove the source by its id.
    frameSource_ = FrameSources::Add(kOverlayOrder, [this](RenderFrame& frame) {
        const std::vector<OverlayItem>& items = DrawItems();
        frame.overlay.insert(frame.overlay.end(), items.begin(), items.end());
    });
}

WidgetSystem::~WidgetSystem() {
    FrameSources::Remove(frameSource_);
    // The pointers are compared before input_ is used, because the input system may have been
    // replaced or gone since it was connected.
    if (input_ != nullptr && InputSystem::Current() == input_) {
        input_->SetWidgetHitTest({});
    }
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

WidgetSystem* WidgetSystem::Current() {
    return gCurrent;
}

const std::vector<OverlayItem>& WidgetSystem::DrawItems() const {
    return tree_->DrawItems();
}

std::uint64_t WidgetSystem::layouts() const {
    return tree_->builds();
}

// Does nothing while the same input system is current, so it can run every frame and still pick up
// one that is created or replaced later.
void WidgetSystem::ConnectInput() {
    InputSystem* input = InputSystem::Current();
    if (input == nullptr || input == input_) {
        return;
    }
    input_ = input;
    input_->SetWidgetHitTest([this](Vec2 point) { return IsOverWidget(point); });
}

Graphic* WidgetSystem::Raycast(Vec2 screenPoint) const {
    const std::vector<widgets::detail::VisibleGraphic>& visible = tree_->Visible();
    // From the end of the list, so that the graphic drawn last, on top, is tried first.
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        if (!it->graphic->raycastTarget() || !it->blocksRaycasts) {
            continue;
        }
        // The mask is tested in screen space, the graphic's own rectangle in its own plane, so a
        // rotated graphic is hit by its true outline. Edges count as inside in both.
        if (it->clip && !it->clip->ContainsClosed(screenPoint)) {
            continue;
        }
        Vec2 local;
        if (!widgets::UnprojectToPlane(it->toScreen, screenPoint, local)) {
            continue;
        }
        if (it->rect.ContainsClosed(local)) {
            return it->graphic;
        }
    }
    return nullptr;
}

void WidgetSystem::AfterFixedSteps() {
    ConnectInput();
    // ConnectInput keeps the old pointer when no input system is current, so input_ is compared
    // again before it is read.
    if (input_ == nullptr || InputSystem::Current() != input_) {
        return;
    }
    // Copy: a click handler may change the input system's state no further, but it may destroy
    // widgets, which the routing below copes with through its refs.
    std::vector<Touch> touches = input_->state().touches();
    for (const Touch& touch : touches) {
        Route(touch);
    }
}

void WidgetSystem::Route(const Touch& touch) {
    if (touch.phase == TouchPhase::Began) {
        Press press;
        press.data.pointerId = touch.fingerId;
        press.data.position = touch.position;
        // Aimed where the finger went down, which it may have left within the frame.
        press.data.pressPosition = touch.pressPosition;
        Graphic* hit = Raycast(touch.pressPosition);
        press.data.hit = press.data.pressHit = Ref<Graphic>(hit);
        // The three searches are independent: for a press on a click handler inside a ScrollRect,
        // the click belongs to the inner widget and the drag to the ScrollRect.
        press.downTarget = Ref<Component>(FindHandler<PointerDownHandler>(hit));
        press.clickTarget = Ref<Component>(FindHandler<PointerClickHandler>(hit));
        press.dragTarget = Ref<Component>(FindHandler<DragHandler>(hit));
        Press& stored = presses_[touch.fingerId] = press;
        if (auto* handler = Live<PointerDownHandler>(stored.downTarget)) {
            handler->OnPointerDown(stored.data);
        }
        return;
    }
    // A finger whose Began was never routed here has no press, and its later phases are ignored.
    auto found = presses_.find(touch.fingerId);
    if (found == presses_.end()) {
        return;
    }
    Press& press = found->second;
    press.data.delta = touch.deltaPosition;
    press.data.position = touch.position;
    bool over = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;

    // Measured straight from the press point, not along the path: at the default threshold of 10,
    // an offset of (6, 8) has length 10 and starts the drag. Without a live drag target no drag
    // starts, so a long move can still end in a click.
    if (!press.data.dragging && Live<DragHandler>(press.dragTarget) != nullptr &&
        glm::length(touch.position - press.data.pressPosition) >= dragThreshold) {
        press.data.dragging = true;
        // A drag takes the press over: whatever was pressed lets go and will not click.
        if (press.downTarget.get() != press.dragTarget.get()) {
            if (auto* up = Live<PointerUpHandler>(press.downTarget)) {
                up->OnPointerUp(press.data);
            }
            press.downTarget = Ref<Component>();
        }
        press.clickTarget = Ref<Component>();
        if (auto* drag = Live<DragHandler>(press.dragTarget)) {
            drag->OnBeginDrag(press.data);
        }
    }
    // Also runs in the frame where the drag begins and in the one where the finger lifts, so the
    // last movement arrives before OnEndDrag.
    if (press.data.dragging && (touch.deltaPosition.x != 0.0f || touch.deltaPosition.y != 0.0f)) {
        if (auto* drag = Live<DragHandler>(press.dragTarget)) {
            drag->OnDrag(press.data);
        }
    }
    if (!over) {
        return;
    }
    Press ended = press;  // handlers may start a new press of another pointer
    // This ends the life of press; from here on only the copy may be used.
    presses_.erase(found);
    Graphic* hit = Raycast(touch.position);
    ended.data.hit = Ref<Graphic>(hit);
    if (auto* up = Live<PointerUpHandler>(ended.downTarget)) {
        up->OnPointerUp(ended.data);
    }
    // A canceled touch never clicks. Otherwise the release must lead to the same click handler as
    // the press, though it may land on another graphic below that handler.
    if (touch.phase == TouchPhase::Ended && ended.clickTarget.get() != nullptr &&
        FindHandler<PointerClickHandler>(hit) == ended.clickTarget.get()) {
        if (auto* click = Live<PointerClickHandler>(ended.clickTarget)) {
            click->OnPointerClick(ended.data);
        }
    }
    // Comes after the release and also for a canceled touch, so a drag target that is still live
    // learns that its drag is over.
    if (ended.data.dragging) {
        if (auto* drag = Live<DragHandler>(ended.dragTarget)) {
            drag->OnEndDrag(ended.data);
        }
    }
}

}  // namespace engine
