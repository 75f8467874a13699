/*
 * Checks how a run gets its experiment group, how the group can be switched, and how the
 * selector's buttons show and switch it. A test prepares the stored setting, asks the manager or
 * clicks a button, then compares three traces: the stored index, the pending analytics events and
 * the frame events. The in-memory files outlive a simulated restart while the static state does
 * not, which is how lasting effects are told from those of one run. The selector tests add a small
 * widget tree and need one frame before the buttons exist.
 */
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/storage/file_store.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/widget_system.h"

#include "game/frame/event_stream.h"
#include "game/services/analytics.h"
#include "game/services/experiment_manager.h"
#include "game/services/experiment_selector.h"
#include "game/services/service_types.h"
#include "game/ui/ui_types.h"

#include "tests/game/services/services_fixture.h"

namespace Corvane {
namespace {

// Computed during static initialization, before a fixture has reset or installed anything, so
// Key() must not depend on that setup.
const std::string kKey = ExperimentManager::Key();

// Each run is a process of its own on the same data files.
class ExperimentTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        NewProcess();
    }

    // The reset has to come first, because services, data files, seed and subscription are all
    // static state set up again after it. The files object itself is kept, so settings written by
    // the previous run are still there for the next one.
    void NewProcess(std::uint64_t seed = 0) {
        engine::Statics::ResetAll();
        engine::sdk::Install({backend, design, attribution, social, ads});
        engine::storage::SetDataFiles(files);
        engine::Random::Seed(seed);
        events.clear();
        // An event's name and action are joined without a separator because the events recorded
        // here fill just one of them: an assignment gives "experiment_assigned Origin", a reload
        // gives "scene_load_requested ReloadScene".
        EventStream::Subscribe([this](const FrameEvent& event) {
            if (event.name == events::kExperimentAssigned ||
                event.name == events::kExperimentChanged ||
                event.name == events::kSceneLoadRequested)
                events.push_back(std::string(event.name.text()) + " " + event.Text("name") +
                                 event.Text("action"));
        });
    }

    std::vector<std::string> Logged() const {
        std::vector<std::string> names;
        for (const auto& event : Analytics::PendingEvents())
            names.push_back(event.Name);
        return names;
    }

    // An empty result means that the key is absent, which must stay distinct from a stored 0,
    // since 0 is the index of a real group.
    std::optional<int> Stored() const {
        auto& settings = engine::storage::Settings();
        return settings.HasKey(kKey) ? std::optional<int>(settings.GetInt(kKey)) : std::nullopt;
    }

    // Shared with the storage layer and held here so that it survives NewProcess. Replacing it
    // before that call simulates a fresh install.
    std::shared_ptr<engine::storage::MemoryFileStore> files =
        std::make_shared<engine::storage::MemoryFileStore>();
    std::vector<std::string> events;
};

TEST_F(ExperimentTest, TheKeyIsTestAndTheVersion) {
    EXPECT_EQ(kKey, "Test_" + std::string(engine::Application::version()));
    EXPECT_EQ(ToString(ExperimentType::NewFeature), "NewFeature");
    // The groups have indices 0 and 1, so 2 is the first value past the end.
    EXPECT_THROW(ToString(static_cast<ExperimentType>(2)), std::out_of_range);
}

// One starting state of the settings. An empty stored value leaves the key unset, and drawn tells
// whether the manager is expected to pick a group instead of keeping the stored one.
struct StoredCase {
    const char* name;
    std::optional<int> stored;
    bool drawn;
};

// ExperimentTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ExperimentDraw : public ExperimentTest, public ::testing::WithParamInterface<StoredCase> {};

// A stored group is kept; none, or an index that names no group, is drawn from the seeded random
// source and stored. Either way the group is reported once, by index.
TEST_P(ExperimentDraw, KeepsAStoredGroupAndDrawsOtherwise) {
    const StoredCase& c = GetParam();
    if (c.stored)
        engine::storage::Settings().SetInt(kKey, *c.stored);
    // Seeding twice with the same value replays the sequence: the first pass predicts the draw,
    // the second lets the manager make it. This holds only while the manager's draw is the first
    // one after seeding and uses the same bounds.
    engine::Random::Seed(11);
    const int expected = c.drawn ? engine::Random::Range(0, 2) : *c.stored;
    engine::Random::Seed(11);

    const ExperimentType active = ExperimentManager::ActiveExperiment();
    EXPECT_EQ(static_cast<int>(active), expected);
    EXPECT_EQ(ExperimentManager::NewFeatureEnabled(), active == ExperimentType::NewFeature);
    EXPECT_EQ(Stored(), expected);
    // A second request in the same run must add neither an analytics event nor a frame event, so
    // the lists below still hold one entry each.
    ExperimentManager::ActiveExperiment();
    EXPECT_EQ(Logged(), std::vector<std::string>{kKey + "_" + std::to_string(expected)});
    EXPECT_EQ(events,
              std::vector<std::string>{"experiment_assigned " + std::string(ToString(active))});
}

// The values 5 and -1 lie on either side of the valid indices 0 and 1, so both bounds of the check
// are covered.
INSTANTIATE_TEST_SUITE_P(Cases, ExperimentDraw,
                         ::testing::Values(StoredCase{"FreshInstall", std::nullopt, true},
                                           StoredCase{"StoredOrigin", 0, false},
                                           StoredCase{"StoredNewFeature", 1, false},
                                           StoredCase{"StoredTooLarge", 5, true},
                                           StoredCase{"StoredNegative", -1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ExperimentTest, FreshInstallsFallInBothGroups) {
    std::set<ExperimentType> drawn;
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        // Without new files, the group stored on the first pass would be kept on the later ones
        // and the seed would have no effect.
        files = std::make_shared<engine::storage::MemoryFileStore>();
        NewProcess(seed);
        drawn.insert(ExperimentManager::ActiveExperiment());
    }
    EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(ExperimentTest, ChangeTestLastsForTheRunOnlyAndReloadsTheGameplayScene) {
    engine::storage::Settings().SetInt(kKey, 0);
    ExperimentManager::ChangeTest(ExperimentType::NewFeature);
    EXPECT_EQ(ExperimentManager::ActiveExperiment(), ExperimentType::NewFeature);
    EXPECT_TRUE(ExperimentManager::NewFeatureEnabled());
    // Nothing asked for the group before ChangeTest, yet the assignment comes first: the stored
    // group is resolved and reported before it is replaced.
    EXPECT_EQ(events, (std::vector<std::string>{"experiment_assigned Origin",
                                                "experiment_changed NewFeature",
                                                "scene_load_requested ReloadScene"}));
    EXPECT_EQ(Logged(), std::vector<std::string>{kKey + "_0"}) << "a change is not reported";
    EXPECT_EQ(Stored(), 0);

    // A value that names no group throws and leaves the group chosen earlier in the run in place.
    EXPECT_THROW(ExperimentManager::ChangeTest(static_cast<ExperimentType>(7)), std::out_of_range);
    EXPECT_EQ(ExperimentManager::ActiveExperiment(), ExperimentType::NewFeature);

    NewProcess();
    EXPECT_EQ(ExperimentManager::ActiveExperiment(), ExperimentType::Origin);
}

// The selector's buttons, built as a scene would: `placed` of them under the selector, the rest
// copied from a template kept hidden elsewhere.
class ExperimentSelectorTest : public ExperimentTest {
protected:
    // The template sits under an inactive object outside the selector, so it is neither shown nor
    // counted among the selector's children. Types are registered before objects are built because
    // copying a template relies on them.
    void Build(int placed) {
        engine::RegisterWidgetTypes();
        RegisterUiTypes();
        RegisterServiceTypes();
        engine::SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        engine::SceneObject& hidden = world.CreateObject("Templates", &canvas.transform());
        hidden.SetActive(false);
        ExperimentButton& original = AddButton("Template", hidden);
        engine::SceneObject& list = world.CreateObject("Selector", &canvas.transform());
        list.AddComponent<engine::RectTransform>();
        selector = &list.AddComponent<ExperimentSelector>();
        selector->buttonTemplate = engine::Ref<ExperimentButton>(&original);
        for (int k = 0; k < placed; ++k)
            AddButton("Placed" + std::to_string(k), list);
    }

    // Wires the references by hand, as scene data otherwise would: the click target is on the
    // button's own object, the caption on a child.
    ExperimentButton& AddButton(const std::string& name, engine::SceneObject& parent) {
        engine::SceneObject& object = world.CreateObject(name, &parent.transform());
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::UiImage>();
        auto& button = object.AddComponent<ExperimentButton>();
        button.button = engine::Ref<engine::Button>(&object.AddComponent<engine::Button>());
        engine::SceneObject& label = world.CreateObject("Label", &object.transform());
        label.AddComponent<engine::RectTransform>();
        button.text = engine::Ref<engine::Text>(&label.AddComponent<engine::Text>());
        return button;
    }

    // Name, caption and whether each button takes a click, in order.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> shown;
        // The list is empty until the selector's first frame, so a test must run one before
        // calling this. A button that takes no click marks the active group, as in "Origin:Origin
        // (active)".
        for (const auto& ref : *selector->buttons()) {
            const ExperimentButton& b = *ref;
            shown.push_back(b.object().name() + ":" + b.text->text() +
                            (b.button->interactable() ? "" : " (active)"));
        }
        return shown;
    }

    ExperimentSelector* selector = nullptr;
};

TEST_F(ExperimentSelectorTest, TwoPlacedButtonsAreBoundAndNoneIsCopied) {
    engine::storage::Settings().SetInt(kKey, 1);
    Build(2);
    EXPECT_FALSE(selector->buttons()) << "no buttons before the first frame";
    world.RunFrame();
    // Still two children, so nothing was copied, and the placed objects now carry the group names
    // instead of Placed0 and Placed1.
    EXPECT_EQ(selector->transform().childCount(), 2u);
    EXPECT_EQ(Buttons(),
              (std::vector<std::string>{"Origin:Origin", "NewFeature:NewFeature (active)"}));
}

TEST_F(ExperimentSelectorTest, WithoutPlacedButtonsTheTemplateIsCopiedOncePerGroup) {
    engine::storage::Settings().SetInt(kKey, 0);
    Build(0);
    world.RunFrame();
    EXPECT_EQ(selector->transform().childCount(), 2u);
    EXPECT_EQ(Buttons(),
              (std::vector<std::string>{"Origin:Origin (active)", "NewFeature:NewFeature"}));
}

TEST_F(ExperimentSelectorTest, ClickingTheOtherGroupSwitchesClosesTheListAndReloads) {
    engine::storage::Settings().SetInt(kKey, 0);
    // One placed button for two groups: the first is bound and the second has to be copied, so the
    // click below lands on a copy.
    Build(1);
    world.RunFrame();
    (*selector->buttons())[1]->button->Click();
    EXPECT_EQ(ExperimentManager::ActiveExperiment(), ExperimentType::NewFeature);
    EXPECT_FALSE(selector->object().activeSelf());
    EXPECT_EQ(events.back(), "scene_load_requested ReloadScene");
    EXPECT_EQ(Stored(), 0);

    selector->object().SetActive(true);  // shown again: the marks follow the run's group
    // No frame runs after the object is activated, so the marks must be refreshed by the
    // activation itself.
    EXPECT_EQ(Buttons(),
              (std::vector<std::string>{"Origin:Origin", "NewFeature:NewFeature (active)"}));
}

}  // namespace
}  // namespace Corvane
