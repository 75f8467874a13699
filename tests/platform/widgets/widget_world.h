// A world with scripted input and the widget system, and helpers to build widget trees.
#pragma once

#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"
#include "platform/widgets/widget_system.h"

namespace engine::testing_widgets {

// Plain values for AddWidget; the default is a 100 x 100 box in the middle of the parent. Tests
// fill it by position, so the order of the fields matters. The size is a sizeDelta: between spread
// anchors it adds to the parent's span, so a width of 0 there means as wide as the parent.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100.0f, 100.0f};
    Vec2 position{0.0f, 0.0f};
};

// A box at a fixed place: lower left corner and size, on a parent anchored at its lower left.
inline Layout At(float x, float y, float width, float height) {
    // With anchors and pivot all at (0, 0), the position is the lower left corner itself: At(100,
    // 100, 400, 600) covers x 100 to 500 and y 100 to 700.
    return {{0, 0}, {0, 0}, {0, 0}, {width, height}, {x, y}};
}
// Anchors on the parent's corners and no size of its own, so it fills the parent exactly.
inline Layout Stretch() {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

struct WidgetWorld {
    // Declared first because members are initialised in this order and both references come from
    // calls on it.
    World world;
    InputSystem& input;
    WidgetSystem& widgets;

    explicit WidgetWorld(const std::string& script = "")
        : input(world.AddSystem<InputSystem>(
              std::make_unique<ScriptedInputSource>(InputScript::Parse(script)))),
          widgets(world.AddSystem<WidgetSystem>()) {}

    SceneObject& AddCanvas(const std::string& name, int sortOrder = 0) {
        SceneObject& object = world.CreateObject(name);
        object.AddComponent<RectTransform>();
        object.AddComponent<Canvas>().SetSortOrder(sortOrder);
        return object;
    }

    // Adds only the RectTransform; callers put graphics, masks or scrolling on the returned
    // object.
    SceneObject& AddWidget(const std::string& name, SceneObject& parent, const Layout& layout) {
        SceneObject& object = world.CreateObject(name, &parent.transform());
        auto& rt = object.AddComponent<RectTransform>();
        rt.SetAnchorMin(layout.anchorMin);
        rt.SetAnchorMax(layout.anchorMax);
        rt.SetPivot(layout.pivot);
        rt.SetSizeDelta(layout.size);
        rt.SetAnchoredPosition(layout.position);
        return object;
    }

    UiImage& AddImage(const std::string& name, SceneObject& parent, const Layout& layout) {
        return AddWidget(name, parent, layout).AddComponent<UiImage>();
    }

    // An image with a button that counts its clicks.
    Button& AddButton(const std::string& name, SceneObject& parent, const Layout& layout,
                      int* clicks) {
        SceneObject& object = AddWidget(name, parent, layout);
        object.AddComponent<UiImage>();
        Button& button = object.AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive any click on the button.
        // Null means that no listener is added.
        if (clicks != nullptr) {
            button.onClick.AddListener([clicks] { ++*clicks; });
        }
        return button;
    }
};

}  // namespace engine::testing_widgets
