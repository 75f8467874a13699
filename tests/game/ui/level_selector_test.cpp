/*
 * Drives the level list through a real scene load, with a scene file and a level catalogue written
 * to a temporary resource folder. Boot writes the catalogue, sets the current level and loads the
 * scene with the selector still hidden; Show then activates it and runs a frame so that the rows
 * are filled. The tests read captions, row order and scroll offset back from the widgets, and
 * watch the profile and the scene requests for the effect of a click. Boot must come before Show
 * or the row helpers, since it finds the selector they use.
 */
#include "game/ui/level_selector.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/resources.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/storage/file_store.h"
#include "platform/widgets/widget_system.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/ui/ui_types.h"

#include "tests/support/temp_folder.h"

namespace Corvane {
namespace {

// The selector as a scene holds it: a 600 tall viewport that keeps its content in bounds, rows of
// 100 (so 8 row views), authored hidden.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
  {"name": "Selector", "parent": "Canvas", "active": false, "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "anchoredPosition": [100, 100], "sizeDelta": [400, 600]}},
    {"type": "RectMask"},
    {"type": "ScrollRect", "fields": {"content": "Canvas/Selector/Content", "horizontal": false,
                                      "movementType": "Clamped", "inertia": false}},
    {"type": "LevelSelector", "fields": {"scroll": "Canvas/Selector",
                                         "itemTemplate": "Canvas/Selector/Content/Row"}}]},
  {"name": "Content", "parent": "Canvas/Selector", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                         "sizeDelta": [0, 0]}}]},
  {"name": "Row", "parent": "Canvas/Selector/Content", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                         "sizeDelta": [0, 100]}},
    {"type": "Image"},
    {"type": "Button"},
    {"type": "LevelButton", "fields": {"layoutRect": "Canvas/Selector/Content/Row",
                                       "text": "Canvas/Selector/Content/Row/Label",
                                       "button": "Canvas/Selector/Content/Row"}}]},
  {"name": "Label", "parent": "Canvas/Selector/Content/Row", "components": [
    {"type": "RectTransform"}, {"type": "Text"}]}
]})";

class LevelSelectorTest : public ::testing::Test {
protected:
    // The reset comes first because type registration, data files, resource root and the event
    // subscription that follow are static state. The in-memory store keeps saved data off the
    // disk.
    void SetUp() override {
        engine::Statics::ResetAll();
        engine::RegisterWidgetTypes();
        RegisterUiTypes();
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        engine::Resources::SetRoot(resources.path().string());
        std::filesystem::create_directories(resources / "scenes");
        std::ofstream(resources / "scenes" / "Selector.json") << kScene;
        requests = EventStream::Subscribe([this](const FrameEvent& event) {
            if (event.name == events::kSceneLoadRequested)
                this->requested.push_back(event.Text("action") + " " + event.Text("scene"));
        });
    }
    void TearDown() override {
        // The world goes before the static state, so its components are destroyed while what they
        // may refer to still stands.
        world.reset();
        engine::Statics::ResetAll();
    }

    // Boots the selector's scene with a catalogue of `count` names L1, L2, ... at `level`.
    void Boot(int count, int level) {
        std::ofstream csv(resources / "Levels.csv");
        csv << "Level\n";
        for (int n = 1; n <= count; ++n)
            csv << "L" << n << "\n";
        // The stream is still in scope when the scene loads, so it is closed by hand to get the
        // rows onto the disk first.
        csv.close();
        Profile::SetLevel(level);
        world->LoadSceneAsync("Selector");
        world->RunFrame();
        // The selector is authored inactive, so the search has to include inactive objects.
        selector = world->FindObjectOfType<LevelSelector>(true);
        // A failed ASSERT leaves only Boot, not the calling test, which would go on with a null
        // selector.
        ASSERT_NE(selector, nullptr);
    }

    void Show() {
        selector->object().SetActive(true);
        world->RunFrame();
    }

    // Captions of the rows shown, top down, with whether each takes a click.
    std::vector<std::string> Rows() const {
        // Rows are paired with their negated y because positions go down from the content's top
        // edge: rows at 0, -100 and -200 get the keys 0, 100 and 200, and an ascending sort puts
        // the top one first.
        std::vector<std::pair<float, std::string>> rows;
        for (auto* child : Content().children()) {
            auto* row = child->object().GetComponent<LevelButton>();
            // Pooled views that currently stand for no level are inactive and must not be
            // reported.
            if (!child->object().activeSelf())
                continue;
            rows.emplace_back(
                -row->LayoutRect()->anchoredPosition().y,
                row->text->text() + (row->button->interactable() ? "" : " (current)"));
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> captions;
        for (auto& [at, caption] : rows)
            captions.push_back(caption);
        return captions;
    }

    engine::Transform& Content() const { return selector->scroll->content->transform(); }
    // Grows as the list scrolls down. With rows of 100, an offset of 300 puts the fourth row at
    // the top of the viewport.
    float ContentY() const { return selector->scroll->content->anchoredPosition().y; }

    engine::storage::testing::TempFolder resources;
    // The input script is empty, so no pointer input interferes and clicks come only from direct
    // Click() calls. The pointer lets TearDown destroy the world early.
    std::unique_ptr<engine::World> world = [] {
        auto w = std::make_unique<engine::World>();
        w->AddSystem<engine::InputSystem>(
            std::make_unique<engine::ScriptedInputSource>(engine::InputScript()));
        w->AddSystem<engine::WidgetSystem>();
        return w;
    }();
    LevelSelector* selector = nullptr;
    EventStream::Id requests = 0;
    std::vector<std::string> requested;
};

TEST_F(LevelSelectorTest, OneRowPerLevelWithItsNumberAndNameAndTheCurrentOneTakesNoClick) {
    Boot(3, 1);
    Show();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 - L1 (current)", "2 - L2", "3 - L3"}));
    // Three levels use three of the eight views, and the other five stay inactive, which is why
    // Rows() lists only three.
    EXPECT_EQ(Content().childCount(), 8u);  // a pool for the viewport, not for the catalogue
}

TEST_F(LevelSelectorTest, PickingARowPlaysThatLevelAndClosesTheList) {
    Boot(12, 1);
    Show();
    // Row objects are named after the level they show. Level 5 is within the eight views at the
    // top of the list, so it can be found without scrolling.
    engine::SceneObject* row = world->Find("Level5");
    ASSERT_NE(row, nullptr);
    row->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(Profile::Level(), 5);
    EXPECT_EQ(requested, (std::vector<std::string>{"ReloadScene Gameplay"}));
    EXPECT_FALSE(selector->object().activeSelf());
}

TEST_F(LevelSelectorTest, FirstOpeningStartsAtLevelOneAndLaterOnesAtTheCurrentLevel) {
    Boot(12, 4);
    Show();
    EXPECT_EQ(ContentY(), 0.0f);
    EXPECT_EQ(Rows().front(), "1 - L1");
    selector->object().SetActive(false);
    Show();
    // The current level's row is brought to the top: (4 - 1) * 100 = 300, which is within the
    // largest offset of 12 * 100 - 600 = 600.
    EXPECT_EQ(ContentY(), 300.0f);
    EXPECT_EQ(Rows().front(), "4 - L4 (current)");
}

TEST_F(LevelSelectorTest, ACurrentLevelBeyondTheCatalogueLeavesEveryRowClickableAndShowsTheEnd) {
    Boot(12, 50);
    Show();
    // The first opening starts at level one whatever the current level is, so the list is closed
    // and opened again to trigger the jump.
    selector->object().SetActive(false);
    Show();
    // By the same rule as for level 4, level 50 would give (50 - 1) * 100 = 4900, and the clamped
    // scroll rect limits this to 1200 - 600 = 600.
    EXPECT_EQ(ContentY(), 600.0f);  // the jump past the end, brought back by the bounds
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows.back(), "12 - L12");
    // Level 50 matches none of the twelve rows, so no caption may carry the mark of a row that
    // takes no click.
    for (const std::string& caption : rows)
        EXPECT_EQ(caption.find("current"), std::string::npos) << caption;
}

}  // namespace
}  // namespace Corvane
