// The ball sources. Each ball created is one entry of listBall, and the parity of its length is
// the turn: odd is the user's, even the opponent's. The first ball is created before the first
// frame, so the user shoots first.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

// Shared by both spawners: the fields in their order and the creation of a ball.
class SpawnerBase : public engine::Behaviour {
public:
    engine::Vec3 SpawnPos{0.0f};
    engine::Ref<engine::Transform> SpawnPlaceholder;
    // The ball template: an object of the level (below an inactive holder, so that it never plays)
    // tagged "Ball".
    engine::Ref<engine::SceneObject> spawnObject;
    // One entry (the template itself) per ball created; only its length is used.
    std::vector<engine::Ref<engine::SceneObject>> listBall;

    // Schedules one ball newSpawnDuration seconds from now; requests are neither merged nor
    // cancelled.
    void NewSpawnRequest();

protected:
    explicit SpawnerBase(float duration) : newSpawnDuration(duration) {}
    // A copy of the template at SpawnPos with no rotation, placed below the spawner so that it
    // belongs to the level and goes with it.
    void CreateBall(const char* type);

public:
    const float newSpawnDuration;
};

// The football and soccer variants' spawner: its placeholder is set in the level.
class Spawner : public SpawnerBase {
public:
    static inline engine::Ref<Spawner> Ins;

    Spawner() : SpawnerBase(2.5f) {}

    void SpawnNewObject();

    void Awake() override;
    void Start() override;
};

// The throw variant's spawner: the next ball waits at the holding point of the side that shoots it,
// and no ball is created once the match is decided.
class SpawnerG3 : public SpawnerBase {
public:
    static inline engine::Ref<SpawnerG3> Ins;

    SpawnerG3() : SpawnerBase(1.8f) {}

    void SpawnNewObject();

    void Awake() override;
    void Start() override;
    void Update() override;
};

namespace match {

// Whose turn a ball count gives: odd is the user's.
inline bool IsUserTurn(std::size_t ballCount) {
    return ballCount % 2 == 1;
}

void RegisterSpawnerTypes();

}  // namespace match
