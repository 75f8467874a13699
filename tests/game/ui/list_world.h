// A world with a virtualized list on a scroll rect, built as a scene would hold it: a viewport with
// a mask, a content rectangle anchored at the list's start, and the item template as the content's
// first child.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"
#include "platform/widgets/widget_system.h"

#include "game/ui/optimized_scroll_view.h"
#include "game/ui/ui_types.h"

namespace Corvane::testing_ui {

struct Box {
    engine::Vec2 anchorMin, anchorMax, pivot, size, position;
};

inline engine::RectTransform& AddRect(engine::SceneObject& object, const Box& box) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(box.anchorMin);
    rect.SetAnchorMax(box.anchorMax);
    rect.SetPivot(box.pivot);
    rect.SetSizeDelta(box.size);
    rect.SetAnchoredPosition(box.position);
    return rect;
}

// A list axis as the scene lays it out: the content and the rows anchored at the list's start.
enum class Axis { Vertical, Horizontal };

inline Box ContentBox(Axis axis) {
    return axis == Axis::Vertical ? Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}}
                                  : Box{{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}};
}

inline Box RowBox(Axis axis, float size) {
    return axis == Axis::Vertical ? Box{{0, 1}, {1, 1}, {0.5f, 1}, {0, size}, {0, 0}}
                                  : Box{{0, 0}, {0, 1}, {0, 0.5f}, {size, 0}, {0, 0}};
}

// Builds a list of `List` (a view type) whose rows are `Item`s, and helps to look at it.
template <class List, class Item>
struct ListWorld {
    engine::World world;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::RectTransform* viewport = nullptr;
    List* list = nullptr;
    Item* row = nullptr;  // the template: the content's first child

    // A viewport of `viewSize` along the axis (400 across), rows of `rowSize`. The scroll rect
    // keeps no bounds unless asked, so that a test can put the content anywhere.
    ListWorld(Axis axis, float viewSize, float rowSize,
              engine::ScrollRect::MovementType movement =
                  engine::ScrollRect::MovementType::Unrestricted) {
        // Copies of the template are made from its registered types only.
        engine::RegisterWidgetTypes();
        RegisterUiTypes();
        engine::TypeRegistry::Register<Item>("TestItem").template Base<OptimizedScrollItem>();
        world.AddSystem<engine::InputSystem>(
            std::make_unique<engine::ScriptedInputSource>(engine::InputScript()));
        world.AddSystem<engine::WidgetSystem>();
        engine::SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        const engine::Vec2 size =
            axis == Axis::Vertical ? engine::Vec2{400, viewSize} : engine::Vec2{viewSize, 400};
        engine::SceneObject& view = world.CreateObject("List", &canvas.transform());
        viewport = &AddRect(view, {{0, 0}, {0, 0}, {0, 0}, size, {100, 100}});
        view.AddComponent<engine::RectMask>();
        engine::SceneObject& inside = world.CreateObject("Content", &view.transform());
        content = &AddRect(inside, ContentBox(axis));
        engine::SceneObject& first = world.CreateObject("Row", &inside.transform());
        row = &first.AddComponent<Item>();
        row->SetLayoutRect(AddRect(first, RowBox(axis, rowSize)));
        scroll = &view.AddComponent<engine::ScrollRect>();
        scroll->content = engine::Ref<engine::RectTransform>(content);
        scroll->horizontal = axis == Axis::Horizontal;
        scroll->vertical = axis == Axis::Vertical;
        scroll->movementType = movement;
        scroll->inertia = false;
        list = &view.AddComponent<List>();
        list->scroll = engine::Ref<engine::ScrollRect>(scroll);
        list->itemTemplate = engine::Ref<OptimizedScrollItem>(row);
        if constexpr (requires { list->viewport; })
            list->viewport = engine::Ref<engine::RectTransform>(viewport);
    }

    std::vector<Item*> Items() const {
        std::vector<Item*> items;
        for (engine::Transform* child : content->transform().children())
            items.push_back(child->object().template GetComponent<Item>());
        return items;
    }

    // The rows shown, in order, with where their views stand.
    std::vector<std::pair<int, engine::Vec2>> Shown() const {
        std::vector<std::pair<int, engine::Vec2>> shown;
        for (Item* item : Items()) {
            if (item->object().activeSelf())
                shown.emplace_back(item->shownIndex, item->LayoutRect()->anchoredPosition());
        }
        std::sort(shown.begin(), shown.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return shown;
    }

    // Moves the content as a drag would; the scroll rect reports it in this frame.
    void ScrollTo(engine::Vec2 position) {
        content->SetAnchoredPosition(position);
        world.RunFrame();
    }
};

// An item view that remembers what it was told.
struct RecordingItem : OptimizedScrollItem {
    int shownIndex = -1;
    int fills = 0;
    void OnVisible(int index) override {
        shownIndex = index;
        ++fills;
    }
    void SetLayoutRect(engine::RectTransform& rect) {
        layoutRect = engine::Ref<engine::RectTransform>(&rect);
    }
};

// Lists that take their row count from the test.
struct TestListY : OptimizedScrollViewY {
    int rows = 0;
    void Start() override { Init(rows); }
};

struct TestListX : OptimizedScrollViewX {
    int rows = 0;
    void Start() override {
        OptimizedScrollViewX::Start();
        Init(rows);
    }
};

}  // namespace Corvane::testing_ui
