/*
 * Creates the balls and, by lengthening listBall, passes the turn. Start makes the first ball at
 * once; later ones come through NewSpawnRequest, which calls SpawnNewObject after the spawner's
 * own delay. Both spawners end in CreateBall, which reads SpawnPos, so that must be up to date
 * before the delay runs out.
 */
#include "game/match/spawner.h"

#include "platform/core/reflection.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

#include "game/match/game_controller.h"
#include "game/match/match_events.h"
#include "game/match/required.h"

namespace {

const engine::StaticReset resetSpawnerIns([] {
    Spawner::Ins = {};
    SpawnerG3::Ins = {};
});

}  // namespace

void SpawnerBase::NewSpawnRequest() {
    // Called by name because the base has no SpawnNewObject; each spawner registers its own under
    // this string.
    Invoke("SpawnNewObject", newSpawnDuration);
}

void SpawnerBase::CreateBall(const char* type) {
    engine::SceneObject* original = match::TargetOrReport(spawnObject, *this, type, "spawnObject");
    if (!original) {
        // Without a template nothing is counted, so the turn stays where it was.
        return;
    }
    object().world().Instantiate(*original, SpawnPos, engine::Quat(1, 0, 0, 0), &transform());
    // Counted before the event goes out, so the first ball is announced as 1, an odd count and the
    // user's turn.
    listBall.push_back(spawnObject);
    match::EmitBallCreated(listBall.size());
}

void Spawner::Awake() {
    Ins = engine::Ref<Spawner>(this);
}

// A missing placeholder is reported, and the ball is then created at the SpawnPos already held.
void Spawner::Start() {
    if (engine::Transform* placeholder =
            match::TargetOrReport(SpawnPlaceholder, *this, "Spawner", "SpawnPlaceholder")) {
        SpawnPos = placeholder->position();
    }
    SpawnNewObject();
}

void Spawner::SpawnNewObject() {
    CreateBall("Spawner");
}

void SpawnerG3::Awake() {
    Ins = engine::Ref<SpawnerG3>(this);
}

void SpawnerG3::Start() {
    // SpawnPos is still where the level left it (the zero vector): the shooter takes the ball to
    // its holding point on its first frame.
    SpawnNewObject();
}

void SpawnerG3::Update() {
    // The names look swapped because this is the place of the next ball: with one ball counted the
    // user is playing, so the second will wait at the opponent's holder.
    const char* holder = match::IsUserTurn(listBall.size()) ? "PosBallEnemy" : "PosBall";
    if (engine::SceneObject* found = object().world().Find(holder)) {
        SpawnPlaceholder = engine::Ref<engine::Transform>(&found->transform());
        SpawnPos = found->transform().position();
    } else {
        match::ReportMissing(*this, "SpawnerG3", holder);
    }
}

void SpawnerG3::SpawnNewObject() {
    GameController3* referee = GameController3::Ins.get();
    // Tested when the delay ends, not when the ball is requested, so a request still pending when
    // the match is decided creates nothing.
    if (referee && referee->isWinLose) {
        return;
    }
    CreateBall("SpawnerG3");
}

namespace match {

void RegisterSpawnerTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Spawner>("Spawner")
        .Field("SpawnPos", &Spawner::SpawnPos)
        .Field("SpawnPlaceholder", &Spawner::SpawnPlaceholder)
        .Field("spawnObject", &Spawner::spawnObject)
        .Field("listBall", &Spawner::listBall)
        .Operation("SpawnNewObject", &Spawner::SpawnNewObject)
        .Operation("NewSpawnRequest", &Spawner::NewSpawnRequest);
    TypeRegistry::Register<SpawnerG3>("SpawnerG3")
        .Field("SpawnPos", &SpawnerG3::SpawnPos)
        .Field("SpawnPlaceholder", &SpawnerG3::SpawnPlaceholder)
        .Field("spawnObject", &SpawnerG3::spawnObject)
        .Field("listBall", &SpawnerG3::listBall)
        .Operation("SpawnNewObject", &SpawnerG3::SpawnNewObject)
        .Operation("NewSpawnRequest", &SpawnerG3::NewSpawnRequest);
}

}  // namespace match
