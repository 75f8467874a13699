/*
 * Loads a level into a match world of its own and records where its parts stand on the screen.
 * World points go through the main camera, widgets through the box around their screen corners.
 * The layout is read after a single frame; only then does the match run on until a ball is ready,
 * which gives the waiting time and the ball's place. Widgets looked up by path, the camera and the
 * win panel throw an error when absent, so a view is never returned half filled.
 */
#include "tests/app/noughts/level_view.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/resources.h"
#include "platform/core/template.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/widgets/button.h"
#include "platform/widgets/rect_transform.h"

#include "game/frame/frame_types.h"
#include "game/match/aim_solver.h"
#include "game/match/ui_manager.h"

#include "tests/support/match/match_world.h"

namespace noughts_test {

namespace {

// Needs a main camera, which ViewOf checks before its first call. The depth is dropped.
engine::Vec2 OnScreen(engine::Vec3 world) {
    const engine::Vec3 point = engine::Camera::main()->WorldToScreenPoint(world);
    return {point.x, point.y};
}

// The upright box around the four corners, so a rotated widget gets a box larger than itself.
// Corners from (10, 20) to (90, 50) give {10, 20, 80, 30}.
engine::Rect ScreenRect(const engine::SceneObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) {
        throw std::runtime_error(object.name() + " is no widget");
    }
    const auto corners = rect->GetScreenCorners();
    engine::Vec2 low = corners[0], high = corners[0];
    for (const engine::Vec2& corner : corners) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// The gameplay scene's level label, laid out below an inactive holder so that none of the scene
// wakes.
engine::Rect LevelLabel(engine::World& world) {
    const engine::Template* scene = engine::Resources::LoadTemplate("scenes/Gameplay").value();
    engine::SceneObject& holder = world.CreateObject("Holder");
    // Has to come before Instantiate: below an active holder the scene's components would wake
    // inside the level being measured.
    holder.SetActive(false);
    engine::SceneObject& gameplay = world.Instantiate(*scene, &holder.transform());
    engine::Transform* label = gameplay.transform().Find("UI/LevelText");
    if (!label) {
        throw std::runtime_error("the gameplay scene has no UI/LevelText");
    }
    return ScreenRect(label->object());
}

}  // namespace

LevelView ViewOf(const std::string& name) {
    match_test::MatchWorld match;
    Corvane::RegisterFrameTypes();
    match.Load(name);
    match.Frames(1);
    if (!engine::Camera::main()) {
        throw std::runtime_error(name + " has no main camera");
    }
    LevelView view;
    for (int cell = 0; cell < 9; ++cell) {
        view.cells[std::size_t(cell)] = OnScreen(AimSolver::CellTarget(cell));
    }
    const UIManager* ui = UIManager::Ins();
    if (!ui || !ui->panelWin) {
        throw std::runtime_error(name + " has no win panel");
    }
    view.winPanel = ScreenRect(*ui->panelWin);
    const auto* button = ui->panelWin->GetComponentInChildren<engine::Button>(true);
    if (!button) {
        throw std::runtime_error(name + ": the win panel has no button");
    }
    view.winButton = ScreenRect(button->object());
    engine::Transform* title = ui->panelWin->transform().Find("Title");
    if (!title) {
        throw std::runtime_error(name + ": the win panel has no Title");
    }
    view.winTitle = ScreenRect(title->object());
    // The copy of the gameplay scene stays in the match's world, inactive, while the loop below
    // runs.
    view.levelLabel = LevelLabel(match.world);
    engine::Transform* player = match.level->transform().Find("Canvas/ImgPlayer");
    if (!player) {
        throw std::runtime_error(name + " has no Canvas/ImgPlayer");
    }
    view.playerImage = ScreenRect(player->object());

    AimSolver solver;
    // Engine time, which moves on with the frames run in the loop, so the limit of 30 seconds
    // doesn't depend on the speed of the machine. If a ball is ready at once, readySeconds is 0.
    const float start = engine::Time::time();
    while (!solver.ReadyToShoot()) {
        if (engine::Time::time() - start > 30.0f) {
            throw std::runtime_error(name + ": no ball became ready in 30 s");
        }
        match.Frames(1);
    }
    view.readySeconds = engine::Time::time() - start;
    // Looked up after the wait, so this is the ball's position in the frame where the solver first
    // reports ready.
    view.ball = OnScreen(AimSolver::FindBall().ball->transform().position());
    return view;
}

}  // namespace noughts_test
