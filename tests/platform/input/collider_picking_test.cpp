#include "platform/input/picking/collider_picking.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

namespace engine {
namespace {

class PressLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnMouseDown() override { log->push_back(object().name()); }
};

// A main camera ten metres behind a ball, and a trigger volume between the two on the left.
struct PickingWorld {
    World world;
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(engine::physics::MakeBulletBackend());
    InputSystem& input = world.AddSystem<InputSystem>();
    Camera* camera = nullptr;
    std::vector<std::string> log;

    PickingWorld() {
        UseCameraRayPicking(input);
        SceneObject& eye = world.CreateObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0, 1, -10});
        camera = &eye.AddComponent<Camera>();
        Add("Ball", {0, 1, 0}, false);
        Add("Zone", {-2, 1, -5}, true);
    }
    void Add(const std::string& name, Vec3 at, bool trigger) {
        SceneObject& object = world.CreateObject(name);
        object.transform().SetPosition(at);
        auto& sphere = object.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        sphere.SetIsTrigger(trigger);
        object.AddComponent<PressLog>().log = &log;
    }
    // Presses where a world point shows on the screen, and releases in the next frame.
    void PressOn(Vec3 worldPoint) {
        Vec3 s = camera->WorldToScreenPoint(worldPoint);
        input.Inject(InputEvent::Down({s.x, s.y}));
        input.Inject(InputEvent::Up({s.x, s.y}));
        world.RunFrames(2);
    }
};

TEST(CameraRayPicking, APressReachesTheNearestColliderUnderThePointer) {
    PickingWorld w;
    w.PressOn({0, 1, 0});
    w.PressOn({0, 3, 0});  // above the ball: nothing
    // Along the line to a point behind the zone, the trigger is hit first unless rays skip
    // triggers.
    w.PressOn({-4, 1, 0});
    w.physics.SetQueriesHitTriggers(false);
    w.PressOn({-4, 1, 0});
    EXPECT_EQ(w.log, (std::vector<std::string>{"Ball", "Zone"}));
}

TEST(CameraRayPicking, PassingThroughTriggersReachesTheSolidColliderBehindThem) {
    PickingWorld w;
    w.Add("Cover", {0, 1, -5}, true);  // a trigger between the camera and the ball
    w.PressOn({0, 1, 0});
    UseCameraRayPicking(w.input, PickTriggers::PassThrough);
    w.PressOn({0, 1, 0});
    w.PressOn({-4, 1, 0});          // through the zone to nothing: no press at all
    w.camera->farClipPlane = 8.0f;  // the ball lies beyond it
    w.PressOn({0, 1, 0});
    EXPECT_EQ(w.log, (std::vector<std::string>{"Cover", "Ball"}));
}

class ThrowingPress : public Behaviour {
public:
    void OnMouseDown() override { throw std::runtime_error("press handler broke"); }
    void OnMouseUp() override { throw std::runtime_error("release handler broke"); }
};

// Pointer callbacks are guarded as every other hook: one that throws is reported with the object's
// name and the others on the object still hear the press.
TEST(CameraRayPicking, AThrowingPointerCallbackIsReportedByNameAndTheOthersStillHear) {
    PickingWorld w;
    SceneObject& ball = *w.world.Find("Ball");
    ball.AddComponent<ThrowingPress>();
    ball.AddComponent<PressLog>().log = &w.log;
    LogCapture errors;
    w.PressOn({0, 1, 0});
    EXPECT_EQ(w.log, (std::vector<std::string>{"Ball", "Ball"}));
    EXPECT_EQ(errors.Count(LogLevel::Error, "OnMouseDown of Ball failed: press handler broke"), 1u);
    EXPECT_EQ(errors.Count(LogLevel::Error, "OnMouseUp of Ball failed: release handler broke"), 1u);
    EXPECT_EQ(errors.Count(LogLevel::Error), 2u);
}

TEST(CameraRayPicking, WithoutAMainCameraNothingIsPicked) {
    PickingWorld w;
    w.camera->object().SetTag("Untagged");
    w.camera->SetEnabled(false);
    w.camera->SetEnabled(true);  // main() is decided as cameras become enabled
    EXPECT_EQ(PickColliderObject({540, 960}), nullptr);
}

}  // namespace
}  // namespace engine
