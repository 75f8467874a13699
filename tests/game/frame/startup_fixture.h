// The real boot and gameplay scenes on null services, with a level catalogue and templates that
// each test chooses, and the frame's event stream recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/null/null_sdk.h"
#include "platform/storage/data_folder.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_events.h"
#include "game/frame/startup/game_manager.h"
#include "game/frame/startup/gameplay.h"
#include "game/frame/startup/startup_types.h"

#include "tests/support/frame/frame_fixture.h"
#include "tests/support/program.h"

namespace Corvane::testing_frame {

// A level template: one root with the Level marker (unless `marker` is false) and a child that
// names it, so that a test can tell which template was built.
inline std::string LevelTemplate(const std::string& name, bool marker = true) {
    return R"({"objects": [{"name": ")" + name + R"(", "components": [)" +
           (marker ? R"({"type": "Level"})" : "") + R"(]}, {"name": "Board", "parent": ")" + name +
           R"("}]})";
}

class StartupTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        RegisterStartupTypes();
        // The boot scene holds the sound manager with the game's own clips.
        std::filesystem::copy(std::string(NOUGHTS_SOURCE_DIR) + "/resources/sounds",
                              root_ / "sounds");
        engine::sdk::Install({backend, design, attribution, social, ads});
        engine::storage::SetDataFolder(root_ / "data");
        for (const char* scene : {"GameManager", "Gameplay"}) {
            WriteScene(scene, testing_support::ReadFile(std::string(NOUGHTS_SOURCE_DIR) +
                                                        "/resources/scenes/" + scene + ".json"));
        }
        Catalogue({"L1", "L2", "L3"});
        reporter_ = std::make_unique<SceneEventReporter>(world);
        EventStream::Subscribe([this](const FrameEvent& event) { events.push_back(event); });
    }
    void TearDown() override {
        backend->JoinCheck();
        reporter_.reset();
        engine::storage::SetDataFolder({});
        FrameTest::TearDown();
    }

    // Writes Levels.csv with `names`, and a template for each name of the form L<number>.
    void Catalogue(const std::vector<std::string>& names) {
        std::string csv = "Level\n";
        for (const auto& name : names) {
            csv += name + "\n";
            if (name.size() > 1 && name[0] == 'L' &&
                name.find_first_not_of("0123456789", 1) == std::string::npos)
                WriteFile("Levels/" + name + ".json", LevelTemplate(name));
        }
        WriteFile("Levels.csv", csv);
    }

    // Loads the boot scene and runs frames until `until` is in the stream (or `limit` frames).
    int Boot(EventName until = events::kLevelBuilt, int limit = 60) {
        world.LoadSceneAsync("GameManager", engine::LoadMode::Single);
        return RunUntil(until, limit);
    }
    int RunUntil(EventName name, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (Has(name))
                return frame;
            world.RunFrame();
            // The backend answers on its own thread; waiting for it keeps the frame counts exact.
            backend->JoinCheck();
        }
        return limit;
    }
    bool Has(EventName name) const { return Find(name) != nullptr; }
    const FrameEvent* Find(EventName name) const {
        for (const auto& event : events) {
            if (event.name == name)
                return &event;
        }
        return nullptr;
    }
    // "name" or "name:value of `key`" for each event, in order.
    std::vector<std::string> Stream(const std::string& key = "") const {
        std::vector<std::string> lines;
        for (const auto& event : events) {
            const std::string value = key.empty() ? "" : event.Text(key);
            const std::string name(event.name.text());
            lines.push_back(value.empty() ? name : name + ":" + value);
        }
        return lines;
    }

    Gameplay* View() { return Gameplay::Instance(); }
    std::string Label() {
        return View() && View()->levelText ? View()->levelText->text() : std::string();
    }
    // The template placed under the view: the name of its root, without "(Clone)".
    std::string Built() {
        Level* level = View() ? View()->Level() : nullptr;
        if (level == nullptr)
            return "";
        std::string name = level->object().name();
        return name.substr(0, name.find("(Clone)"));
    }

    std::shared_ptr<engine::sdk::NullAnalyticsBackend> backend =
        std::make_shared<engine::sdk::NullAnalyticsBackend>();
    std::shared_ptr<engine::sdk::NullDesignAnalytics> design =
        std::make_shared<engine::sdk::NullDesignAnalytics>();
    std::shared_ptr<engine::sdk::NullAttributionSdk> attribution =
        std::make_shared<engine::sdk::NullAttributionSdk>();
    std::shared_ptr<engine::sdk::NullSocialSdk> social =
        std::make_shared<engine::sdk::NullSocialSdk>();
    std::shared_ptr<engine::sdk::NullAdMediationSdk> ads =
        std::make_shared<engine::sdk::NullAdMediationSdk>();
    std::vector<FrameEvent> events;

private:
    std::unique_ptr<SceneEventReporter> reporter_;
};

}  // namespace Corvane::testing_frame
