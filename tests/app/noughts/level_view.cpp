#include "tests/app/noughts/level_view.h"

#include <stdexcept>

#include "platform/core/time.h"
#include "platform/render/camera.h"

#include "game/match/aim_solver.h"

#include "tests/game/match/match_world.h"

namespace noughts_test {

namespace {

engine::Vec2 OnScreen(engine::Vec3 world) {
    const engine::Vec3 point = engine::Camera::main()->WorldToScreenPoint(world);
    return {point.x, point.y};
}

}  // namespace

LevelView ViewOf(const std::string& name) {
    match_test::MatchWorld match;
    match.Load(name);
    match.Frames(1);
    if (!engine::Camera::main()) {
        throw std::runtime_error(name + " has no main camera");
    }
    LevelView view;
    for (int cell = 0; cell < 9; ++cell) {
        view.cells[std::size_t(cell)] = OnScreen(AimSolver::CellTarget(cell));
    }
    AimSolver solver;
    const float start = engine::Time::time();
    while (!solver.ReadyToShoot()) {
        if (engine::Time::time() - start > 30.0f) {
            throw std::runtime_error(name + ": no ball became ready in 30 s");
        }
        match.Frames(1);
    }
    view.readySeconds = engine::Time::time() - start;
    view.ball = OnScreen(AimSolver::FindBall().ball->transform().position());
    return view;
}

}  // namespace noughts_test
