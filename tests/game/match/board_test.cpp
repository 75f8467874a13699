// The board through the engine: cells marked by balls that physics carries into them, the turn
// that follows the balls created, the referee's judging and result actions, the spawners' timing
// and the falling pieces.
#include <gtest/gtest.h>

#include "platform/physics/rigidbody.h"

#include "game/match/cells.h"
#include "game/match/game_controller.h"
#include "game/match/spawner.h"
#include "game/match/ui_manager.h"

#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

using match::Judge;
using match::Result;

// One board handed to the judge. Marks are -1 for the user, 1 for the opponent and 0 for an open
// cell. The count is passed separately, so a case can pair a filled board with a count that
// doesn't match it.
struct JudgeCase {
    const char* what;
    std::vector<int> marks;
    int count;
    Result result;
    // Index of the deciding line, or -1 for none. As the cases show, 0 and 1 are the top and
    // middle rows, 3 is the first column, 6 is cells 0, 4, 8 and 7 is cells 2, 4, 6.
    int line;
};

TEST(Referee, JudgesTheFirstFullLineThenTheCount) {
    const JudgeCase cases[] = {
        {"empty board", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, Result::None, -1},
        {"user's row", {0, 0, 0, -1, -1, -1, 0, 1, 1}, 5, Result::Win, 1},
        {"opponent's column", {1, -1, 0, 1, -1, 0, 1, 0, 0}, 5, Result::Loss, 3},
        {"user's other diagonal", {1, 1, -1, 0, -1, 0, -1, 0, 0}, 5, Result::Win, 7},
        {"two lines: the lower index decides", {1, 1, 1, 1, -1, -1, 1, -1, 0}, 8, Result::Loss, 0},
        {"sums of two are nothing", {-1, -1, 0, 1, 1, 0, 0, 0, 0}, 4, Result::None, -1},
        {"nine marks without a line", {-1, 1, -1, -1, 1, 1, 1, -1, -1}, 9, Result::Draw, -1},
        {"a ninth mark that completes a line", {-1, 1, -1, 1, -1, 1, 1, -1, -1}, 9, Result::Win, 6},
        {"a full-looking board short of nine hits",
         {-1, 1, -1, -1, 1, 1, 1, -1, -1},
         8,
         Result::None,
         -1},
        {"more than nine is not a draw", {-1, 1, -1, -1, 1, 1, 1, -1, -1}, 10, Result::None, -1},
    };
    for (const JudgeCase& c : cases) {
        const match::Judgement j = Judge(c.marks, c.count);
        EXPECT_EQ(j.result, c.result) << c.what;
        EXPECT_EQ(j.line, c.line) << c.what;
    }
}

// Depends on the level naming its cells Board/Cell0 to Board/Cell8, in the same order as the
// referee's cell list.
engine::Vec3 CellPosition(MatchWorld& w, int cell) {
    return w.At("Board/Cell" + std::to_string(cell)).transform().position();
}

// The newest ball, sent into a cell (or, with -1, wide of the board).
engine::SceneObject& Shoot(MatchWorld& w, int cell) {
    // The last entry is taken as the newest ball, so a spawn must have finished before this is
    // called. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::vector<engine::SceneObject*> balls = Balls(w.world);
    EXPECT_FALSE(balls.empty());
    engine::SceneObject& ball = *balls.back();
    const engine::Vec3 target =
        cell >= 0 ? CellPosition(w, cell) : CellPosition(w, 4) + engine::Vec3(6, 0, 0);
    Throw(ball, target);
    return ball;
}

// Plays five balls in order. The side comes from how many balls have been created, not from how
// many marks stand: ball 3 misses, yet ball 4 still marks a cross. Each step builds on the board
// left by the one before.
TEST(Board, MarksFollowTheBallsCreatedAndAMissPassesTheTurn) {
    MatchWorld w;
    w.Load("Football1");
    engine::LogCapture log;
    w.Run(0.2f);
    GameController& referee = *GameController::Ins;
    Spawner& spawner = *Spawner::Ins;
    // Asks for a ball and waits until it exists, since Shoot picks up whatever ball is newest. The
    // 2.55 s must outlast the spawner's delay; with a shorter wait, Shoot would pick up the
    // previous ball again.
    auto next = [&] {
        spawner.NewSpawnRequest();
        w.Run(2.55f);
    };
    auto cell = [&](int i) -> Umbrella& { return *referee.listUmbrellas[std::size_t(i)]; };

    // Ball 1 (the user's) marks a nought; the cell breaks and removes the ball after timeOff.
    engine::Ref<engine::SceneObject> first(Shoot(w, 4));
    w.Run(0.3f);
    EXPECT_EQ(cell(4).indexTic, -1);
    EXPECT_TRUE(cell(4).squareOObject->activeSelf());
    EXPECT_FALSE(cell(4).squareXObject->activeSelf());
    EXPECT_TRUE(cell(4).glass->activeSelf());
    EXPECT_FALSE(cell(4).notWalkable->activeSelf());
    EXPECT_EQ(referee.count, 1);
    EXPECT_EQ(referee.markedSpaces[4], -1);
    // The Ref turns false once its object is destroyed, so the ball's end can be seen without
    // touching a dead object.
    EXPECT_TRUE(first) << "destroyed before its time";
    // The hit came somewhere within the 0.3 s already run, so another full timeOff surely passes
    // the moment of removal.
    w.Run(cell(4).timeOff);
    EXPECT_FALSE(first) << "not destroyed after timeOff";

    // Ball 2 (the opponent's) marks a cross.
    next();
    Shoot(w, 0);
    w.Run(0.3f);
    EXPECT_EQ(cell(0).indexTic, 1);
    EXPECT_TRUE(cell(0).squareXObject->activeSelf());

    // Ball 3 (the user's) misses; ball 4 is the opponent's again.
    next();
    Shoot(w, -1);
    w.Run(0.5f);
    next();
    Shoot(w, 8);
    w.Run(0.3f);
    EXPECT_EQ(cell(8).indexTic, 1);
    EXPECT_EQ(referee.count, 3);

    // Ball 5 (the user's) into the marked cell 4: nothing changes and the cell leaves it alone.
    next();
    engine::Ref<engine::SceneObject> late(Shoot(w, 4));
    w.Run(0.3f);
    EXPECT_EQ(cell(4).indexTic, -1);
    EXPECT_EQ(referee.count, 3);
    // Longer than a removal would take if this second hit had started one, so a ball still alive
    // here means that none was scheduled.
    w.Run(cell(4).timeOff + 0.2f);
    EXPECT_TRUE(late);

    // Each accepted mark logs its sign as a line of its own. Five balls leave three such lines,
    // because the miss and the hit on a marked cell log nothing.
    std::vector<std::string> marks;
    for (const engine::LogLine& line : log.lines()) {
        if (line.text == "O" || line.text == "X") {
            marks.push_back(line.text);
        }
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"O", "X", "X"}));
    EXPECT_EQ(referee.markedSpaces, (std::vector<int>{1, 0, 0, 0, -1, 0, 0, 0, 1}));
}

// The same rules through the throw variant's own classes: GameController3, Balloon and SpawnerG3.
// The turn again follows the balls created, so the second ball marks a cross.
TEST(Board, ThrowVariantMarksBalloonsWithTheSameTurns) {
    MatchWorld w;
    w.Load("Throw1");
    w.Run(0.2f);
    GameController3& referee = *GameController3::Ins;
    engine::Ref<engine::SceneObject> ball(Shoot(w, 2));
    w.Run(0.3f);
    Balloon& hit = *referee.listBalloon[2];
    EXPECT_EQ(hit.indexTic, -1);
    EXPECT_FALSE(hit.baloonObj->activeSelf());
    EXPECT_TRUE(hit.squareOObject->activeSelf());
    EXPECT_EQ(referee.count, 1);
    // With the 0.3 s before it this makes 3.8 s since the throw, short of the balloon's 4 s. The
    // further 0.5 s brings it to 4.3 s, past the limit even if the hit came at the end of the
    // first 0.3 s.
    w.Run(3.5f);
    EXPECT_TRUE(ball) << "a balloon keeps the ball for 4 seconds";
    w.Run(0.5f);
    EXPECT_FALSE(ball);

    SpawnerG3::Ins->NewSpawnRequest();
    // Throw balls come sooner than kicked ones, so a shorter wait than the 2.55 s above is enough.
    w.Run(1.85f);
    Shoot(w, 6);
    w.Run(0.3f);
    EXPECT_EQ(referee.listBalloon[6]->indexTic, 1);
    EXPECT_TRUE(referee.listBalloon[6]->squareXObject->activeSelf());
}

// A ball that falls on through the cell it marked into the cell below: one shot, one move.
TEST(Board, ABallMarksOneCellOnlyAndIsStillRemovedOnTime) {
    for (const char* name : {"Football1", "Throw1"}) {
        SCOPED_TRACE(name);
        MatchWorld w;
        w.Load(name);
        w.Run(0.2f);
        engine::SceneObject& ball = *Balls(w.world).back();
        // This has to come before the position and velocity set below, which must have the last
        // word on the ball's course.
        Throw(ball, CellPosition(w, 4));
        // Just in front of the middle cell, falling steeply through it into the bottom row.
        ball.transform().SetPosition(CellPosition(w, 4) - engine::Vec3(0, 0, 0.3f));
        // Six down for each one forward: in the 0.5 s run the ball drops about 3 units, before
        // gravity adds to it, and moves about 0.5 forward.
        ball.GetComponent<engine::Rigidbody>()->SetVelocity({0, -6, 1});
        engine::Ref<engine::SceneObject> flying(ball);
        w.Run(0.5f);
        // Guards the setup: if the ball had not passed cell 7, a single mark on the board would
        // prove nothing.
        EXPECT_LT(ball.transform().position().y, CellPosition(w, 7).y) << "it fell past cell 7";
        std::vector<int> signs;
        int count = 0;
        // A level has the referee of its own variant, so an empty GameController::Ins means that
        // the throw level is loaded.
        if (GameController* referee = GameController::Ins.get()) {
            for (const auto& cell : referee->listUmbrellas)
                signs.push_back(cell->indexTic);
            count = referee->count;
        } else {
            for (const auto& cell : GameController3::Ins->listBalloon)
                signs.push_back(cell->indexTic);
            count = GameController3::Ins->count;
        }
        EXPECT_EQ(signs, (std::vector<int>{0, 0, 0, 0, -1, 0, 0, 0, 0}));
        EXPECT_EQ(count, 1);
        // The ball itself carries the record of the cell it marked, which is how a cell it reaches
        // later can tell that its move is spent.
        ASSERT_NE(ball.GetComponent<BallMark>(), nullptr);
        EXPECT_EQ(ball.GetComponent<BallMark>()->cell, 4);
        // Added to the 0.5 s already run, this gives 2.5 s for the kick variant and 4.5 s for the
        // throw variant, whose balloons hold the ball for 4 s.
        w.Run(GameController::Ins ? 2.0f : 4.0f);
        EXPECT_FALSE(flying) << "the marked cell still removes the ball";
    }
}

// Two requests 0.5 s apart each run their own delay, which the checks place between 2.4 and 2.6 s.
// At 2.6 s after the first request the second is only 2.1 s old, so just one ball has been added.
TEST(Spawner, CreatesEachRequestedBallAfterItsDelay) {
    MatchWorld w;
    w.Load("Soccer1");
    w.Frames(1);
    Spawner& spawner = *Spawner::Ins;
    EXPECT_EQ(spawner.listBall.size(), 1u) << "the first ball comes before the first frame";
    EXPECT_EQ(Balls(w.world).front()->transform().position(), spawner.SpawnPlaceholder->position());
    spawner.NewSpawnRequest();
    w.Run(0.5f);
    spawner.NewSpawnRequest();
    w.Run(1.9f);
    EXPECT_EQ(spawner.listBall.size(), 1u) << "2.4 s after the first request";
    w.Run(0.2f);
    EXPECT_EQ(spawner.listBall.size(), 2u);
    w.Run(0.5f);
    EXPECT_EQ(spawner.listBall.size(), 3u) << "requests are not merged";
    EXPECT_EQ(Balls(w.world).size(), 3u);
    // The list serves as a count of balls made, since its entries all point to the template. To
    // reach the balls in the scene, use Balls().
    for (const auto& entry : spawner.listBall) {
        EXPECT_EQ(entry.get(), spawner.spawnObject.get()) << "entries are the template itself";
    }
}

TEST(Spawner, ThrowBallsWaitAtTheHoldingPointOfTheSideToPlay) {
    MatchWorld w;
    w.Load("Throw2");
    w.Frames(2);
    SpawnerG3& spawner = *SpawnerG3::Ins;
    const engine::Vec3 enemyHold = w.world.Find("PosBallEnemy")->transform().position();
    const engine::Vec3 userHold = w.world.Find("PosBall")->transform().position();
    EXPECT_EQ(spawner.SpawnPos, enemyHold) << "one ball made: the next is the opponent's";
    spawner.NewSpawnRequest();
    w.Run(1.75f);
    EXPECT_EQ(spawner.listBall.size(), 1u);
    // Steps frame by frame so that the new ball is looked at in the frame it appears, before it
    // can move. The 3 s bound ends the loop if no ball comes, and the ASSERT after it reports
    // that.
    while (spawner.listBall.size() == 1u && engine::Time::time() < 3.0f) {
        w.Frames(1);
    }
    ASSERT_EQ(spawner.listBall.size(), 2u);
    EXPECT_EQ(Balls(w.world).back()->transform().position(), enemyHold);
    // Two balls made now, so the holding point goes back to the user's side once a frame has run.
    w.Frames(1);
    EXPECT_EQ(spawner.SpawnPos, userHold);
}

// A board set as if hit: signs by cell (0 for untouched) and the count of hits.
template <class Referee, class Cells>
void SetBoard(Referee& referee, Cells& cells, const std::vector<int>& signs, int count) {
    for (std::size_t i = 0; i < 9; ++i) {
        cells[i]->indexTic = signs[i];
        // Set together with the sign: a cell that shows a sign but is not checked would still
        // accept a ball.
        cells[i]->isCheck = signs[i] != 0;
    }
    // The referee's markedSpaces is left alone, so the results that follow come from the cells'
    // signs and this count.
    referee.count = count;
}

// During a blend the target pose is still the next state, not the current one, so either counts as
// playing.
bool Playing(const engine::Animator& animator, const char* state) {
    return animator.GetCurrentStateInfo().IsName(state) ||
           animator.GetNextStateInfo().IsName(state);
}

// What a finished kick game should show. An empty emoji means neither appears; otherwise it is the
// losing side's. In a draw both characters play Defeat.
struct KickResultCase {
    const char* level;
    std::vector<int> signs;
    int count;
    int line;  // the highlight shown, -1 for none
    const char* panel;
    const char* emoji;
    const char* userState;
    const char* enemyState;
};

// Any name other than panelWin and panelFail gives the draw panel, so a misspelt name would not be
// noticed here.
engine::SceneObject& Panel(const std::string& name) {
    UIManager& ui = *UIManager::Ins();
    return name == "panelWin" ? *ui.panelWin : name == "panelFail" ? *ui.panelFail : *ui.panelDraw;
}

// The result comes in two stages: the line highlight, the stop on shooting and the characters'
// flags are there within 0.9 s, while the panel waits for a full second. The 0.9 s and 0.2 s runs
// bracket that moment.
TEST(Referee, KickVariantsPlayTheResultAndShowThePanelASecondLater) {
    const KickResultCase cases[] = {
        {"Football1",
         {0, -1, 1, 0, -1, 1, 0, -1, 0},
         6,
         4,
         "panelWin",
         "emojiEnemy",
         "Victory",
         "Defeat"},
        {"Football2",
         {1, 1, 1, 1, -1, -1, 1, -1, 0},
         8,
         0,
         "panelFail",
         "emojiPlayer",
         "Defeat",
         "Victory"},
        {"Soccer2", {-1, 1, -1, -1, 1, 1, 1, -1, -1}, 9, -1, "panelDraw", "", "Defeat", "Defeat"},
    };
    for (const KickResultCase& c : cases) {
        SCOPED_TRACE(c.level);
        MatchWorld w;
        w.Load(c.level);
        w.Run(0.2f);
        // Generic because the football and soccer referees and their characters are different
        // types that share the member names used here.
        auto play = [&](auto& referee, auto& user, auto& enemy) {
            SetBoard(referee, referee.listUmbrellas, c.signs, c.count);
            w.Run(0.9f);
            EXPECT_FALSE(Panel(c.panel).activeSelf()) << "shown before a second";
            for (int line = 0; line < 8; ++line) {
                EXPECT_EQ(referee.listWinningLine[std::size_t(line)]->activeSelf(), line == c.line)
                    << "line " << line;
            }
            EXPECT_TRUE(referee.isStopShoot);
            EXPECT_TRUE(user.isWinLose && enemy.isWinLose);
            w.Run(0.2f);
            // Checks all three panels, so showing a second one beside the right one also fails.
            for (const char* panel : {"panelWin", "panelFail", "panelDraw"}) {
                EXPECT_EQ(Panel(panel).activeSelf(), std::string(panel) == c.panel) << panel;
            }
            EXPECT_EQ(referee.emojiPlayer->activeSelf(), std::string(c.emoji) == "emojiPlayer");
            EXPECT_EQ(referee.emojiEnemy->activeSelf(), std::string(c.emoji) == "emojiEnemy");
            // The result repeats every frame: the panel stays, the poses hold, nobody walks.
            const engine::Vec3 stand = user.transform().position();
            user.WalkingBack();
            w.Run(2.0f);
            EXPECT_TRUE(Panel(c.panel).activeSelf());
            EXPECT_EQ(user.transform().position(), stand);
            EXPECT_TRUE(Playing(*AnimController::Ins->animator, c.userState));
            EXPECT_TRUE(Playing(*AnimEnemyController::Ins()->animEnemy, c.enemyState));
            // At a loss the user's model has turned round.
            const float yaw = user.characterAnim->transform().eulerAngles().y;
            if (std::string(c.panel) == "panelFail") {
                EXPECT_NEAR(yaw, 180.0f, 1.0f);
            } else {
                // After a win or a draw no exact angle is required, just one well away from the
                // half turn.
                EXPECT_GT(std::abs(yaw - 180.0f), 30.0f);
            }
        };
        if (GameController* football = GameController::Ins.get()) {
            play(*football, *football->manFootball, *football->enemyFootball);
        } else {
            GameController2& soccer = *GameController2::Ins;
            play(soccer, *soccer.playerSoccer, *soccer.enemySoccer);
        }
    }
}

// What a finished throw game should show. Unlike the kick variants, the user's model has a set
// angle for each result: 0 for a win, 120 for a loss and 180 for a draw.
struct ThrowResultCase {
    std::vector<int> signs;
    int count;
    int line;
    const char* panel;
    const char* emoji;
    float yaw;  // where the user's model turns
    const char* userState;
    const char* enemyState;
};

// Here the panel is up after a single frame, and a ball already on its way is cancelled, where the
// kick variants wait a second and let the ball come.
TEST(Referee, ThrowVariantActsAtOnceTurnsTheUserAndStopsTheBalls) {
    const ThrowResultCase cases[] = {
        {{-1, 1, 0, 1, -1, 0, 0, 0, -1}, 5, 6, "panelWin", "emojiEnemy", 0.0f, "Victory", "Defeat"},
        {{-1, -1, 1, 0, 1, 0, 1, -1, 0},
         6,
         7,
         "panelFail",
         "emojiPlayer",
         120.0f,
         "Defeat",
         "Victory"},
        {{-1, 1, -1, -1, 1, 1, 1, -1, -1}, 9, -1, "panelDraw", "", 180.0f, "Defeat", "Defeat"},
    };
    for (const ThrowResultCase& c : cases) {
        SCOPED_TRACE(c.panel);
        MatchWorld w;
        w.Load("Throw3");
        w.Run(0.2f);
        GameController3& referee = *GameController3::Ins;
        // Requested before the board is set, so the request is pending when the result arrives;
        // the list still holding one ball 5 s later shows that it was dropped.
        SpawnerG3::Ins->NewSpawnRequest();
        SetBoard(referee, referee.listBalloon, c.signs, c.count);
        w.Frames(1);
        EXPECT_TRUE(Panel(c.panel).activeSelf()) << "shown at once";
        EXPECT_TRUE(referee.isWinLose && referee.isStopShoot);
        for (int line = 0; line < 8; ++line) {
            EXPECT_EQ(referee.listWinningLine[std::size_t(line)]->activeSelf(), line == c.line);
        }
        EXPECT_EQ(referee.emojiPlayer->activeSelf(), std::string(c.emoji) == "emojiPlayer");
        EXPECT_EQ(referee.emojiEnemy->activeSelf(), std::string(c.emoji) == "emojiEnemy");
        // The turn is issued again every frame, each time from where the model stands.
        w.Run(5.0f);
        EXPECT_EQ(SpawnerG3::Ins->listBall.size(), 1u) << "a ball requested before the result";
        EXPECT_NEAR(referee.playerAnim->transform().eulerAngles().y, c.yaw, 1.0f);
        EXPECT_TRUE(Playing(*referee.manThrow->animThrowBall, c.userState));
        EXPECT_TRUE(Playing(*referee.manEnemyThrow->animThrowBall, c.enemyState));
    }
}

// The counterpart of the throw test: the top row wins for the user while a request is pending, and
// the second ball still appears after its usual delay.
TEST(Referee, AKickVariantStillCreatesABallRequestedBeforeTheResult) {
    MatchWorld w;
    w.Load("Football3");
    w.Run(0.2f);
    Spawner::Ins->NewSpawnRequest();
    SetBoard(*GameController::Ins, GameController::Ins->listUmbrellas,
             {-1, -1, -1, 1, 1, 0, 0, 0, 0}, 5);
    w.Run(2.6f);
    EXPECT_EQ(Spawner::Ins->listBall.size(), 2u);
}

TEST(Pieces, GlassFallsAndGoesAndABallSticksToTheNet) {
    MatchWorld w;
    w.Load("Football1");
    w.Run(0.2f);
    Shoot(w, 7);
    w.Run(0.2f);
    engine::SceneObject& glass = *GameController::Ins->listUmbrellas[7]->glass;
    ASSERT_TRUE(glass.activeSelf());
    w.Run(4.0f);
    // A shard that has been switched off keeps its last position, so its height tells whether it
    // had reached the ground before it vanished.
    for (const engine::Transform* shard : glass.transform().children()) {
        EXPECT_FALSE(shard->object().activeSelf()) << shard->object().name() << " is still there";
        EXPECT_LT(shard->position().y, 0.2f) << "it went before it landed";
    }

    // A ball that keeps its Stick stops on the net (tagged "Goal").
    Spawner::Ins->NewSpawnRequest();
    w.Run(2.6f);
    engine::SceneObject& ball = *Balls(w.world).back();
    auto* body = ball.GetComponent<engine::Rigidbody>();
    ball.transform().SetPosition(w.world.Find("Net")->transform().position() +
                                 engine::Vec3(0, -2, -1.5f));
    // Without gravity the ball flies level: at 10 units per second it would cover 5 units in the
    // 0.5 s run, far beyond the 1.5 to the net, unless something stops it.
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 10});
    w.Run(0.5f);
    // Being kinematic shows that the ball is held in place and did not merely bounce; the z check
    // then shows that it stopped on the near side.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_LT(ball.transform().position().z, w.world.Find("Net")->transform().position().z);
}

}  // namespace
}  // namespace match_test
