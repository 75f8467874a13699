/*
 * Runs a World with an InputSystem and follows events from a script or Inject to the static Input
 * queries and the pointer hooks of behaviours. PointerWorld sets up the scene with a simple
 * coordinate test as its collider picker, and MouseRecorder writes the hooks it hears to a log
 * that the tests compare. Input answers for the frame last run, so the tests that look at single
 * frames step the world one at a time. One test has no input system and checks the fallback
 * answers.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/script.h"

namespace engine {
namespace {

// Records the pointer hooks it receives, with the frame and where the pointer was.
class MouseRecorder : public Behaviour {
public:
    // Belongs to the test and must be set before the first hook arrives, because Note writes
    // through it.
    std::vector<std::string>* log = nullptr;
    SceneObject* destroyOnDrag = nullptr;

    void OnMouseDown() override { Note("down"); }
    void OnMouseDrag() override {
        Note("drag");
        if (destroyOnDrag != nullptr) {
            World::Current().Destroy(*destroyOnDrag);
            // Cleared after use, so the object is destroyed once only.
            destroyOnDrag = nullptr;
        }
    }
    void OnMouseUp() override { Note("up"); }

private:
    void Note(const char* what) {
        // This is the position when the hook runs, which can differ from where the button went
        // down if the pointer moved within the frame.
        Vec2 p = Input::mousePosition();
        log->push_back(std::to_string(Time::frameCount()) + " " + object().name() + " " + what +
                       " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

// A world with scripted input in which the pointer is "over the ball's collider" left of x = 500
// and below y = 500.
struct PointerWorld {
    // Must stay ahead of input and ball: members are initialised in declaration order, and both
    // references are made from this world.
    World world;
    InputSystem& input;
    SceneObject& ball;
    std::vector<std::string> log;

    explicit PointerWorld(const std::string& script)
        : input(world.AddSystem<InputSystem>(
              std::make_unique<ScriptedInputSource>(InputScript::Parse(script)))),
          ball(world.CreateObject("Ball")) {
        ball.AddComponent<MouseRecorder>().log = &log;
        // The picker keeps a pointer to this struct, so a PointerWorld has to stay where it was
        // built.
        input.SetColliderPicker([this](Vec2 p) -> SceneObject* {
            return p.x < 500 && p.y < 500 && !ball.IsDestroyed() ? &ball : nullptr;
        });
    }
};

TEST(PointerOnCollider, PressDragAndReleaseGoToThePressedObjectWhereverTheReleaseIs) {
    PointerWorld w(
        "frame 2 press 100 100\n"
        "frame 3 move 200 150\n"
        "frame 5 release 900 1500\n"  // far off the ball
        "frame 7 press 600 100\n"     // off the ball: nothing
        "frame 8 move 100 100\n"      // onto it while held: still nothing
        "frame 9 release\n");
    w.world.RunFrames(10);
    // The ball hears a drag in each frame the button is held, including frame 4 where nothing
    // moved, but none in the frame of the release. The press in frame 7 picked nothing, so moving
    // onto the ball later does not start a drag.
    EXPECT_EQ(w.log, (std::vector<std::string>{"2 Ball down 100,100", "2 Ball drag 100,100",
                                               "3 Ball drag 200,150", "4 Ball drag 200,150",
                                               "5 Ball up 900,1500"}));
}

// A quick flick leaves the ball within the frame of its press: the press is picked where the
// button went down, and the object it picked still gets the drags and the release.
TEST(PointerOnCollider, APressIsPickedWhereTheButtonWentDown) {
    PointerWorld w(
        "frame 2 press 450 450\n"
        "frame 2 move 560 480\n"  // off the ball before the frame reads the press
        "frame 3 release 700 900\n");
    w.world.RunFrames(4);
    // The press at (450, 450) lies within the picker's limit of 500, while (560, 480) does not, so
    // picking at the latest position would log nothing. The hooks still read 560,480, since the
    // move is applied before they run.
    EXPECT_EQ(w.log, (std::vector<std::string>{"2 Ball down 560,480", "2 Ball drag 560,480",
                                               "3 Ball up 700,900"}));
    EXPECT_EQ(w.input.state().mousePressPosition(), Vec2(450, 450));
    EXPECT_EQ(Input::mousePressPosition(), Vec2(450, 450));
}

TEST(PointerOnCollider, OnlyActiveEnabledBehavioursOfALiveObjectHearIt) {
    PointerWorld w("frame 2 press 100 100\nframe 6 release\n");
    SceneObject& other = w.world.CreateObject("Other");
    // A second recorder on the same object, disabled: if it heard the press, the log would hold
    // each entry twice.
    auto& quiet = w.ball.AddComponent<MouseRecorder>();
    quiet.log = &w.log;
    quiet.SetEnabled(false);
    // The first drag destroys the ball: no drag or up follows, and nothing breaks.
    w.ball.GetComponent<MouseRecorder>()->destroyOnDrag = &w.ball;
    other.AddComponent<MouseRecorder>().log = &w.log;
    w.world.RunFrames(7);
    EXPECT_EQ(w.log, (std::vector<std::string>{"2 Ball down 100,100", "2 Ball drag 100,100"}));
    // The system must let go of a destroyed object, so the release in frame 6 has nothing to call.
    EXPECT_EQ(w.input.pressedObject(), nullptr);
}

TEST(PointerOnCollider, WidgetsBlockThePressOnlyWhenAskedTo) {
    for (bool block : {false, true}) {
        PointerWorld w("frame 2 press 100 100\nframe 3 release\n");
        // The press at y = 100 is on both the widget area and the ball, so only the block setting
        // decides. Unblocked, it logs down and drag in frame 2 and up in frame 3, which makes
        // three entries.
        w.input.SetWidgetHitTest([](Vec2 p) { return p.y < 200; });
        w.input.SetWidgetsBlockColliders(block);
        w.world.RunFrames(4);
        EXPECT_EQ(w.log.size(), block ? 0u : 3u) << "block " << block;
    }
}

TEST(InputFront, ReadsTheFrameAndAnswersTheWidgetQuery) {
    PointerWorld w(
        "frame 1 screen 540 960\n"
        "frame 2 touch 0 down 10 20\n"
        "frame 2 touch 5 down 300 40\n"
        "frame 3 key down Back\n"
        "frame 4 touch 0 up\n");
    w.input.SetWidgetHitTest([](Vec2 p) { return p.x > 200; });

    w.world.RunFrame();
    EXPECT_EQ(Input::screenSize(), Vec2(540, 960));
    EXPECT_EQ(Input::touchCount(), 0);
    // GetTouch takes an index into the current touches, while IsPointerOverWidget takes a finger
    // id: finger 5 below is the second touch.
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);

    w.world.RunFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::IsPointerOverWidget(0));
    EXPECT_TRUE(Input::IsPointerOverWidget(5));
    EXPECT_FALSE(Input::IsPointerOverWidget(7));  // no such finger

    w.world.RunFrame();
    // The script's Back, kBackKey and Key::Escape are one key, which is why the next frame can ask
    // for Escape.
    EXPECT_TRUE(Input::GetKeyDown(kBackKey));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    w.world.RunFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The "up" line gives no coordinates, so the touch ends where it last was.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
}

TEST(InputFront, WithoutAnInputSystemNothingIsPressed) {
    // The current system is global state, so the fallback answers can be tested only when no world
    // from another test has left one behind.
    ASSERT_EQ(InputSystem::Current(), nullptr);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::IsPointerOverWidget());
    EXPECT_EQ(Input::screenSize(), Vec2(1080, 1920));
}

TEST(InputSystem, EventsThatMakeNoSenseAreSkippedWithTheirLine) {
    LogCapture capture;
    PointerWorld w("frame 1 move 5 5\nframe 2 touch 3 up\n");
    w.world.RunFrames(3);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "input line 2: touch 3 is not down"));
    EXPECT_EQ(Input::mousePosition(), Vec2(5, 5));
}

TEST(InputSystem, InjectedEventsJoinTheNextPoll) {
    PointerWorld w("");
    // Both events are queued before the first poll, and the release is held back a frame, so the
    // tap still reads as a press and then a release.
    w.input.Inject(InputEvent::Down({50, 60}));
    w.input.Inject(InputEvent::Up({50, 60}));
    w.world.RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    w.world.RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(w.log, (std::vector<std::string>{"1 Ball down 50,60", "1 Ball drag 50,60",
                                               "2 Ball up 50,60"}));
}

}  // namespace
}  // namespace engine
