// The preview does not lie: on every level and for both sides, a grid of drags around and between
// the cells, played through the pointer, marks exactly the cell that the release's preview ended
// in, and a drag whose preview ends off the board marks nothing. The grid spans the solver's
// drags for the corner cells and a quarter of that span beyond each side, so that it crosses every
// boundary between cells and the board's edges.
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "platform/input/picking/collider_picking.h"
#include "platform/render/camera.h"

#include "game/match/aim_solver.h"

#include "tests/game/match/shot_log.h"
#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

constexpr int kColumns = 8;
constexpr int kRows = 10;
// Shots per match: two for each side, so that no line can form and the match goes on.
constexpr int kShotsPerMatch = 4;

// The grid of drags for the side to play, from the solver's drags for the corner cells.
std::vector<engine::Vec2> Grid(AimSolver& solver) {
    const engine::Vec2 topLeft = solver.Plan(0).drag.release - solver.Plan(0).drag.press;
    const engine::Vec2 bottomRight = solver.Plan(8).drag.release - solver.Plan(8).drag.press;
    const engine::Vec2 span = glm::abs(topLeft - bottomRight);
    const float left = std::min(topLeft.x, bottomRight.x) - span.x / 4;
    const float right = std::max(topLeft.x, bottomRight.x) + span.x / 4;
    const float low = std::min(topLeft.y, bottomRight.y) - span.y / 4;
    const float high = std::max(topLeft.y, bottomRight.y) + span.y / 4;
    std::vector<engine::Vec2> grid;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            grid.emplace_back(left + (right - left) * float(column) / float(kColumns - 1),
                              low + (high - low) * float(row) / float(kRows - 1));
        }
    }
    return grid;
}

// Plays the grid's drags from wherever the ball of the side to play stands on the screen.
class GridAimer : public ShotAimer {
public:
    // The grids of the two sides, made on the first ball of each; kept across matches.
    std::map<bool, std::vector<engine::Vec2>>* grids = nullptr;
    std::map<bool, std::size_t> next;

    bool ReadyToShoot() override { return solver_.ReadyToShoot(); }
    std::string WhyNeverReady() override { return solver_.WhyNeverReady(); }
    ShotDrag Aim(int) override {
        const BallInPlay ball = AimSolver::FindBall();
        std::vector<engine::Vec2>& grid = (*grids)[ball.user];
        if (grid.empty()) {
            grid = Grid(solver_);
        }
        const engine::Vec2 press(
            engine::Camera::main()->WorldToScreenPoint(ball.ball->transform().position()));
        const engine::Vec2 drag = grid[next[ball.user]++ % grid.size()];
        return {press, press + drag};
    }

private:
    AimSolver solver_;
};

class PreviewHonesty : public testing::TestWithParam<std::string> {};

TEST_P(PreviewHonesty, EveryDragMarksTheCellItsPreviewEndedIn) {
    std::map<bool, std::vector<engine::Vec2>> grids;
    std::vector<LoggedShot> shots;
    const int drags = kColumns * kRows;
    for (int first = 0; first < drags; first += kShotsPerMatch / 2) {
        MatchWorld w;
        w.Load(GetParam());
        engine::UseCameraRayPicking(w.input, engine::PickTriggers::PassThrough);
        GridAimer aimer;
        aimer.grids = &grids;
        aimer.next = {{true, std::size_t(first)}, {false, std::size_t(first)}};
        ShotLog log;
        std::string text;
        for (int i = 0; i < kShotsPerMatch; ++i) {
            text += "shoot 0\n";
        }
        text += "wait 200\n";
        auto player = std::make_unique<MatchScriptPlayer>(MatchScript::Parse(text), aimer);
        MatchScriptPlayer& play = *player;
        w.input.SetSource(std::move(player));
        for (int frame = 0; frame < 60 * 60 && !play.finished(); ++frame) {
            w.world.RunFrame();
        }
        ASSERT_TRUE(play.finished()) << "the script did not end";
        ASSERT_FALSE(play.error()) << play.error()->what();
        shots.insert(shots.end(), log.shots.begin(), log.shots.end());
    }
    int onBoard = 0;
    int agreed = 0;
    for (const LoggedShot& shot : shots) {
        if (shot.previewCell >= 0 || shot.markedCell >= 0) {
            ++onBoard;
            agreed += shot.previewCell == shot.markedCell;
        }
        EXPECT_EQ(shot.previewCell, shot.markedCell) << "drag " << shot.dx << ", " << shot.dy;
    }
    std::printf("%s: %zu drags, %d on the board, %d of them marked the previewed cell\n",
                GetParam().c_str(), shots.size(), onBoard, agreed);
    EXPECT_GT(onBoard, static_cast<int>(shots.size()) / 4) << "the grid should cross the board";
}

INSTANTIATE_TEST_SUITE_P(Levels, PreviewHonesty, testing::ValuesIn([] {
                             MatchWorld w;
                             return Catalogue();
                         }()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

}  // namespace
}  // namespace match_test
