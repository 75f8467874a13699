// A world for the frame's tests: scripted input, the tween system, the frame's types, recording
// test views, and a private resource folder into which each test writes the scene files it needs.
#pragma once

#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/storage/file_store.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/frame/frame_types.h"
#include "game/frame/scene_base.h"
#include "game/frame/scene_manager.h"

#include "tests/support/temp_folder.h"

namespace Corvane {

// The manager's private state, for tests to look at.
struct SceneManagerTestAccess {
    static SceneManager& Manager() {
        // Searched anew on each call, so no pointer is carried over from one test's world to the
        // next. Without a manager the test fails with an exception instead of following a null
        // pointer.
        auto* manager = engine::World::Current().FindObjectOfType<SceneManager>(true);
        if (manager == nullptr)
            throw std::logic_error("no scene manager in the world");
        return *manager;
    }
    // Null while no request is being handled. The pointer is only borrowed, so read it again after
    // running frames.
    static const SceneManager::Action* Current() { return Manager()._action.get(); }
    // A snapshot that shares ownership: the requests in it stay valid after the manager has
    // dropped them.
    static std::vector<std::shared_ptr<SceneManager::Action>> Queued() {
        return {Manager()._actions.begin(), Manager()._actions.end()};
    }
    // Raw pointers in the manager's own order; they do not keep the views alive.
    static std::vector<SceneBase*> Visible() {
        std::vector<SceneBase*> views;
        for (const auto& view : Manager()._visibleScenes)
            views.push_back(view.get());
        return views;
    }
    static std::vector<SceneBase*> Popups() {
        std::vector<SceneBase*> views;
        for (const auto& view : Manager()._visiblePopups)
            views.push_back(view.get());
        return views;
    }
    static SceneBase* Held(const std::string& name) { return Manager().Held(name); }
    static std::size_t HeldCount() { return Manager()._scenes.size(); }
    static engine::Transform& Pool() { return *Manager()._pool; }
    static engine::Transform& ScenesNode() { return *Manager()._sceneNode; }
    static engine::Transform& PopupsNode() { return *Manager()._popupNode; }
    static SceneID GetSceneID(std::string_view name) { return SceneManager::GetSceneID(name); }
};

namespace testing_frame {

// Names table cases after their `name` field.
inline auto CaseName() {
    // gtest wants these names unique and made of letters, digits and underscores, which the
    // table's names must respect.
    return [](const auto& test) { return std::string(test.param.name); };
}

// What the test views were told, in order: "<label>.<call>[:<payload>]@<frame>".
struct CallRecord {
    std::string call;
    std::int64_t frame;
};
// One list for all views, created at first use. It outlives each test, so SetUp empties it.
inline std::vector<CallRecord>& Calls() {
    static std::vector<CallRecord> calls;
    return calls;
}
// The pointer form of any_cast gives null on another type instead of throwing. The match is exact:
// a std::string "x" gives "x", but a string literal stored as const char* gives "?".
inline std::string Payload(const SceneData& data) {
    if (!data.has_value())
        return "none";
    if (const auto* text = std::any_cast<std::string>(&data))
        return *text;
    return "?";
}
inline void Record(const std::string& call) {
    Calls().push_back({call, engine::Time::frameCount()});
}
// The calls without their frames.
inline std::vector<std::string> CallNames() {
    // For comparing the whole order of calls at once where the frame does not matter.
    std::vector<std::string> names;
    for (const auto& record : Calls())
        names.push_back(record.call);
    return names;
}

// A view that records its calls and, when told to hold, reports its animations only when the
// test says so.
template <class Base>
class RecordingView : public Base {
public:
    std::string label = "view";
    // While this is set, AnimateIn is only recorded and not passed to Base; the test ends the
    // animation itself with ReportIn. holdOut and ReportOut do the same for the way out.
    bool holdIn = false;
    bool holdOut = false;
    bool failInit = false;

    void Init(const SceneData& data) override {
        // Recorded before the throw, so a view that fails to start still leaves its call in the
        // list. With empty data and the default label this reads "view.Init:none".
        Record(label + ".Init:" + Payload(data));
        if (failInit)
            throw std::runtime_error(label + " cannot start");
    }
    void OnBackButtonPressed() override { Record(label + ".Back"); }
    void AnimateIn() override {
        Record(label + ".In");
        if (!holdIn)
            Base::AnimateIn();
    }
    void AnimateOut() override {
        Record(label + ".Out");
        if (!holdOut)
            Base::AnimateOut();
    }
    // Tells the manager that the animation is over, in place of the Base call that was held back.
    void ReportIn() { SceneManager::OnSceneAnimatedIn(this); }
    void ReportOut() { SceneManager::OnSceneAnimatedOut(this); }
};
using TestScene = RecordingView<Scene>;
using TestPopup = RecordingView<Popup>;

template <class T>
void RegisterView(const char* name) {
    // The name is what scene files use as the component type. ViewScene also writes
    // aliveAfterClose, which is not among these fields and so has to come from the SceneBase
    // registration.
    engine::TypeRegistry::Register<T>(name)
        .template Base<SceneBase>()
        .Field("label", &T::label)
        .Field("holdIn", &T::holdIn)
        .Field("holdOut", &T::holdOut)
        .Field("failInit", &T::failInit);
}

// A boot scene holding the manager with its shields and splash, and nothing else.
inline const char* kBootScene = R"({"objects": [
  {"name": "SceneManager", "components": [{"type": "SceneManager", "fields": {
      "loadingScreen": "SceneManager/Splash/Image",
      "popupShield": "SceneManager/PopupShield",
      "loadingShield": "SceneManager/LoadingShield"}}]},
  {"name": "PopupShield", "parent": "SceneManager", "active": false, "components": [
      {"type": "Image"}, {"type": "SceneShield", "fields": {"image": "SceneManager/PopupShield"}}]},
  {"name": "LoadingShield", "parent": "SceneManager", "active": false, "components": [
      {"type": "Image", "fields": {"color": "#000000b3"}},
      {"type": "LoadingShield", "fields": {"image": "SceneManager/LoadingShield",
                                           "icon": "SceneManager/LoadingShield/Icon"}}]},
  {"name": "Icon", "parent": "SceneManager/LoadingShield", "components": [{"type": "Image"}]},
  {"name": "Splash", "parent": "SceneManager"},
  {"name": "Image", "parent": "SceneManager/Splash", "components": [{"type": "Image"}]}
]})";

// A platform scene whose root holds one test view.
inline std::string ViewScene(const std::string& type, const std::string& label,
                             bool aliveAfterClose = false, bool holdIn = false,
                             bool holdOut = false) {
    // Streams and std::to_string would give 1 and 0, while JSON needs the words.
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    // Type and label are pasted in unescaped, so they must not contain quotes or backslashes.
    // ViewScene("TestScene", "A") gives one object, Root, with a TestScene component labelled A.
    return std::string(R"({"objects": [{"name": "Root", "components": [{"type": ")") + type +
           R"(", "fields": {"label": ")" + label + R"(", "aliveAfterClose": )" +
           flag(aliveAfterClose) + R"(, "holdIn": )" + flag(holdIn) + R"(, "holdOut": )" +
           flag(holdOut) + "}}]}]}";
}

// Gives each test a fresh world, an own resource folder and saves kept in memory. SetUp redirects
// the process-wide settings and TearDown puts them back, so tests can run in any order in one
// process. A test usually writes its scenes, calls Boot, makes requests and runs frames, then
// compares Calls with what it expects.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Statics and the call list belong to the process, not the fixture, so what an earlier
        // test left there is cleared first.
        engine::Statics::ResetAll();
        Calls().clear();
        // Types come before any scene is loaded, since the files name their components by type.
        engine::RegisterWidgetTypes();
        RegisterFrameTypes();
        RegisterView<TestScene>("TestScene");
        RegisterView<TestPopup>("TestPopup");
        savedRoot_ = engine::Resources::root();
        root_ = testing_support::TestFolderPath(
            "frame-test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is named after the test, so a run that was cut short may have left files in
        // it.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
        engine::Resources::SetRoot(root_.string());
        // The player's data stays the player's: whatever the frame saves goes to memory.
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        world.AddSystem<engine::TweenSystem>();
        input = &world.AddSystem<engine::InputSystem>();
    }
    // The world is a member and is destroyed only after this, when the folder is gone and the
    // statics are reset.
    void TearDown() override {
        engine::Resources::SetRoot(savedRoot_);
        std::filesystem::remove_all(root_);
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(nullptr);
    }

    void WriteFile(const std::string& relative, const std::string& text) {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load can ask for it.
        std::ofstream(path) << text;
    }
    // WriteScene("Gameplay", ...) writes scenes/Gameplay.json under the private root; the bare
    // name is then what LoadSceneAsync takes.
    void WriteScene(const std::string& name, const std::string& json) {
        WriteFile("scenes/" + name + ".json", json);
    }

    // Loads the scenes named in `before` (as views to adopt), then the boot scene, and runs the
    // frames until the manager is in place.
    SceneManager& Boot(const std::vector<std::string>& before = {}) {
        // These loads are started before the boot scene's, and their files must already have been
        // written. Only the boot load is waited for below.
        for (const auto& name : before)
            world.LoadSceneAsync(name, engine::LoadMode::Additive);
        WriteScene("Boot", kBootScene);
        engine::AsyncOperation boot = world.LoadSceneAsync("Boot", engine::LoadMode::Additive);
        while (!boot.isDone())
            world.RunFrame();
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_FALSE(boot.failed()) << boot.error();
        return SceneManagerTestAccess::Manager();
    }

    void Frames(int count) { world.RunFrames(count); }
    // Runs frames until the manager is idle with nothing queued (at most `limit`).
    int RunUntilIdle(int limit = 20) {
        // The check comes before the frame, so an idle manager gives 0 and one that needs three
        // frames gives 3. Running out of frames marks the test as failed but lets it go on.
        for (int i = 0; i < limit; ++i) {
            if (!SceneManagerTestAccess::Current() && SceneManagerTestAccess::Queued().empty())
                return i;
            world.RunFrame();
        }
        ADD_FAILURE() << "the scene manager did not become idle";
        return limit;
    }
    void PressBack() {
        // The frame below sees the key go down. The release is injected after it and waits for the
        // next frame that the test runs.
        input->Inject(engine::InputEvent::KeyEvent(engine::kBackKey, true));
        world.RunFrame();
        input->Inject(engine::InputEvent::KeyEvent(engine::kBackKey, false));
    }

    // The type of the manager's current request; nullopt when idle.
    static std::optional<SceneManager::ActionType> CurrentType() {
        const auto* action = SceneManagerTestAccess::Current();
        return action ? std::optional(action->Type) : std::nullopt;
    }

    template <class T = SceneBase>
    T* Held(const std::string& name = "Gameplay") {
        // Null both when no view is held under that name and when the held one is not a T.
        return dynamic_cast<T*>(SceneManagerTestAccess::Held(name));
    }

    engine::World world;
    // Set by SetUp and owned by the world.
    engine::InputSystem* input = nullptr;
    std::filesystem::path root_;
    std::string savedRoot_;
};

}  // namespace testing_frame
}  // namespace Corvane
