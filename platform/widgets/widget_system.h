// The frame system of the widgets: it routes the pointer to the top widget under it (press,
// click, drag), answers the input module's "is the pointer over a widget", and lists what the
// canvases draw.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/render/render_frame.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/pointer_events.h"

namespace engine {

class Canvas;
class Component;
class InputSystem;
struct Touch;
namespace widgets::detail {
class WidgetTree;
}  // namespace widgets::detail

class WidgetSystem : public System {
public:
    // Installs the over-widget test in the world's InputSystem (now, or once there is one) and
    // puts the canvases into every rendered frame.
    WidgetSystem();
    ~WidgetSystem() override;
    WidgetSystem(const WidgetSystem&) = delete;
    WidgetSystem& operator=(const WidgetSystem&) = delete;

    static WidgetSystem* Current();

    // Pixels the pointer may travel from its press before a drag starts.
    float dragThreshold = 10.0f;

    // The top widget that takes the pointer at a screen point: on an enabled canvas, active,
    // raycastTarget set, not under a group that blocks no raycasts, inside every mask above it.
    Graphic* Raycast(Vec2 screenPoint) const;
    bool IsOverWidget(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

    // What the canvases draw, back to front, as the renderer gets it. Laid out again only when
    // something in a widget tree changed since the last time (see detail/widget_tree.h).
    const std::vector<OverlayItem>& DrawItems() const;
    // How many times the trees have been laid out (for tests of the cache).
    std::uint64_t layouts() const;

    void AfterFixedSteps() override;

private:
    struct Press {
        PointerEventData data;
        Ref<Component> downTarget;
        Ref<Component> clickTarget;
        Ref<Component> dragTarget;
    };

    void ConnectInput();
    void Route(const Touch& touch);

    // Asking what shows, const as it is, may lay the trees out first.
    std::unique_ptr<widgets::detail::WidgetTree> tree_;
    InputSystem* input_ = nullptr;
    std::map<int, Press> presses_;
    int frameSource_ = -1;
};

// Registers every widget component type with the reflection registry (for scene files).
void RegisterWidgetTypes();

}  // namespace engine
