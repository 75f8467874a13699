// The frame system of the widgets: it routes the pointer to the top widget under it (press,
// click, drag), answers the input module's "is the pointer over a widget", and lists what the
// canvases draw.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/render/rect.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/pointer_events.h"

namespace engine {

class Canvas;
class Component;
class InputSystem;
struct Touch;

// One thing to draw, in drawing order. `rect` is in the widget's own units and `transform` maps
// those to screen pixels (origin lower left), so rotation and scale come through.
struct WidgetDrawItem {
    enum class Kind { Image, Text };

    Kind kind = Kind::Image;
    Rect rect;
    Mat4 transform{1.0f};
    // The graphic's colour times its tint times the alpha of the canvas groups above it.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Screen-pixel rectangle outside which nothing of the item shows (masks).
    std::optional<Rect> clip;
    std::string sprite;  // image
    bool preserveAspect = false;
    std::string text;       // Text
    float fontSize = 0.0f;  // Text, in the item's own units
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;
    bool bold = false;
    bool wrap = true;   // Text: break lines at spaces to fit the width
    int sortOrder = 0;  // of the root canvas
};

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

    // Appends what the canvases draw, back to front. The renderer gets the same as overlay items.
    void CollectDrawItems(std::vector<WidgetDrawItem>& out) const;

    void AfterFixedSteps() override;

private:
    struct Visible {
        Graphic* graphic;
        Mat4 toScreen;  // the graphic's own space to screen pixels
        float alpha;
        bool blocksRaycasts;
        std::optional<Rect> clip;
        int sortOrder;
    };
    struct Press {
        PointerEventData data;
        Ref<Component> downTarget;
        Ref<Component> clickTarget;
        Ref<Component> dragTarget;
    };

    void Gather(std::vector<Visible>& out) const;
    void ConnectInput();
    void Route(const Touch& touch);

    InputSystem* input_ = nullptr;
    std::map<int, Press> presses_;
    int frameSource_ = -1;
};

// Registers every widget component type with the reflection registry (for scene files).
void RegisterWidgetTypes();

}  // namespace engine
