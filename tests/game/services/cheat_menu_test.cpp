/*
 * Tests the hidden cheat menu by loading its real scene objects into a test world and feeding
 * scripted presses to it. Presses in the screen's corners advance a counter through a ten-step
 * sequence, and the tenth correct one enables the menu's canvas. The fixture first cuts the menu
 * out of the boot scene into a temporary resource folder, then Play loads it in frame 1 and runs
 * further frames. Frame counts in the cases follow from that: press number n, counted from 1,
 * falls in frame 2n and its release in the frame after.
 */
#include "game/services/cheat_menu.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/resources.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/storage/file_store.h"
#include "platform/widgets/button.h"
#include "platform/widgets/widget_system.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/services/config.h"
#include "game/services/service_types.h"
#include "game/ui/ui_types.h"

#include "tests/game/services/services_fixture.h"
#include "tests/support/temp_folder.h"

namespace Corvane {
namespace {

using Corner = CheatMenu::Corner;
using engine::Vec2;

struct CornerCase {
    Vec2 at;
    Corner corner;
};

// Both coordinates must lie in the outer hundred units, on a reference screen of 1080 by 1920. The
// limits are exclusive: x = 99.9 counts and x = 100 does not, y = 1820.1 counts and y = 1820 does
// not. There is no upper limit at 1920, so y = 2400 is still a top corner, while {540, 1900}
// touches the top edge only and is none.
TEST(CheatMenuCorners, TheOuterHundredUnitsOfEachCornerCountAndTheBoundsDoNot) {
    const CornerCase cases[] = {
        {{50, 1870}, Corner::TopLeft},     {{99.9f, 1820.1f}, Corner::TopLeft},
        {{50, 50}, Corner::BottomLeft},    {{0, 0}, Corner::BottomLeft},
        {{1030, 50}, Corner::BottomRight}, {{980.1f, 99.9f}, Corner::BottomRight},
        {{1030, 1870}, Corner::TopRight},  {{1079, 2400}, Corner::TopRight},  // a tall screen
        {{100, 1870}, Corner::None},       {{50, 1820}, Corner::None},
        {{980, 50}, Corner::None},         {{1030, 100}, Corner::None},
        {{540, 960}, Corner::None},        {{50, 960}, Corner::None},
        {{540, 1900}, Corner::None},
    };
    for (const CornerCase& c : cases)
        EXPECT_EQ(CheatMenu::Classify(c.at), c.corner) << c.at.x << ", " << c.at.y;
}

TEST(CheatMenuCorners, TheRevealSequenceReadsTenCorners) {
    EXPECT_EQ(CheatMenu::ParseSequence("TL TR BR BL TL TR BR BL TL TR"),
              (CheatMenu::Sequence{Corner::TopLeft, Corner::TopRight, Corner::BottomRight,
                                   Corner::BottomLeft, Corner::TopLeft, Corner::TopRight,
                                   Corner::BottomRight, Corner::BottomLeft, Corner::TopLeft,
                                   Corner::TopRight}));
    // Refused are an empty text, nine corners, eleven corners and an unknown corner name; the
    // length is fixed, so a wrong setting fails loudly instead of giving a shorter sequence.
    for (const char* bad : {"", "TL TR BR BL TL TR BR BL TL", "TL TR BR BL TL TR BR BL TL TR TR",
                            "TL TR BR BL TL TR BR BL TL XX"})
        EXPECT_THROW(CheatMenu::ParseSequence(bad), std::invalid_argument) << bad;
}

// The menu as the boot scene authors it, loaded on its own, on a screen of the script's size.
class CheatMenuTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The profile changes made by the level buttons stay in memory and touch no files on disk.
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        engine::RegisterWidgetTypes();
        RegisterUiTypes();
        RegisterServiceTypes();
        ShipTheMenu();
        // Records the event name with its "action" text joined on without a separator, which is
        // why a reload reads "scene_load_requestedReloadScene". The handler captures this fixture
        // and writes to its events list.
        EventStream::Subscribe([this](const FrameEvent& event) {
            if (event.name == events::kCheatMenuShown || event.name == events::kSceneLoadRequested)
                events.push_back(std::string(event.name.text()) + event.Text("action"));
        });
    }

    // Copies the menu from the shipped boot scene, so a change to the authored menu is tested here
    // without the rest of that scene being loaded.
    void ShipTheMenu() {
        std::ifstream in(std::string(NOUGHTS_SOURCE_DIR) + "/resources/scenes/GameManager.json");
        const nlohmann::json boot = nlohmann::json::parse(in);
        nlohmann::json scene{{"objects", nlohmann::json::array()}};
        // Keeps the root object by its name and its descendants by their parent path. A prefix
        // test is enough for deeper levels, since their parent path also begins with "CheatMenu";
        // objects without a parent read as an empty path.
        for (const auto& object : boot["objects"]) {
            if (object["name"] == "CheatMenu" ||
                object.value("parent", "").rfind("CheatMenu", 0) == 0)
                scene["objects"].push_back(object);
        }
        std::filesystem::create_directories(resources / "scenes");
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(resources / "scenes" / "Menu.json") << scene.dump();
        // SetRoot moves resource lookups to the temporary folder, so the level table has to be
        // there too, next to the scene.
        std::filesystem::copy_file(std::string(NOUGHTS_SOURCE_DIR) + "/resources/Levels.csv",
                                   resources / "Levels.csv");
        engine::Resources::SetRoot(resources.path().string());
    }

    // Loads the menu and plays `script` (input script lines) on it, one frame after the load.
    void Play(const std::string& script, int frames) {
        // The script is parsed and its input source installed before the first frame, so frame 1
        // of the script is the frame that loads the menu.
        world.AddSystem<engine::InputSystem>(
            std::make_unique<engine::ScriptedInputSource>(engine::InputScript::Parse(script)));
        world.AddSystem<engine::WidgetSystem>();
        world.LoadSceneAsync("Menu");
        world.RunFrame();
        // Found only after the frame that completes the asynchronous load; until Play has run,
        // menu is null.
        menu = world.FindObjectOfType<CheatMenu>();
        ASSERT_NE(menu, nullptr);
        world.RunFrames(frames);
    }

    // A press and a release for each point, scaled by `scale`, one every two frames from `frame`
    // on (the menu is loaded in frame 1).
    static std::string Presses(const std::vector<Vec2>& points, float scale = 1, int frame = 2) {
        std::string script;
        for (const Vec2& p : points) {
            script += "frame " + std::to_string(frame) + " press " + std::to_string(p.x * scale) +
                      " " + std::to_string(p.y * scale) + "\n";
            script += "frame " + std::to_string(frame + 1) + " release\n";
            frame += 2;
        }
        return script;
    }

    // A point well inside each corner, 40 units from both edges of a 1080 by 1920 screen; None
    // gives the middle, which is in no corner.
    static Vec2 Point(Corner corner) {
        switch (corner) {
            case Corner::TopLeft:
                return {40, 1880};
            case Corner::TopRight:
                return {1040, 1880};
            case Corner::BottomLeft:
                return {40, 40};
            case Corner::BottomRight:
                return {1040, 40};
            case Corner::None:
                break;
        }
        return {540, 960};
    }

    // The points of the reveal sequence from position `from` up to, not including, `to`.
    static std::vector<Vec2> Sequence(int from = 0, int to = CheatMenu::kSequenceLength) {
        std::vector<Vec2> points;
        for (int k = from; k < to; ++k)
            points.push_back(Point(CheatMenu::RevealSequence()[static_cast<std::size_t>(k)]));
        return points;
    }

    static std::vector<Vec2> Join(std::vector<Vec2> a, const std::vector<Vec2>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Being hidden means a disabled canvas. The menu component goes on counting presses in that
    // state, otherwise nothing could reveal it.
    bool Shown() const { return menu->canvas->enabled(); }
    // Calls the button directly instead of sending a press at its position, so it works while the
    // canvas is hidden and does not disturb the corner counter.
    void Click(const std::string& name) {
        engine::SceneObject* object = world.Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<engine::Button>()->Click();
    }

    engine::storage::testing::TempFolder resources;
    CheatMenu* menu = nullptr;
    std::vector<std::string> events;
};

TEST_F(CheatMenuTest, StartsHiddenWithBothSelectorsHidden) {
    Play("", 2);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(menu->levelSelector->object().activeSelf());
    EXPECT_FALSE(menu->experimentSelector->object().activeSelf());
}

TEST_F(CheatMenuTest, TheTenthPressOfTheSequenceShowsTheMenu) {
    // The load frame plus 18 ends at frame 19. The ninth press was in frame 18 and the tenth comes
    // in frame 20, inside the next two frames.
    Play(Presses(Sequence()), 18);  // nine presses
    EXPECT_FALSE(Shown());
    EXPECT_EQ(menu->counter(), 9);
    world.RunFrames(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(events, std::vector<std::string>{"cheat_menu_shown"});
}

TEST_F(CheatMenuTest, PressesAreMeasuredOnAScreen1080Wide) {
    // The halved points undo themselves: {1040, 1880} is pressed at {520, 940}, and scaling by
    // 1080 / 540 = 2 brings it back. Taken unscaled, that press would lie in no corner.
    Play("frame 1 screen 540 960\n" + Presses(Sequence(), 0.5f), 22);
    EXPECT_TRUE(Shown());
}

TEST_F(CheatMenuTest, APressOutsideTheCornersStartsTheSequenceAgain) {
    // Four of the sequence, then the middle of the screen: back to 0. The whole sequence from its
    // first corner then shows the menu.
    Play(Presses(Join(Join(Sequence(0, 4), {{540, 960}}), Sequence())), 8);
    // Frame 9 has run, with presses in frames 2, 4, 6 and 8. The middle press is in frame 10, and
    // the full sequence takes frames 12 to 30.
    EXPECT_EQ(menu->counter(), 4);
    world.RunFrames(2);
    EXPECT_EQ(menu->counter(), 0);
    world.RunFrames(20);
    EXPECT_TRUE(Shown());
}

TEST_F(CheatMenuTest, APressInTheWrongCornerResetsAndIsNotCountedEvenInTheFirstCorner) {
    // The first corner again where the second is expected: back to 0, and that press is not the
    // start of a new sequence, so the second corner next does not count either.
    ASSERT_NE(CheatMenu::RevealSequence()[0], CheatMenu::RevealSequence()[1]);
    // The presses are corner 0, corner 0 again, then corners 1 to 9. The inequality above matters:
    // with equal first corners the second press would be correct and nothing would be reset.
    Play(Presses(Join(Sequence(0, 1), Join(Sequence(0, 1), Sequence(1)))), 2);
    EXPECT_EQ(menu->counter(), 1);
    world.RunFrames(2);
    EXPECT_EQ(menu->counter(), 0);
    world.RunFrames(2);
    EXPECT_EQ(menu->counter(), 0);
    world.RunFrames(20);
    // After the last check only eight presses are left, fewer than the ten a new sequence needs.
    EXPECT_FALSE(Shown());
}

TEST_F(CheatMenuTest, NoSequenceShowsTheMenuWhileTheConfigurationForbidsIt) {
    design->remote = {{"cheat_enabled", "false"}};
    Config::Init();  // read in the first frame
    Play(Presses(Sequence()), 22);
    ASSERT_FALSE(Config::CheatEnabled());
    EXPECT_FALSE(Shown());
    // The counter stays at 0, so presses are ignored altogether and not merely kept from showing
    // the menu.
    EXPECT_EQ(menu->counter(), 0);
}

TEST_F(CheatMenuTest, ClosedMenuShowsAgainAfterAWholeNewSequence) {
    // The second sequence starts in frame 40, well after the first has ended and the menu has been
    // closed in frame 23.
    Play(Presses(Sequence()) + Presses(Sequence(), 1, 40), 22);
    ASSERT_TRUE(Shown());
    Click("CheatClose");  // the scene's close button disables the canvas
    EXPECT_FALSE(Shown());
    // Runs up to frame 57; the ninth press was in frame 56 and the tenth follows in frame 58.
    // Still hidden here means that the count began again from zero after the first reveal.
    world.RunFrames(34);  // nine presses of the second sequence
    EXPECT_FALSE(Shown());
    world.RunFrames(2);
    EXPECT_TRUE(Shown());
}

TEST_F(CheatMenuTest, LevelButtonsStepTheProfileAndReloadTheGameplayScene) {
    Play("", 1);
    // Level 1 is the lowest, so stepping back leaves it unchanged.
    Profile::SetLevel(1);
    Click("CheatPrevious");
    EXPECT_EQ(Profile::Level(), 1);
    Profile::SetLevel(7);
    Click("CheatNext");
    EXPECT_EQ(Profile::Level(), 8);
    Click("CheatRestart");
    EXPECT_EQ(Profile::Level(), 8);
    // One reload for each of the three clicks, including the step back that could not change the
    // level.
    EXPECT_EQ(events, (std::vector<std::string>(3, "scene_load_requestedReloadScene")));
}

TEST_F(CheatMenuTest, SelectorButtonsShowAndHideTheirSelectors) {
    Play("", 1);
    engine::SceneObject& levels = menu->levelSelector->object();
    engine::SceneObject& experiments = menu->experimentSelector->object();
    Click("CheatLevels");
    EXPECT_TRUE(levels.activeSelf());
    Click("CheatExperiments");
    EXPECT_TRUE(experiments.activeSelf());
    // The second click hides the level selector only; opening or closing one selector leaves the
    // other as it was.
    Click("CheatLevels");
    EXPECT_FALSE(levels.activeSelf());
    EXPECT_TRUE(experiments.activeSelf());
}

}  // namespace
}  // namespace Corvane
