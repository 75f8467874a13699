// A small world for shooter tests: physics, input with a picker that presses the newest ball,
// and a rig template from tests/game/match/fixtures/Rigs with its @NAME@ placeholders filled in.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/match/match_types.h"

// Building a rig only sets the world up; it stands still until Frames, Seconds or one of the
// pointer helpers runs it. The pointer helpers inject their events first and then run a frame, so
// the effect can be checked as soon as they return. The picker asks Ball() at the moment of the
// pick, so a press goes to whichever ball is newest then. It also holds `this`, so a rig has to
// stay at the address where it was built.
class ShotRig {
public:
    using Names = std::map<std::string, std::string>;

    ShotRig(const std::string& rig, const Names& names) {
        // Comes before anything is built, so that the new world does not start from statics set by
        // an earlier test.
        engine::Statics::ResetAll();
        engine::Resources::SetRoot(NOUGHTS_SOURCE_DIR "/tests/game/match/fixtures");
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        engine::RegisterWidgetTypes();
        RegisterMatchTypes();
        world = std::make_unique<engine::World>();
        world->AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
        world->AddSystem<engine::TweenSystem>();
        input = &world->AddSystem<engine::InputSystem>();
        // The point is ignored: with a ball in the spawner, a press anywhere on the screen picks
        // it.
        input->SetColliderPicker([this](engine::Vec2) { return Ball(); });

        std::ifstream file(NOUGHTS_SOURCE_DIR "/tests/game/match/fixtures/Rigs/" + rig + ".json");
        std::stringstream text;
        text << file.rdbuf();
        std::string json = text.str();
        for (const auto& [key, value] : names) {
            const std::string token = "@" + key + "@";
            // The search goes on behind the inserted text, so a value that contains its own token
            // cannot loop for ever.
            for (std::size_t at = json.find(token); at != std::string::npos;
                 at = json.find(token, at + value.size())) {
                json.replace(at, token.size(), value);
            }
        }
        auto parsed = engine::Template::Parse(json, rig);
        if (!parsed) {
            // This marks the test as failed but does not stop it; `root` and `rigTemplate` stay
            // null.
            ADD_FAILURE() << parsed.error();
            return;
        }
        rigTemplate = *std::move(parsed);
        root = &world->Instantiate(*rigTemplate);
    }

    // The newest ball that is not the template: the last child of the spawner.
    engine::SceneObject* Ball() const {
        engine::SceneObject* spawner = world->Find("Spawner");
        if (spawner == nullptr || spawner->transform().childCount() == 0) {
            return nullptr;
        }
        return &spawner->transform().GetChild(spawner->transform().childCount() - 1)->object();
    }

    template <class T>
    T& BallPart() const {
        // Call this only while Ball() is not null and that ball has a T.
        return *Ball()->GetComponent<T>();
    }

    engine::SceneObject& Find(const std::string& name) const { return *world->Find(name); }

    void Frames(int count) { world->RunFrames(count); }
    // Counts 60 frames to the second; the added half rounds to the nearest frame, so 1.7 s is 102
    // frames even if the product falls just short.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Press at `from`, move evenly for `frames` frames, release at `to`.
    void Drag(engine::Vec2 from, engine::Vec2 to, int frames = 4) {
        input->Inject(engine::InputEvent::Down(from));
        Frames(1);
        // From (500, 500) to (540, 700) in 4 frames the moves go to (510, 550), (520, 600), (530,
        // 650) and (540, 700). The release shares the last move's frame, so the whole drag takes 5
        // frames. With `frames` below 1 the pointer would stay down.
        for (int i = 1; i <= frames; ++i) {
            const float share = static_cast<float>(i) / static_cast<float>(frames);
            input->Inject(engine::InputEvent::Move(from + (to - from) * share));
            if (i == frames) {
                input->Inject(engine::InputEvent::Up(to));
            }
            Frames(1);
        }
    }
    void Press(engine::Vec2 at) {
        input->Inject(engine::InputEvent::Down(at));
        Frames(1);
    }
    void Release(engine::Vec2 at) {
        input->Inject(engine::InputEvent::Up(at));
        Frames(1);
    }

    std::unique_ptr<engine::World> world;
    engine::InputSystem* input = nullptr;
    std::unique_ptr<engine::Template> rigTemplate;
    engine::SceneObject* root = nullptr;
};
