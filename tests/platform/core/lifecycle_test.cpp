/*
 * Drives a World frame by frame and checks the order in which behaviours get their hooks, when
 * destruction takes effect and how a frame copes with a hook that throws. Journal components
 * append to one static list, and a test empties it with Take(), so each expectation covers just
 * what happened since the last one. The failure suites further down build their own World and read
 * the outcome from a LogCapture instead.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/system.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Writes "<name>.<Hook>" for every hook into a shared journal.
struct Journal : Behaviour {
    // Static, so that lines of different components fall into one order. It also outlives a World,
    // which lets the teardown test read hooks that ran inside the destructor.
    static inline std::vector<std::string> lines;
    // The label must come in through the constructor: on an active object AddComponent runs Awake
    // and OnEnable before it returns, so a label set afterwards would be absent from those two
    // lines.
    explicit Journal(std::string name = "") : label(std::move(name)) {}
    std::string label;
    void Note(const char* hook) { lines.push_back(label + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // One hook serves both directions; the journal splits it by its argument so that the tests can
    // tell them apart.
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The previous fixture's world is torn down after its test body, and the OnDisable and
    // OnDestroy lines from that land in the static list. Without the clear they would show up in
    // the next test.
    void SetUp() override {
        Statics::ResetAll();
        Journal::lines.clear();
    }
    // The object owns the component, so the returned reference is good until the component is
    // destroyed. Tests that look past that point hold a Ref.
    Journal& AddJournal(SceneObject& object, std::string label) {
        return object.AddComponent<Journal>(std::move(label));
    }
    // Hands over the lines so far and leaves an empty list behind. A bare call serves to drop
    // setup lines that a test doesn't care about.
    std::vector<std::string> Take() { return std::exchange(Journal::lines, {}); }
    World world;
};

using Lines = std::vector<std::string>;

// Awake and OnEnable run within AddComponent itself, while Start waits for the next frame and
// comes once, right ahead of the first Update.
TEST_F(LifecycleTest, AddedToActiveObjectWakesAtOnceStartsBeforeFirstUpdate) {
    auto& object = world.CreateObject("A");
    AddJournal(object, "a");
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update"}));
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActiveInHierarchy) {
    auto& parent = world.CreateObject("Parent");
    parent.SetActive(false);
    // The child's own flag stays true under an inactive parent; what holds back Awake is the state
    // of the whole chain above it.
    auto& child = world.CreateObject("Child", &parent.transform());
    AddJournal(child, "c");
    world.RunFrame();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    // Activation runs the hooks inside SetActive, with no frame needed, and reaches components of
    // descendants too.
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c.Awake", "c.OnEnable"}));
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"c.Start", "c.Update"}));

    parent.SetActive(false);
    EXPECT_EQ(Take(), (Lines{"c.OnDisable"}));
    world.RunFrame();
    EXPECT_TRUE(Take().empty());
    parent.SetActive(true);
    world.RunFrame();
    // No second Awake or Start.
    EXPECT_EQ(Take(), (Lines{"c.OnEnable", "c.Update"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoFrameCallsAndStartsWhenEnabled) {
    auto& object = world.CreateObject("A");
    // The object is switched off first so that the component can be disabled before it wakes.
    // Otherwise AddComponent would already have logged OnEnable.
    object.SetActive(false);
    auto& journal = AddJournal(object, "a");
    journal.SetEnabled(false);
    object.SetActive(true);
    // Awake follows the object's activity and ignores the enabled flag; OnEnable and Start need
    // both.
    EXPECT_EQ(Take(), (Lines{"a.Awake"}));
    world.RunFrames(2);
    EXPECT_TRUE(Take().empty());
    journal.SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"a.OnEnable"}));
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update"}));
    journal.SetEnabled(false);
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
    auto& parent = world.CreateObject("Parent");
    auto& child = world.CreateObject("Child", &parent.transform());
    AddJournal(parent, "p");
    AddJournal(child, "c");
    Ref<SceneObject> parentRef(parent);
    Ref<SceneObject> childRef(child);
    Ref<Journal> childJournal(child.GetComponent<Journal>());
    world.RunFrame();
    Take();

    // Marks the whole subtree at once, but the objects live on until the end of the next frame
    // run.
    Destroy(parent);
    EXPECT_TRUE(parent.IsDestroyed());
    EXPECT_TRUE(child.IsDestroyed());
    EXPECT_TRUE(parentRef);  // still there until the end of the frame
    world.RunFrame();
    // Marked objects still get the Update of their last frame. After that OnDisable goes through
    // the whole tree before the first OnDestroy, with the parent ahead of the child in both
    // rounds.
    EXPECT_EQ(Take(), (Lines{"p.Update", "c.Update", "p.OnDisable", "c.OnDisable", "p.OnDestroy",
                             "c.OnDestroy"}));
    // From here on the references parent and child dangle, so the checks go through the Refs and
    // the world.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childJournal);
    EXPECT_EQ(childJournal.get(), nullptr);
    EXPECT_EQ(world.Find("Child"), nullptr);
    EXPECT_TRUE(world.activeScene().GetRootObjects().empty());
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    auto& object = world.CreateObject("Ball");
    Ref<SceneObject> ref(object);
    // The delay counts in frame time of 1/60 s and its bound is inclusive: 29 frames give about
    // 0.483 s and the object stays, the 30th reaches 0.5 s and it goes in that same frame. Until
    // then it doesn't count as destroyed.
    Destroy(object, 0.5f);
    EXPECT_FALSE(object.IsDestroyed());
    world.RunFrames(29);  // 29/60 s
    EXPECT_TRUE(ref);
    world.RunFrame();  // 30/60 s
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyComponentLeavesObject) {
    auto& object = world.CreateObject("A");
    auto& journal = AddJournal(object, "a");
    Ref<Journal> ref(journal);
    world.RunFrame();
    Take();
    // As with whole objects, the component gets one more Update before it is disabled and
    // destroyed.
    Destroy(journal);
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.Update", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.GetComponent<Journal>(), nullptr);
    world.RunFrame();
    EXPECT_TRUE(Take().empty());
}

// A component that was never woken gets no OnDisable or OnDestroy either, so cleanup in OnDestroy
// can count on Awake having run.
TEST_F(LifecycleTest, DestroyingNeverActivatedObjectCallsNoHooks) {
    auto& object = world.CreateObject("A");
    object.SetActive(false);
    AddJournal(object, "a");
    Destroy(object);
    world.RunFrame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, RefReadsEmptyAfterSlotReuse) {
    Ref<SceneObject> stale;
    {
        auto& object = world.CreateObject("Old");
        stale = Ref<SceneObject>(object);
        Destroy(object);
        world.RunFrame();
    }
    // New objects may reuse the freed slot; the stale handle must not see them.
    for (int i = 0; i < 8; ++i) {
        world.CreateObject("New" + std::to_string(i));
    }
    EXPECT_FALSE(stale);
    // A Ref whose object is gone must compare equal to null and to a Ref that was never set,
    // although it once named something.
    EXPECT_TRUE(stale == nullptr);
    Ref<SceneObject> empty;
    EXPECT_TRUE(stale == empty);
}

TEST_F(LifecycleTest, FindByNamePathTagAndType) {
    auto& board = world.CreateObject("Board");
    auto& cell = world.CreateObject("Cell4", &board.transform());
    cell.SetTag("Cell");
    auto& hidden = world.CreateObject("Hidden", &board.transform());
    hidden.SetActive(false);
    auto& journal = AddJournal(cell, "c");

    EXPECT_EQ(world.Find("Board"), &board);
    EXPECT_EQ(world.Find("Cell4"), &cell);
    // A path is followed from parent to child, and a leading slash ties its first name to a root
    // object.
    EXPECT_EQ(world.Find("Board/Cell4"), &cell);
    EXPECT_EQ(world.Find("/Cell4"), nullptr);  // not a root
    EXPECT_EQ(world.Find("Hidden"), nullptr);  // inactive objects are not found by name
    EXPECT_EQ(board.transform().Find("Hidden"), &hidden.transform());  // but are by path below
    EXPECT_EQ(world.FindWithTag("Cell"), &cell);
    EXPECT_EQ(world.FindObjectsWithTag("Cell").size(), 1u);
    EXPECT_EQ(FindObjectOfType<Journal>(), &journal);
    EXPECT_EQ(board.GetComponentInChildren<Journal>(), &journal);
    EXPECT_EQ(cell.GetComponentInParent<Journal>(), &journal);
    // Switching the cell off hides its component from the type searches too, unless they are
    // passed true to include inactive ones.
    cell.SetActive(false);
    EXPECT_EQ(FindObjectOfType<Journal>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Journal>(true), &journal);
    EXPECT_EQ(board.GetComponentInChildren<Journal>(), nullptr);
    EXPECT_EQ(board.GetComponentInChildren<Journal>(true), &journal);
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryLiveComponentOnce) {
    auto& a = world.CreateObject("A");
    auto& b = world.CreateObject("B");
    b.SetActive(false);
    AddJournal(a, "a");
    AddJournal(b, "b");
    // Drops a.Awake and a.OnEnable. The component on b has not woken, yet it must still hear of
    // pause and quit below.
    Take();
    Application::SetPaused(true);
    // Repeating the current state sends nothing, so two calls with true yield one Pause per
    // component.
    Application::SetPaused(true);
    Application::SetPaused(false);
    EXPECT_EQ(Take(), (Lines{"a.Pause", "b.Pause", "a.Resume", "b.Resume"}));

    world.RunFrame();
    Take();
    Application::Quit();  // outside a frame: at once
    EXPECT_TRUE(Application::isQuitting());
    // A second Quit sends no further hooks.
    Application::Quit();
    EXPECT_EQ(Take(), (Lines{"a.Quit", "b.Quit"}));
}

TEST_F(LifecycleTest, QuitDuringFrameIsDispatchedAtItsEnd) {
    struct Quitter : Behaviour {
        void Update() override { Application::Quit(); }
    };
    auto& object = world.CreateObject("A");
    // Added ahead of the journal, so the quit request comes before a's Update. That Update still
    // runs, and Quit follows once the frame's work is done.
    object.AddComponent<Quitter>();
    AddJournal(object, "a");
    Take();
    world.RunFrame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.Quit"}));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(LifecycleTest, DontDestroyOnLoadMovesRootToSurvivorScene) {
    auto& root = world.CreateObject("Manager");
    auto& child = world.CreateObject("Child", &root.transform());
    {
        LogCapture log;
        // A child is refused with a warning; the root has to be moved, and it takes its children
        // along.
        DontDestroyOnLoad(child);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a root object"));
    }
    DontDestroyOnLoad(root);
    EXPECT_EQ(root.scene(), &world.dontDestroyOnLoadScene());
    EXPECT_EQ(child.scene(), &world.dontDestroyOnLoadScene());
    EXPECT_EQ(world.Find("Manager"), &root);
    EXPECT_EQ(world.scenes().size(), 1u);  // the survivors' scene is not listed
}

TEST_F(LifecycleTest, WorldTeardownDestroysEverything) {
    Lines seen;
    {
        // A newly made World becomes the current one, and its destructor gives that place back to
        // the fixture's world.
        World inner;
        auto& object = inner.CreateObject("A");
        AddJournal(object, "a");
        EXPECT_EQ(&World::Current(), &inner);
    }
    EXPECT_EQ(&World::Current(), &world);
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Throws from the hook named in `failing`, and counts the calls it got.
struct Faulty : Behaviour {
    // An empty name matches no hook, which makes a healthy behaviour that just counts its updates.
    explicit Faulty(std::string hook) : failing(std::move(hook)) {}
    std::string failing;
    int updates = 0;
    void Fail(const char* hook) {
        if (failing == hook)
            throw std::runtime_error(std::string("broken ") + hook);
    }
    void Awake() override { Fail("Awake"); }
    void Start() override { Fail("Start"); }
    // Counts before it may throw, so a failing call is counted as well.
    void Update() override {
        ++updates;
        Fail("Update");
    }
    void OnDestroy() override { Fail("OnDestroy"); }
};

class HookFailure : public ::testing::TestWithParam<std::string> {};

// Runs once per hook name: the failure must be logged with hook and object name, and the other
// behaviour must not lose a frame.
TEST_P(HookFailure, IsLoggedAndTheFrameGoesOn) {
    Statics::ResetAll();
    World world;
    LogCapture log;
    // With "Awake" the throw happens inside AddComponent, which must still return the component.
    // The LogCapture therefore has to exist already.
    auto& broken = world.CreateObject("Broken").AddComponent<Faulty>(GetParam());
    auto& healthy = world.CreateObject("Healthy").AddComponent<Faulty>("");
    world.RunFrames(2);
    world.Destroy(broken.object());
    world.RunFrame();
    EXPECT_EQ(healthy.updates, 3);
    // A throwing Update is not switched off: it fails in both first frames and again in the one
    // that destroys it, so 3 errors. The other hooks run once and give 1.
    EXPECT_EQ(log.Count(LogLevel::Error, GetParam() + " of Broken failed: broken " + GetParam()),
              GetParam() == "Update" ? 3u : 1u);
    EXPECT_FALSE(world.inFrame());
}

// The lambda turns the hook's name into the test's suffix. gtest accepts only letters, digits and
// underscores there, so new values must keep to them.
INSTANTIATE_TEST_SUITE_P(Hooks, HookFailure,
                         ::testing::Values("Awake", "Start", "Update", "OnDestroy"),
                         [](const auto& hook) { return std::string(hook.param); });

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The log text expected below contains this type's qualified name, so renaming it or moving it to
// another namespace breaks that check.
struct ThrowingSystem : System {
    void AfterUpdate() override { throw std::runtime_error("broken system"); }
};

TEST(SystemFailure, IsLoggedAndTheFrameEnds) {
    Statics::ResetAll();
    World world;
    world.AddSystem<ThrowingSystem>();
    LogCapture log;
    world.RunFrames(2);
    // Two frames, two errors: a system that threw is called again in the next frame.
    EXPECT_EQ(log.Count(LogLevel::Error, "broken system"), 2u);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "AfterUpdate of the system engine::(anonymous namespace)::ThrowingSystem failed"));
    EXPECT_FALSE(world.inFrame());
}

}  // namespace
}  // namespace engine
