#include "platform/widgets/widget_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/frame_sources.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/overlay.h"
#include "platform/widgets/rect_transform.h"

namespace engine {
namespace {

WidgetSystem* gCurrent = nullptr;

// The screen-pixel box around a widget's rectangle, for masks.
Rect ScreenBounds(const Mat4& toScreen, const Rect& r) {
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    for (Vec2 corner : {r.min(), Vec2{r.x, r.y + r.height}, r.max(), Vec2{r.x + r.width, r.y}}) {
        Vec4 p = toScreen * Vec4(corner, 0.0f, 1.0f);
        lo = glm::min(lo, Vec2(p.x, p.y));
        hi = glm::max(hi, Vec2(p.x, p.y));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
    Vec2 lo = glm::max(a.min(), b.min());
    Vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect OwnRect(const SceneObject& object) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    return rt ? rt->rect() : Rect{};
}

// The state that flows down a canvas tree.
struct Flow {
    Mat4 toScreen;
    float alpha;
    bool blocksRaycasts;
    std::optional<Rect> clip;
    int sortOrder;
};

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

WidgetSystem::WidgetSystem() {
    gCurrent = this;
    ConnectInput();
    frameSource_ = FrameSources::Add(kOverlayOrder, [this](RenderFrame& frame) {
        std::vector<WidgetDrawItem> items;
        CollectDrawItems(items);
        widgets::AppendOverlay(items, frame);
    });
}

WidgetSystem::~WidgetSystem() {
    FrameSources::Remove(frameSource_);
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

void WidgetSystem::ConnectInput() {
    InputSystem* input = InputSystem::Current();
    if (input == nullptr || input == input_) {
        return;
    }
    input_ = input;
    input_->SetWidgetHitTest([this](Vec2 point) { return IsOverWidget(point); });
}

void WidgetSystem::Gather(std::vector<Visible>& out) const {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::enabledCanvases()) {
        if (canvas->isRootCanvas() && canvas->object().activeInHierarchy()) {
            roots.push_back(canvas);
        }
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder() < b->sortOrder();
    });

    auto visit = [&out](auto& self, const SceneObject& object, Flow flow) -> void {
        if (!object.activeInHierarchy()) {
            return;
        }
        if (const Canvas* nested = object.GetComponent<Canvas>();
            nested != nullptr && !nested->isActiveAndEnabled()) {
            return;
        }
        for (Component* c : object.components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c);
            if (group == nullptr || !group->isActiveAndEnabled()) {
                continue;
            }
            if (group->ignoreParentGroups) {
                flow.alpha = 1.0f;
                flow.blocksRaycasts = true;
            }
            flow.alpha *= group->alpha;
            flow.blocksRaycasts = flow.blocksRaycasts && group->blocksRaycasts;
        }
        for (Component* c : object.components()) {
            auto* mask = dynamic_cast<RectMask*>(c);
            if (mask != nullptr && mask->isActiveAndEnabled()) {
                Rect box = ScreenBounds(flow.toScreen, OwnRect(object));
                flow.clip = flow.clip ? Intersect(*flow.clip, box) : box;
            }
        }
        for (Component* c : object.components()) {
            auto* graphic = dynamic_cast<Graphic*>(c);
            if (graphic != nullptr && graphic->isActiveAndEnabled()) {
                out.push_back({graphic, flow.toScreen, flow.alpha, flow.blocksRaycasts, flow.clip,
                               flow.sortOrder});
            }
        }
        for (const Transform* child : object.transform().children()) {
            Flow childFlow = flow;
            childFlow.toScreen = flow.toScreen * widgets::LocalMatrix(child->object());
            self(self, child->object(), childFlow);
        }
    };

    for (Canvas* canvas : roots) {
        Rect pixels = canvas->pixelRect();
        float scale = canvas->scaleFactor();
        Mat4 canvasToScreen = glm::translate(Mat4(1.0f), Vec3(pixels.center(), 0.0f));
        canvasToScreen = glm::scale(canvasToScreen, Vec3(scale, scale, 1.0f));
        visit(visit, canvas->object(),
              Flow{canvasToScreen, 1.0f, true, std::nullopt, canvas->sortOrder()});
    }
}

Graphic* WidgetSystem::Raycast(Vec2 screenPoint) const {
    std::vector<Visible> visible;
    Gather(visible);
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        if (!it->graphic->raycastTarget() || !it->blocksRaycasts) {
            continue;
        }
        if (it->clip && !it->clip->ContainsClosed(screenPoint)) {
            continue;
        }
        Vec2 local;
        if (!widgets::UnprojectToPlane(it->toScreen, screenPoint, local)) {
            continue;
        }
        if (OwnRect(it->graphic->object()).ContainsClosed(local)) {
            return it->graphic;
        }
    }
    return nullptr;
}

void WidgetSystem::CollectDrawItems(std::vector<WidgetDrawItem>& out) const {
    std::vector<Visible> visible;
    Gather(visible);
    for (const Visible& v : visible) {
        WidgetDrawItem item;
        item.rect = OwnRect(v.graphic->object());
        item.transform = v.toScreen;
        Color c = v.graphic->color();
        Color t = v.graphic->tint();
        item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * v.alpha};
        item.clip = v.clip;
        item.sortOrder = v.sortOrder;
        if (auto* text = dynamic_cast<const Text*>(v.graphic)) {
            item.kind = WidgetDrawItem::Kind::Text;
            item.text = text->text();
            item.fontSize = text->fontSize();
            item.alignment = text->alignment();
            item.font = text->font();
            item.bold = text->bold();
            item.wrap = text->wrap();
        } else if (auto* image = dynamic_cast<const UiImage*>(v.graphic)) {
            item.kind = WidgetDrawItem::Kind::Image;
            item.sprite = image->sprite();
            item.preserveAspect = image->preserveAspect();
        }
        out.push_back(std::move(item));
    }
}

void WidgetSystem::AfterFixedSteps() {
    ConnectInput();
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
        press.downTarget = Ref<Component>(FindHandler<PointerDownHandler>(hit));
        press.clickTarget = Ref<Component>(FindHandler<PointerClickHandler>(hit));
        press.dragTarget = Ref<Component>(FindHandler<DragHandler>(hit));
        Press& stored = presses_[touch.fingerId] = press;
        if (auto* handler = Live<PointerDownHandler>(stored.downTarget)) {
            handler->OnPointerDown(stored.data);
        }
        return;
    }
    auto found = presses_.find(touch.fingerId);
    if (found == presses_.end()) {
        return;
    }
    Press& press = found->second;
    press.data.delta = touch.deltaPosition;
    press.data.position = touch.position;
    bool over = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;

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
    if (press.data.dragging && (touch.deltaPosition.x != 0.0f || touch.deltaPosition.y != 0.0f)) {
        if (auto* drag = Live<DragHandler>(press.dragTarget)) {
            drag->OnDrag(press.data);
        }
    }
    if (!over) {
        return;
    }
    Press ended = press;  // handlers may start a new press of another pointer
    presses_.erase(found);
    Graphic* hit = Raycast(touch.position);
    ended.data.hit = Ref<Graphic>(hit);
    if (auto* up = Live<PointerUpHandler>(ended.downTarget)) {
        up->OnPointerUp(ended.data);
    }
    if (touch.phase == TouchPhase::Ended && ended.clickTarget.get() != nullptr &&
        FindHandler<PointerClickHandler>(hit) == ended.clickTarget.get()) {
        if (auto* click = Live<PointerClickHandler>(ended.clickTarget)) {
            click->OnPointerClick(ended.data);
        }
    }
    if (ended.data.dragging) {
        if (auto* drag = Live<DragHandler>(ended.dragTarget)) {
            drag->OnEndDrag(ended.data);
        }
    }
}

}  // namespace engine
