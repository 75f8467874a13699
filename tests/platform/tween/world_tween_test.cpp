// Tweens as the game uses them: on scene objects, advanced by the world's frames.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

#include "tests/platform/tween/tween_fixture.h"

namespace engine {
namespace {

using testing_tween::CaseName;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same orientation, whichever sign the quaternion carries.
void ExpectSameRotation(Quat actual, Quat expected) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its sign flips between q and -q, so only its size counts. A deviation of 1e-5 from 1
    // corresponds to a turn of about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "angles " << EulerAngles(actual).x << " " << EulerAngles(actual).y << " "
        << EulerAngles(actual).z;
}

// Runs tweens on a World instead of a bare runner: objects live in it, and RunFrames advances the
// TweenSystem that carries the tweens. Callbacks note what happened in events, which the tests
// compare in order.
class WorldTweenTest : public ::testing::Test {
protected:
    WorldTweenTest() { world.AddSystem<TweenSystem>(); }

    World world;
    std::vector<std::string> events;
};

// One animated channel of a transform: start makes the tween and read fetches the value it drives.
// half is expected after 15 frames and end after 30, so start has to use a duration of 0.5 s.
struct TransformCase {
    const char* name;
    std::function<TweenHandle(Transform&)> start;
    std::function<Vec3(const Transform&)> read;
    Vec3 half;
    Vec3 end;
};

void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.name;
}

class TransformTweens : public WorldTweenTest,
                        public ::testing::WithParamInterface<TransformCase> {};

// The object sits under a parent at (10, 0, 0) scaled by 2, so world and local values differ.
TEST_P(TransformTweens, ReachTheirTargetOnTheLastFrame) {
    const TransformCase& c = GetParam();
    SceneObject& parent = world.CreateObject("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalScale(Vec3(2));
    SceneObject& box = world.CreateObject("box", &parent.transform());
    box.transform().SetLocalPosition({0, 0, 0});
    bool completed = false;
    c.start(box.transform()).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    world.RunFrames(15);
    ExpectNear(c.read(box.transform()), c.half);
    world.RunFrames(14);
    EXPECT_FALSE(completed);
    world.RunFrames(1);
    EXPECT_TRUE(completed);
    // Compared exactly: the last frame must land on the target, not merely near it. For Move, the
    // parent turns local (2, 1, 0) back into 10 + 2 * 2 = 14 and 2 * 1 = 2.
    EXPECT_EQ(c.read(box.transform()), c.end);
}

// Half values lie midway between start and target under the linear ease. Move goes from world (10,
// 0, 0) to (14, 2, 0), so (12, 1, 0); ScaleVector goes from a unit scale to (3, 1, 2), so (2, 1,
// 1.5).
INSTANTIATE_TEST_SUITE_P(
    Channels, TransformTweens,
    ::testing::Values(
        TransformCase{"Move",
                      [](Transform& target) {
                          return Tween::Move(target, {14, 2, 0}, 0.5f);
                      },
                      [](const Transform& target) { return target.position(); },
                      {12, 1, 0},
                      {14, 2, 0}},
        TransformCase{"MoveLocal",
                      [](Transform& target) {
                          return Tween::MoveLocal(target, {2, 0, -4}, 0.5f);
                      },
                      [](const Transform& target) { return target.localPosition(); },
                      {1, 0, -2},
                      {2, 0, -4}},
        TransformCase{"Scale", [](Transform& target) { return Tween::Scale(target, 0.0f, 0.5f); },
                      [](const Transform& target) { return target.localScale(); }, Vec3(0.5f),
                      Vec3(0.0f)},
        TransformCase{"ScaleVector",
                      [](Transform& target) { return Tween::Scale(target, Vec3(3, 1, 2), 0.5f); },
                      [](const Transform& target) { return target.localScale(); },
                      {2, 1, 1.5f},
                      {3, 1, 2}}),
    CaseName());

TEST_F(WorldTweenTest, RotateTurnsToAWorldOrientationTheShortWay) {
    SceneObject& parent = world.CreateObject("parent");
    parent.transform().SetLocalRotation(Euler(0, 90, 0));
    SceneObject& character = world.CreateObject("character", &parent.transform());
    character.transform().SetRotation(Euler(0, 350, 0));
    // The target is a world angle: from 350 to 10 the short way is 20 degrees, half of which ends
    // at 0. The parent's 90 degrees must not show in the result.
    Tween::Rotate(character.transform(), Vec3(0, 10, 0), 0.5f).SetEase(Ease::Linear);
    world.RunFrames(15);
    // Through 0, not the long way through 180.
    ExpectSameRotation(character.transform().rotation(), Euler(0, 0, 0));
    world.RunFrames(15);
    ExpectSameRotation(character.transform().rotation(), Euler(0, 10, 0));

    // The default ease: a quadratic ease-out, three quarters of the turn at half the time.
    Tween::Rotate(character.transform(), Vec3(0, 130, 0), 1.0f);
    // Three quarters of the 120 degrees from 10 to 130 are 90, so the heading is 100.
    world.RunFrames(30);
    ExpectSameRotation(character.transform().rotation(), Euler(0, 100, 0));
    world.RunFrames(30);
    ExpectSameRotation(character.transform().rotation(), Euler(0, 130, 0));
}

TEST_F(WorldTweenTest, RotateByTurnsAboutTheObjectsOwnAxesWithoutEnd) {
    SceneObject& icon = world.CreateObject("icon");
    const Quat tilt = Euler(30, 0, 0);
    icon.transform().SetLocalRotation(tilt);
    // A full 360 ends in the orientation it began with, so the tween must follow the angle rather
    // than blend between two orientations, which would show no motion.
    TweenHandle spin = Tween::RotateBy(icon.transform(), Vec3(0, 0, 360), 1.0f)
                           .SetEase(Ease::Linear)
                           .SetLoops(-1, LoopType::Restart);
    world.RunFrames(15);
    // The turn multiplies on the right of the tilt, so it is about the icon's own z axis, not its
    // parent's.
    ExpectSameRotation(icon.transform().localRotation(), tilt * Euler(0, 0, 90));
    world.RunFrames(30);
    ExpectSameRotation(icon.transform().localRotation(), tilt * Euler(0, 0, 270));
    world.RunFrames(45);  // 1.5 turns
    ExpectSameRotation(icon.transform().localRotation(), tilt * Euler(0, 0, 180));
    EXPECT_TRUE(spin.IsPlaying());
}

TEST_F(WorldTweenTest, ADestroyedTargetStopsItsTweensSilently) {
    SceneObject& walker = world.CreateObject("walker");
    SceneObject& other = world.CreateObject("other");
    TweenHandle walk = Tween::Move(walker.transform(), {0, 0, 10}, 1.0f).OnComplete([&] {
        events.push_back("walk");
    });
    // A sequence goes on without its member whose target is gone.
    Sequence seq = Tween::NewSequence()
                       .Append(Tween::Scale(walker.transform(), 2.0f, 0.5f))
                       .Join(Tween::Scale(other.transform(), 2.0f, 0.5f))
                       .AppendCallback([&] { events.push_back("sequence"); });
    world.RunFrames(10);
    world.Destroy(walker);
    world.RunFrames(1);
    EXPECT_FALSE(walk.IsActive());
    world.RunFrames(60);
    // The sequence still reaches its callback at 0.5 s, frame 30, while the walk ended without
    // running its OnComplete.
    EXPECT_EQ(events, std::vector<std::string>{"sequence"});
    EXPECT_EQ(other.transform().localScale(), Vec3(2));
    EXPECT_FALSE(seq.IsActive());
}

// Widgets plug in through either accessor pair; these stand in for an image and a canvas group.
class FakeImage : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

private:
    Color color_{1, 1, 1, 1};
};

class FakeGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }

private:
    float alpha_ = 0.0f;
};

TEST_F(WorldTweenTest, FadesDriveAlphaOfColourAndAlphaTargets) {
    SceneObject& shield = world.CreateObject("shield");
    auto& image = shield.AddComponent<FakeImage>();
    auto& group = shield.AddComponent<FakeGroup>();
    image.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    Tween::Fade(image, 0.0f, 0.5f).OnComplete([&] { events.push_back("image"); });
    // An overshooting ease may not push an alpha past 1.
    Tween::Fade(group, 1.0f, 0.5f).SetEase(Ease::OutBack);
    world.RunFrames(15);
    EXPECT_NEAR(image.color().a, 0.25f, 1e-4f);  // quadratic ease-out from 1 to 0
    EXPECT_EQ(image.color().r, 0.2f);
    // The overshooting ease is already above 1 at half time, so exactly 1 here comes from the
    // limit on alpha.
    EXPECT_EQ(group.alpha(), 1.0f);
    world.RunFrames(15);
    EXPECT_EQ(image.color(), Color(0.2f, 0.4f, 0.6f, 0.0f));
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"image"});

    // Destroying the component (not the object) ends its fade.
    TweenHandle fade =
        Tween::Fade(group, 0.0f, 1.0f).OnComplete([&] { events.push_back("group"); });
    world.RunFrames(5);
    // Only the component goes, 5 frames into a 60-frame fade; its object stays, and the fade's
    // completion must not join the one event already logged.
    world.Destroy(group);
    world.RunFrames(60);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(WorldTweenTest, KillByObjectEndsOnlyThatObjectsTweens) {
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    auto& image = a.AddComponent<FakeImage>();
    float value = 0.0f;
    // Three kinds of tie to the object: its transform as target, a component as target, and an
    // explicit link for a tween that only has a setter.
    Tween::Move(a.transform(), {1, 0, 0}, 1.0f);
    Tween::Fade(image, 0.0f, 1.0f).OnComplete([&] { events.push_back("fade"); });
    Tween::FromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetLink(a);
    TweenHandle keep = Tween::Move(b.transform(), {1, 0, 0}, 1.0f);
    // Returns the number of tweens ended. No frame has run yet, so completing must carry them from
    // their untouched start straight to the end and run their callbacks.
    EXPECT_EQ(Tween::Kill(a, true), 3);
    EXPECT_EQ(a.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"fade"});
    EXPECT_TRUE(keep.IsActive());
}

// Records the frame's phases around the tweens phase.
class PhaseRecorder : public Behaviour {
public:
    // Not owned; must be set before the first frame, since both phases write through it.
    std::vector<std::string>* log = nullptr;
    std::function<void()> onFirstUpdate;
    void Update() override {
        log->push_back("Update");
        if (onFirstUpdate) {
            // The member is emptied before the call, so it runs once, and a new one set during the
            // call is not wiped afterwards.
            std::exchange(onFirstUpdate, nullptr)();
        }
    }
    void LateUpdate() override { log->push_back("LateUpdate"); }
};

TEST_F(WorldTweenTest, TweensRunAfterUpdateAndBeforeLateUpdateOnGameTime) {
    SceneObject& host = world.CreateObject("host");
    auto& recorder = host.AddComponent<PhaseRecorder>();
    recorder.log = &events;
    recorder.onFirstUpdate = [&] {
        // Made in Update: it advances in the same frame's tweens phase.
        Tween::DelayedCall(0.0f, [&] { events.push_back("tween"); });
        Tween::DelayedCall(0.5f, [&] { events.push_back("half second"); });
        Tween::DelayedCall(0.25f, [&] { events.push_back("unscaled"); }).SetUnscaled();
    };
    world.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Update", "tween", "LateUpdate"}));
    events.clear();
    Time::SetTimeScale(0.5f);
    world.RunFrames(13);
    EXPECT_EQ(std::count(events.begin(), events.end(), "unscaled"), 0);
    world.RunFrames(1);  // 15 frames of real time: 0.25 s
    // LateUpdate is logged last in a frame, so the entry before it came from the tweens phase.
    EXPECT_EQ(events.end()[-2], "unscaled");
    // Game time: 1/60 s in the first frame, 1/120 s in each later one, 0.5 s after 59 frames.
    world.RunFrames(43);
    // After 58 frames the game time is 2/120 + 57/120 = 59/120 s, one step short; frame 59 brings
    // it to 60/120 = 0.5 s.
    EXPECT_EQ(std::count(events.begin(), events.end(), "half second"), 0);
    world.RunFrames(1);
    EXPECT_EQ(events.end()[-2], "half second");
    // The time scale is static, so it would carry over into later tests in this process. A failed
    // EXPECT does not leave the function, so this line is still reached.
    Time::SetTimeScale(1.0f);
}

TEST_F(WorldTweenTest, BadTimesAreReportedAndCountAsZero) {
    LogCapture log;
    float value = 0.0f;
    // Both -2 here and the NaN below become zero, which completes on the first frame: the value
    // reaches 1 and the call runs.
    Tween::FromTo(0.0f, 1.0f, -2.0f, [&](float v) { value = v; });
    Tween::DelayedCall(std::nanf(""), [&] { events.push_back("called"); });
    world.RunFrames(1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"called"});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration -2"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration nan"));
}

// Uses no fixture because WorldTweenTest would add the system itself. Move gets to the world only
// through the box's transform, and the tween still has to run: 0.1 s is 6 frames, the last of
// which lands exactly on the target.
TEST(TweenSystem, TheFirstTweenAddsItToTheWorld) {
    World world;
    // ASSERT stops the test if the system is there from the start, as the check after Move would
    // then prove nothing.
    ASSERT_EQ(world.GetSystem<TweenSystem>(), nullptr);
    SceneObject& box = world.CreateObject("box");
    Tween::Move(box.transform(), {0, 1, 0}, 0.1f);
    EXPECT_NE(world.GetSystem<TweenSystem>(), nullptr);
    world.RunFrames(6);
    EXPECT_EQ(box.transform().position(), Vec3(0, 1, 0));
}

}  // namespace
}  // namespace engine
