// The aim solver on the shipped levels: for every level and both sides, the solver's shot, played
// as a script through the pointer, marks each of the nine cells, and the release's preview ended
// in the cell the ball marks.
#include "game/match/aim_solver.h"

#include <gtest/gtest.h>

#include "platform/input/picking/collider_picking.h"

#include "game/match/cells.h"
#include "game/match/game_controller.h"

#include "tests/game/match/shot_log.h"
#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

// Three drawn boards, played as alternating shots (user first): no line ever forms, and together
// they have each cell marked by each side. Cells marked by the user (O) first, then the opponent.
struct Draw {
    std::vector<int> user;
    std::vector<int> opponent;
};
const Draw kDraws[] = {
    {{0, 2, 3, 7, 8}, {1, 4, 5, 6}},
    {{0, 1, 4, 5, 6}, {2, 3, 7, 8}},
    {{1, 2, 3, 7, 8}, {0, 4, 5, 6}},
};

std::vector<int> Signs(const engine::SceneObject& level) {
    std::vector<int> signs;
    if (const GameController3* r = level.GetComponentInChildren<GameController3>(true)) {
        for (const auto& cell : r->listBalloon)
            signs.push_back(cell->indexTic);
    } else if (const GameController2* r2 = level.GetComponentInChildren<GameController2>(true)) {
        for (const auto& cell : r2->listUmbrellas)
            signs.push_back(cell->indexTic);
    } else if (const GameController* r1 = level.GetComponentInChildren<GameController>(true)) {
        for (const auto& cell : r1->listUmbrellas)
            signs.push_back(cell->indexTic);
    }
    return signs;
}

TEST(AimSolver, EveryCellOfEveryLevelForBothSides) {
    const std::vector<std::string> names = [] {
        MatchWorld w;
        return Catalogue();
    }();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(name);
            MatchWorld w;
            engine::SceneObject& level = w.Load(name);
            engine::UseCameraRayPicking(w.input, engine::PickTriggers::PassThrough);
            AimSolver solver;
            ShotLog log;
            std::string text;
            std::vector<int> expected(9, 0);
            for (std::size_t i = 0; i < draw.user.size(); ++i) {
                text += "shoot " + std::to_string(draw.user[i]) + "\n";
                expected[draw.user[i]] = -1;
                if (i < draw.opponent.size()) {
                    text += "shoot " + std::to_string(draw.opponent[i]) + "\n";
                    expected[draw.opponent[i]] = +1;
                }
            }
            text += "wait 240\n";
            auto player =
                std::make_unique<MatchScriptPlayer>(MatchScript::Parse(text, name), solver);
            MatchScriptPlayer& play = *player;
            w.input.SetSource(std::move(player));
            for (int frame = 0; frame < 60 * 120 && !play.finished(); ++frame) {
                w.world.RunFrame();
            }
            ASSERT_TRUE(play.finished()) << "the script did not end";
            ASSERT_FALSE(play.error()) << play.error()->what();
            EXPECT_EQ(Signs(level), expected);
            ASSERT_EQ(log.shots.size(), 9u);
            for (const LoggedShot& shot : log.shots) {
                EXPECT_EQ(shot.previewCell, shot.markedCell) << shot.dx << ", " << shot.dy;
            }
        }
    }
}

// The game keeps one solver for the whole run: after the level is rebuilt it aims with the new
// level's ball and characters, not with what it had kept of the level before.
TEST(AimSolver, AKeptSolverAimsWithTheBallOfTheRebuiltLevel) {
    MatchWorld w;
    const std::string name = Catalogue().front();
    w.Load(name);
    engine::UseCameraRayPicking(w.input, engine::PickTriggers::PassThrough);
    AimSolver solver;
    const auto settled = [&] {
        bool ready = false;
        for (int frame = 0; frame < 60 * 10 && !(ready = solver.ReadyToShoot()); ++frame) {
            w.world.RunFrame();
        }
        return ready;
    };
    ASSERT_TRUE(settled());
    w.world.Destroy(*w.level);
    w.world.RunFrame();
    w.Load(name);
    ASSERT_TRUE(settled()) << "the rebuilt level's ball never became ready";
    const BallInPlay fresh = AimSolver::FindBall();
    ASSERT_NE(fresh.ball, nullptr);
    EXPECT_EQ(solver.Plan(4).start, fresh.ball->transform().position());
}

}  // namespace
}  // namespace match_test
