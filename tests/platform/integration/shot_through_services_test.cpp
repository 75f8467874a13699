// A scripted drag on a ball launches it with the force of the drag; it flies under gravity into a
// thin trigger volume, which reports Enter with the ball's tag. Meanwhile a tweened panel fades in
// and an animator's event calls back, all on the headless clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/picking/collider_picking.h"
#include "platform/input/script.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/canvas.h"

namespace engine {
namespace {

// Turns the drag on the ball into a continuous force over one fixed step, as the shooters do.
struct DragLauncher : Behaviour {
    static constexpr float kNewtonsPerPixel = 0.9f;
    Vec2 pressedAt{0.0f};
    Vec3 launchForce{0.0f};
    void OnMouseDown() override { pressedAt = Input::mousePosition(); }
    void OnMouseUp() override {
        const Vec2 drag = Input::mousePosition() - pressedAt;
        launchForce = Vec3(drag.x, drag.y, drag.y) * kNewtonsPerPixel;
        GetComponent<Rigidbody>()->SetIsKinematic(false);
        GetComponent<Rigidbody>()->AddForce(launchForce, ForceMode::Force);
    }
};

struct TriggerLog : Behaviour {
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.tag()); }
};

// Answers the controller's events.
struct Listener : Behaviour {
    static inline int throws = 0;
    void EventThrowBall() { ++throws; }
    void Step(int) {}
};

class ShotThroughServices : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        Resources::SetRoot(std::string(NOUGHTS_SOURCE_DIR) + "/tests/fixtures");
        RegisterAnimationTypes();
        TypeRegistry::Register<Listener>("Listener")
            .Operation("EventThrowBall", &Listener::EventThrowBall)
            .Operation("Step", &Listener::Step);
        world.AddSystem<PhysicsWorld>(engine::physics::MakeBulletBackend());
        world.AddSystem<TweenSystem>();
        AnimationSystem::Of(world);
        input = &world.AddSystem<InputSystem>();
        UseCameraRayPicking(*input);
    }
    void TearDown() override { Statics::ResetAll(); }

    World world;
    InputSystem* input = nullptr;
};

TEST_F(ShotThroughServices, DragLaunchesTheBallIntoTheTriggerWhilePanelAndAnimatorRun) {
    auto& cameraObject = world.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition(Vec3(0, 1, -3));
    cameraObject.AddComponent<Camera>();

    auto& ball = world.CreateObject("Ball");
    ball.SetTag("Ball");
    ball.transform().SetPosition(Vec3(0, 1, 0));
    ball.AddComponent<SphereCollider>().SetRadius(0.11f);
    ball.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& launcher = ball.AddComponent<DragLauncher>();

    // A thin cell-like volume across the flight, 4 m out.
    auto& cell = world.CreateObject("Cell");
    cell.transform().SetPosition(Vec3(0, 3, 4));
    auto& volume = cell.AddComponent<BoxCollider>();
    volume.SetSize(Vec3(6, 6, 0.05f));
    volume.SetIsTrigger(true);
    auto& log = cell.AddComponent<TriggerLog>();

    auto& panel = world.CreateObject("Panel").AddComponent<CanvasGroup>();
    panel.SetAlpha(0);
    Tween::To([&] { return panel.alpha(); }, [&](float a) { panel.SetAlpha(a); }, 1.0f, 0.5f)
        .SetLink(panel.object());

    const Result<const Template*> kickerTemplate = Resources::LoadTemplate("templates/Kicker");
    ASSERT_TRUE(kickerTemplate) << kickerTemplate.error();
    auto& kicker = world.Instantiate(**kickerTemplate);
    kicker.GetComponent<Animator>()->SetTrigger("Kick");

    const Vec3 screenBall = Camera::main()->WorldToScreenPoint(Vec3(0, 1, 0));
    input->SetSource(std::make_unique<ScriptedInputSource>(InputScript::Parse(
        "frame 2 drag " + std::to_string(screenBall.x) + " " + std::to_string(screenBall.y) + " " +
        std::to_string(screenBall.x) + " " + std::to_string(screenBall.y + 300) + " 10")));

    world.RunFrames(12);
    ASSERT_NE(launcher.launchForce, Vec3(0.0f)) << "the release reached the pressed ball";
    EXPECT_NEAR(launcher.launchForce.y, 300 * DragLauncher::kNewtonsPerPixel, 1.0f);
    // The force acts over the next fixed step (a frame may hold none): Δv = F/m·dt.
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    for (int frame = 0; frame < 3 && body.velocity().z == 0.0f; ++frame)
        world.RunFrame();
    EXPECT_NEAR(body.velocity().z, launcher.launchForce.z / body.mass() * 0.02f, 1e-3f);

    const float launchVy = body.velocity().y;
    world.RunFrames(30);  // half a second of flight: gravity takes 11.8 · 0.5 m/s off
    EXPECT_NEAR(body.velocity().y, launchVy - 11.8f * 0.5f, 0.3f);
    world.RunFrames(60);
    EXPECT_EQ(log.entered, std::vector<std::string>{"Ball"});
    EXPECT_FLOAT_EQ(panel.alpha(), 1.0f);
    EXPECT_EQ(Listener::throws, 1);
}

}  // namespace
}  // namespace engine
