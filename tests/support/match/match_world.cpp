/*
 * Sets up an engine world for level tests and drives it: loading a level, running frames, feeding
 * keys, finding objects and throwing balls. The constructor adds the systems, installs the
 * in-memory file store and registers the types; Load then sets the level that At searches, so At
 * fails until a Load has succeeded. A failed lookup or build is reported to GoogleTest and also
 * thrown, so the caller never gets a missing object.
 */
#include "tests/support/match/match_world.h"

#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/data_folder.h"

#include "game/data/level_manager.h"
#include "game/frame/frame_types.h"
#include "game/frame/startup/startup_types.h"

namespace match_test {

void RegisterAllTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterWidgetTypes();
    Corvane::RegisterFrameTypes();
    Corvane::RegisterStartupTypes();
    RegisterMatchTypes();
}

// ResetAll sits in a comma expression so that it runs before the first system is added; in the
// constructor's body it would come after physics and input.
MatchWorld::MatchWorld()
    : physics((engine::Statics::ResetAll(),
               world.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend()))),
      input(world.AddSystem<engine::InputSystem>()),
      files(std::make_shared<engine::storage::MemoryFileStore>()) {
    world.AddSystem<engine::AnimationSystem>();
    world.AddSystem<engine::TweenSystem>();
    engine::storage::SetDataFiles(files);
    RegisterAllTypes();
}

// The data files are set globally, so they are cleared here, or later code would keep using this
// world's store.
MatchWorld::~MatchWorld() {
    engine::storage::SetDataFiles(nullptr);
}

engine::SceneObject& MatchWorld::Load(const std::string& name) {
    const engine::Result<const engine::Template*> found =
        engine::Resources::LoadTemplate("Levels/" + name);
    if (!found) {
        ADD_FAILURE() << found.error();
        throw std::runtime_error(found.error());
    }
    const engine::Result<engine::SceneObject*> built = match::BuildLevel(**found, nullptr);
    if (!built) {
        ADD_FAILURE() << built.error();
        throw std::runtime_error(built.error());
    }
    level = *built;
    return *level;
}

void MatchWorld::Run(float seconds) {
    const float end = engine::Time::time() + seconds;
    // The test comes after the frame, so Run(0) still runs one; the last frame may end past the
    // requested time.
    do {
        world.RunFrame();
    } while (engine::Time::time() < end);
}

void MatchWorld::Key(engine::Key key, bool down) {
    input.Inject(engine::InputEvent::KeyEvent(key, down));
}

engine::SceneObject& MatchWorld::At(const std::string& path) const {
    engine::Transform* found = level ? level->transform().Find(path) : nullptr;
    if (!found) {
        ADD_FAILURE() << "no object " << path;
        throw std::runtime_error(path);
    }
    return found->object();
}

std::vector<engine::SceneObject*> Balls(const engine::World& world) {
    std::vector<engine::SceneObject*> balls;
    for (engine::SceneObject* o : world.objects()) {
        if (o && o->CompareTag("Ball") && o->activeInHierarchy() && !o->IsDestroyed()) {
            balls.push_back(o);
        }
    }
    return balls;
}

void Throw(engine::SceneObject& ball, engine::Vec3 target) {
    for (engine::Component* c : ball.components()) {
        if (engine::Behaviour* b = c->AsBehaviour(); b && !dynamic_cast<engine::Animator*>(b)) {
            b->SetEnabled(false);
        }
    }
    auto* body = ball.GetComponent<engine::Rigidbody>();
    body->SetIsKinematic(false);
    body->SetUseGravity(false);
    // Starts 0.8 short of the target along z; at speed 8 and without gravity the ball flies
    // straight and arrives after 0.8 / 8 = 0.1 seconds.
    ball.transform().SetPosition(target - engine::Vec3(0, 0, 0.8f));
    body->SetVelocity({0, 0, 8});
}

std::vector<std::string> Catalogue() {
    return Corvane::LevelManager::Levels();
}

}  // namespace match_test
