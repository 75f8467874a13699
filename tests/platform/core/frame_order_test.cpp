// Proves the frame order of docs/architecture.md: a recording behaviour and a recording system
// write every call into one journal while scripted actions create, activate, deactivate and destroy
// objects and load a scene from inside the callbacks.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {

std::vector<std::string> gJournal;
// "F<frame> <who>.<Hook>" -> what to do right after writing that line.
std::map<std::string, std::function<void()>> gActions;

void Note(const std::string& line) {
    const std::string entry = "F" + std::to_string(Time::frameCount()) + " " + line;
    gJournal.push_back(entry);
    if (auto it = gActions.find(entry); it != gActions.end()) {
        auto action = it->second;
        gActions.erase(it);
        action();
    }
}

struct Recorder : Behaviour {
    std::string label;
    void Hook(const char* hook) { Note(label + "." + hook); }
    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void FixedUpdate() override { Hook("FixedUpdate"); }
    void Update() override { Hook("Update"); }
    void LateUpdate() override { Hook("LateUpdate"); }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
    void Ping() { Hook("Ping"); }
    Routine WaitAFrame() {
        Hook("routine-begin");
        co_await NextFrame();
        Hook("routine-resumed");
    }
};

struct RecordingSystem : System {
    void PollInput() override { Note("sys.PollInput"); }
    void FixedStep(float) override { Note("sys.FixedStep"); }
    void AfterFixedSteps() override { Note("sys.AfterFixedSteps"); }
    void AfterUpdate() override { Note("sys.AfterUpdate"); }
    void Tweens(float) override { Note("sys.Tweens"); }
    void EndOfFrame() override { Note("sys.EndOfFrame"); }
    void Render() override { Note("sys.Render"); }
    void OnObjectDestroyed(SceneObject& object) override { Note("sys.Destroyed " + object.name()); }
};

class FrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        gJournal.clear();
        gActions.clear();
        TypeRegistry::Register<Recorder>("Recorder")
            .Field("label", &Recorder::label)
            .Operation("Ping", &Recorder::Ping);
        root_ = std::filesystem::temp_directory_path() / "core-frame-order-test";
        std::filesystem::create_directories(root_ / "scenes");
        std::ofstream(root_ / "scenes" / "Level.json")
            << R"({"objects": [{"name": "L", "components": [{"type": "Recorder", "fields": {"label": "l"}}]}]})";
        Resources::SetRoot(root_.string());
    }
    void TearDown() override {
        Statics::ResetAll();
        std::filesystem::remove_all(root_);
    }
    // Creates an object whose recorder is labelled before its Awake runs.
    SceneObject& MakeLabelled(const std::string& name, const std::string& label) {
        SceneObject& object = world.CreateObject(name);
        object.SetActive(false);
        object.AddComponent<Recorder>().label = label;
        object.SetActive(true);
        return object;
    }
    std::filesystem::path root_;
    World world;
};

TEST_F(FrameOrderTest, CallbacksFollowTheDocumentedOrder) {
    world.AddSystem<RecordingSystem>();
    world.sceneLoaded.Subscribe([](Scene& scene, LoadMode mode) {
        Note("sceneLoaded " + scene.name() +
             (mode == LoadMode::Additive ? " additive" : " single"));
    });
    Ref<SceneObject> b, c;
    SceneObject& a = MakeLabelled("A", "a");
    Recorder& recorderA = *a.GetComponent<Recorder>();

    gActions["F1 a.Start"] = [&] {
        recorderA.StartRoutine(recorderA.WaitAFrame());
        recorderA.Invoke("Ping", 0);
    };
    gActions["F1 a.Update"] = [&] {
        b = MakeLabelled("B", "b");  // created during Update
        world.LoadSceneAsync("Level", LoadMode::Additive);
    };
    gActions["F2 a.FixedUpdate"] = [&] {
        c = MakeLabelled("C", "c");
    };                                                           // created during a fixed step
    gActions["F2 a.LateUpdate"] = [&] { b->SetActive(false); };  // deactivated during LateUpdate
    gActions["F2 l.Awake"] = [&] { MakeLabelled("M", "m"); };    // created during a scene's Awake
    gActions["F3 a.Update"] = [&] {
        Destroy(*c);         // destroyed during Update: at the end of the frame
        b->SetActive(true);  // activated during Update: no Update this frame, LateUpdate yes
    };
    gActions["F3 c.OnDestroy"] = [&] { MakeLabelled("D", "d"); };  // created during OnDestroy

    world.RunFrames(4);
    EXPECT_TRUE(gActions.empty()) << "an action did not run";

    const std::vector<std::string> expected = {
        "F0 a.Awake",
        "F0 a.OnEnable",
        // Frame 1: no fixed step yet (1/60 s < 0.02 s).
        "F1 sys.PollInput",
        "F1 sys.AfterFixedSteps",
        "F1 a.Start",
        "F1 a.routine-begin",
        "F1 a.Update",
        "F1 b.Awake",
        "F1 b.OnEnable",
        "F1 sys.AfterUpdate",  // the routine and the delayed call wait for the next frame
        "F1 sys.Tweens",
        "F1 a.LateUpdate",  // b is not started: no LateUpdate
        "F1 sys.EndOfFrame",
        "F1 sys.Render",  // the load requested in frame 1 completes in frame 2
        // Frame 2: one fixed step; c, made in it, starts in this frame's Start pass.
        "F2 sys.PollInput",
        "F2 a.FixedUpdate",
        "F2 c.Awake",
        "F2 c.OnEnable",
        "F2 sys.FixedStep",
        "F2 sys.AfterFixedSteps",
        "F2 b.Start",
        "F2 c.Start",
        "F2 a.Update",
        "F2 b.Update",
        "F2 c.Update",
        "F2 sys.AfterUpdate",
        "F2 a.routine-resumed",
        "F2 a.Ping",
        "F2 sys.Tweens",
        "F2 a.LateUpdate",
        "F2 b.OnDisable",
        "F2 c.LateUpdate",
        "F2 l.Awake",
        "F2 m.Awake",
        "F2 m.OnEnable",
        "F2 l.OnEnable",
        "F2 sceneLoaded Level additive",
        "F2 sys.EndOfFrame",
        "F2 sys.Render",
        // Frame 3
        "F3 sys.PollInput",
        "F3 a.FixedUpdate",
        "F3 c.FixedUpdate",
        "F3 sys.FixedStep",
        "F3 sys.AfterFixedSteps",
        "F3 m.Start",
        "F3 l.Start",
        "F3 a.Update",
        "F3 b.OnEnable",
        "F3 c.Update",
        "F3 m.Update",
        "F3 l.Update",
        "F3 sys.AfterUpdate",
        "F3 sys.Tweens",
        "F3 a.LateUpdate",
        "F3 c.LateUpdate",
        "F3 m.LateUpdate",
        "F3 l.LateUpdate",
        "F3 b.LateUpdate",
        "F3 c.OnDisable",
        "F3 c.OnDestroy",
        "F3 d.Awake",
        "F3 d.OnEnable",
        "F3 sys.Destroyed C",
        "F3 sys.EndOfFrame",
        "F3 sys.Render",
        // Frame 4
        "F4 sys.PollInput",
        "F4 a.FixedUpdate",
        "F4 m.FixedUpdate",
        "F4 l.FixedUpdate",
        "F4 b.FixedUpdate",
        "F4 sys.FixedStep",
        "F4 sys.AfterFixedSteps",
        "F4 d.Start",
        // b went back to the end of the lists when it was activated again.
        "F4 a.Update",
        "F4 m.Update",
        "F4 l.Update",
        "F4 b.Update",
        "F4 d.Update",
        "F4 sys.AfterUpdate",
        "F4 sys.Tweens",
        "F4 a.LateUpdate",
        "F4 m.LateUpdate",
        "F4 l.LateUpdate",
        "F4 b.LateUpdate",
        "F4 d.LateUpdate",
        "F4 sys.EndOfFrame",
        "F4 sys.Render",
    };
    EXPECT_EQ(gJournal, expected);
    if (gJournal != expected) {
        for (const auto& line : gJournal) {
            std::printf("%s\n", line.c_str());
        }
    }
}

}  // namespace
}  // namespace engine
