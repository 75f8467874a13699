// A world with physics, a few builders for the usual objects, and a recorder of contact hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"

namespace engine::testing_physics {

// One line per hook call: "<receiver> <Hook> <other collider's object>".
struct ContactLog {
    std::vector<std::string> lines;
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Records every contact hook of its object into a shared log, with what it learnt of the other
// side.
struct Recorder : Behaviour {
    explicit Recorder(ContactLog& log) : log_(&log) {}

    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(Collision& collision) override {
        Note("CollisionEnter", collision.collider());
        lastCollision = {collision.relativeVelocity(), collision.contacts(),
                         collision.rigidbody() != nullptr, collision.CompareTag("Ground")};
    }
    void OnCollisionExit(Collision& collision) override {
        Note("CollisionExit", collision.collider());
    }

    struct Seen {
        Vec3 relativeVelocity{0.0f};
        std::vector<ContactPoint> contacts;
        bool otherHasBody = false;
        bool otherIsGround = false;
    };
    Seen lastCollision;
    std::vector<std::string> otherTags;

private:
    void Note(const char* hook, Collider& other) {
        log_->lines.push_back(object().name() + " " + hook + " " + other.object().name());
        otherTags.push_back(other.tag());
    }
    ContactLog* log_;
};

// Counts fixed steps so that tests can run exactly as many as they mean.
struct StepCounter : System {
    int steps = 0;
    void FixedStep(float) override { ++steps; }
};

class PhysicsFixture {
public:
    explicit PhysicsFixture(
        std::unique_ptr<physics::Backend> backend = physics::MakeBulletBackend())
        : physics(world.AddSystem<PhysicsWorld>(std::move(backend))),
          counter(world.AddSystem<StepCounter>()) {}

    // Frames on the headless clock until `steps` more fixed steps have run.
    void RunSteps(int steps) {
        const int target = counter.steps + steps;
        while (counter.steps < target) {
            world.RunFrame();
        }
    }

    SceneObject& Ball(std::string name, Vec3 position, float radius = 0.11f) {
        SceneObject& ball = world.CreateObject(std::move(name));
        ball.SetTag("Ball");
        ball.transform().SetPosition(position);
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<SphereCollider>().SetRadius(radius);
        return ball;
    }

    SceneObject& Box(std::string name, Vec3 position, Vec3 size, bool trigger,
                     Transform* parent = nullptr) {
        SceneObject& box = world.CreateObject(std::move(name), parent);
        box.transform().SetPosition(position);
        auto& collider = box.AddComponent<BoxCollider>();
        collider.SetSize(size);
        collider.SetIsTrigger(trigger);
        return box;
    }

    Recorder& Record(SceneObject& object) { return object.AddComponent<Recorder>(contacts); }

    // Outlives the world: contacts still touching when the world goes end with exits.
    ContactLog contacts;
    World world;
    PhysicsWorld& physics;
    StepCounter& counter;
};

using Lines = std::vector<std::string>;

}  // namespace engine::testing_physics
