// A frame of a virtualized list being scrolled, for a list of 10 rows and one of 1,000,000 rows
// moved by the same amounts in every frame: the long list must cost about what the short one
// costs, and hold exactly as many item views.
#include <cstddef>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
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

namespace {

// The level selector's shape: a 720 tall viewport and rows of 120, so 8 item views.
constexpr float kViewport = 720.0f;
constexpr float kRow = 120.0f;
// Per frame the content moves by this much, down for 11 frames then up for 11: a drag back and
// forth over 396 units, within the short list's 480 of scroll. A multiple of 4 keeps the deep
// position exact in single precision.
constexpr float kStep = 36.0f;
constexpr int kLegFrames = 11;

struct Row : Corvane::OptimizedScrollItem {
    int shown = -1;
    void OnVisible(int index) override { shown = index; }
    void Use(engine::RectTransform& rect) {
        layoutRect = engine::Ref<engine::RectTransform>(&rect);
    }
};

struct List : Corvane::OptimizedScrollViewY {
    int rows = 0;
    void Start() override { Init(rows); }
};

engine::RectTransform& AddRect(engine::SceneObject& object, engine::Vec2 anchorMin,
                               engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 size) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    return rect;
}

// Builds the list in `world` as the developer menu holds it and lays it out.
engine::RectTransform& BuildList(engine::World& world, int rows) {
    world.AddSystem<engine::InputSystem>(
        std::make_unique<engine::ScriptedInputSource>(engine::InputScript()));
    world.AddSystem<engine::WidgetSystem>();
    engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& view = world.CreateObject("LevelSelector", &canvas.transform());
    AddRect(view, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, kViewport});
    view.AddComponent<engine::RectMask>();
    engine::SceneObject& inside = world.CreateObject("Content", &view.transform());
    engine::RectTransform& content = AddRect(inside, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0});
    engine::SceneObject& first = world.CreateObject("Row", &inside.transform());
    first.AddComponent<engine::UiImage>();
    Row& row = first.AddComponent<Row>();
    row.Use(AddRect(first, {0, 1}, {1, 1}, {0.5f, 1}, {0, kRow}));
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = engine::Ref<engine::RectTransform>(&content);
    scroll.horizontal = false;
    List& list = view.AddComponent<List>();
    list.rows = rows;
    list.scroll = engine::Ref<engine::ScrollRect>(&scroll);
    list.itemTemplate = engine::Ref<Corvane::OptimizedScrollItem>(&row);
    world.RunFrame();
    return content;
}

void ScrollFrames(benchmark::State& state, int rows, float start) {
    engine::RegisterWidgetTypes();
    Corvane::RegisterUiTypes();
    engine::TypeRegistry::Register<Row>("BenchRow").Base<Corvane::OptimizedScrollItem>();
    engine::World world;
    engine::RectTransform& content = BuildList(world, rows);
    float y = start;
    int frame = 0;
    for (auto _ : state) {
        y += (frame++ / kLegFrames) % 2 == 0 ? kStep : -kStep;
        content.SetAnchoredPosition({0, y});
        world.RunFrame();
    }
    state.counters["item_views"] = static_cast<double>(content.transform().childCount());
}

void ShortList(benchmark::State& state) {
    ScrollFrames(state, 10, 0.0f);
}
BENCHMARK(ShortList);

// Deep in the list, half a million rows down.
void LongList(benchmark::State& state) {
    ScrollFrames(state, 1'000'000, 500'000 * kRow);
}
BENCHMARK(LongList);

}  // namespace
