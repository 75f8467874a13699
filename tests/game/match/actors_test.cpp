// The characters: animation types turned into animator parameters, the walking characters' moves,
// turns and poses, the turn displays, and the two small utilities.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/widgets/graphic.h"

#include "game/match/anim_controllers.h"
#include "game/match/characters.h"
#include "game/match/game_controller.h"
#include "game/match/kick_shooters.h"
#include "game/match/math_utils.h"
#include "game/match/rotate_arbitrary.h"
#include "game/match/spawner.h"
#include "game/match/turn_displays.h"

#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

// The bool parameters of both kinds of character, read for a before/after comparison.
std::map<std::string, bool> Bools(const engine::Animator& animator,
                                  const std::vector<std::string>& names) {
    // Snapshots are maps so that two of them compare with ==. Only the listed names are watched,
    // so a bool left out of the list could change unnoticed.
    std::map<std::string, bool> values;
    for (const std::string& name : names) {
        values[name] = animator.GetBool(name);
    }
    return values;
}

// One animation type: the parameter it touches and how. A trigger is seen by the state it starts.
struct Step {
    // Cast to the controller's own AnimationType. Numbers outside its table, such as -1, are used
    // on purpose to show that they do nothing.
    int type;
    // For a trigger this is also the name of the state it starts; for -2 it is empty and is not
    // looked up.
    const char* parameter;
    int value;  // 1 true, 0 false, -1 trigger, -2 nothing changes
};

// Applies each step to a live animator and compares the watched bools just before and just after
// SetAnimation, so a type that touches more than its own parameter fails. The enum is taken from
// the controller because the same number means different things to kickers and throwers: 0 is the
// Kick trigger for one and IsBallSky for the other.
template <class Controller>
void CheckSteps(MatchWorld& w, Controller& controller, engine::Animator& animator,
                const std::vector<std::string>& bools, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        for (const std::string& name : bools) {
            // Makes sure that the step has something to change. For {6, "Offensive1", 0} every
            // bool starts true, and only Offensive1 may become false. Triggers and steps without
            // effect start with every bool false.
            animator.SetBool(name, step.value == 0);  // the opposite of what a true step sets
        }
        // Lets the animator react to the preset bools first, so that the state read below is not
        // changed later by them.
        w.Frames(1);
        const auto before = Bools(animator, bools);
        const std::string stateBefore = animator.GetCurrentStateInfo().name;
        controller.SetAnimation(static_cast<typename Controller::AnimationType>(step.type));
        auto after = Bools(animator, bools);
        if (step.value >= 0) {
            EXPECT_EQ(after[step.parameter], step.value == 1) << step.parameter;
            // Puts the old value back after the check, so that the comparison below covers the
            // other bools only. For triggers and steps without effect nothing is put back, and
            // every bool must be unchanged.
            after[step.parameter] = before.at(step.parameter);
        }
        EXPECT_EQ(after, before) << "another parameter changed";
        // A trigger acts only when the animator is updated, hence the extra frame. The transition
        // may still be blending then, so the state counts whether it is the current or the next
        // one.
        if (step.value == -1) {
            w.Frames(1);
            EXPECT_TRUE(animator.GetCurrentStateInfo().IsName(step.parameter) ||
                        animator.GetNextStateInfo().IsName(step.parameter))
                << "trigger " << step.parameter;
            // Returns to Idle so that the next step does not start in the state this trigger led
            // to.
            animator.Play("Idle");
        } else if (step.value == -2) {
            // The bools were already compared above; one frame later the state must be unchanged
            // too, which rules out a trigger set by an unknown type.
            w.Frames(1);
            EXPECT_EQ(animator.GetCurrentStateInfo().name, stateBefore);
        }
    }
}

TEST(AnimControllers, KickTypesSetOneParameterEach) {
    MatchWorld w;
    w.Load("Football1");
    w.Frames(2);
    // Offensive and Offensive1 are separate parameters with types of their own: 4 sets the first,
    // 5 and 6 set and clear the second. Both are watched, so mixing them up fails.
    const std::vector<std::string> bools{"Looking", "Offensive", "Offensive1", "Walking"};
    const std::vector<Step> steps{{0, "Kick", -1},      {1, "Looking", 1},   {2, "Victory", -1},
                                  {3, "Defeat", -1},    {4, "Offensive", 1}, {5, "Offensive1", 1},
                                  {6, "Offensive1", 0}, {7, "Looking", 0},   {8, "Walking", 1},
                                  {9, "Walking", 0},    {10, "", -2},        {-1, "", -2}};
    {
        SCOPED_TRACE("AnimController");
        // The player and the opponent run the same table, so a type must mean the same on both
        // sides.
        CheckSteps(w, *AnimController::Ins, *AnimController::Ins->animator, bools, steps);
    }
    {
        SCOPED_TRACE("AnimEnemyController");
        AnimEnemyController& enemy = *AnimEnemyController::Ins();
        CheckSteps(w, enemy, *enemy.animEnemy, bools, steps);
    }
}

TEST(AnimControllers, ThrowTypesSetOneParameterEach) {
    MatchWorld w;
    w.Load("Throw1");
    w.Frames(2);
    // The turn display sets poses every frame; it stays out of the way here.
    ConvertCharacterThrowBall::Ins()->SetEnabled(false);
    const std::vector<std::string> bools{"IsBallSky", "Looking", "Offensive", "PrepareThrow"};
    // Type 11 lies just past the last entry and must do nothing.
    const std::vector<Step> steps{
        {0, "IsBallSky", 1}, {1, "IsBallSky", 0},    {2, "Kick", -1},         {3, "Looking", 1},
        {4, "Victory", -1},  {5, "Defeat", -1},      {6, "Offensive", 1},     {7, "Offensive", 0},
        {8, "Looking", 0},   {9, "PrepareThrow", 1}, {10, "PrepareThrow", 0}, {11, "", -2}};
    {
        SCOPED_TRACE("CharacterThrowBall");
        CharacterThrowBall& user = *CharacterThrowBall::Ins();
        CheckSteps(w, user, *user.animThrowBall, bools, steps);
    }
    {
        SCOPED_TRACE("AnimEnemyThrow");
        AnimEnemyThrow& enemy = *AnimEnemyThrow::Ins();
        CheckSteps(w, enemy, *enemy.animThrowBall, bools, steps);
    }
}

// The level check asks each character's controller for what its table sets; the shipped
// controllers, which tools/levels/make_levels.py writes with its own copy of the names, declare
// all of it, of the right kind, and the thrower's clips raise the events its characters answer.
TEST(AnimControllers, TheShippedControllersDeclareEveryNameTheTablesSet) {
    using P = engine::AnimatorParameterType;
    using Uses = std::vector<match::AnimatorParameterUse>;
    // Turns a table into a map so that the order of its entries does not matter. When a name is
    // listed twice, emplace keeps the type of the first entry.
    const auto named = [](const Uses& uses) {
        std::map<std::string, P> names;
        for (const match::AnimatorParameterUse& use : uses) {
            names.emplace(std::string(use.name), use.type);
        }
        return names;
    };
    // Comparing whole maps fails on an extra name as well as on a missing one, so a new parameter
    // in the table needs an entry here and in the shipped controllers.
    EXPECT_EQ(named(match::KickControllerParameters()),
              (std::map<std::string, P>{{"Kick", P::Trigger},
                                        {"Victory", P::Trigger},
                                        {"Defeat", P::Trigger},
                                        {"Looking", P::Bool},
                                        {"Offensive", P::Bool},
                                        {"Offensive1", P::Bool},
                                        {"Walking", P::Bool}}));
    EXPECT_EQ(named(match::ThrowCharacterParameters()),
              (std::map<std::string, P>{{"IsBallSky", P::Bool},
                                        {"Kick", P::Trigger},
                                        {"Victory", P::Trigger},
                                        {"Defeat", P::Trigger},
                                        {"Looking", P::Bool},
                                        {"Offensive", P::Bool},
                                        {"PrepareThrow", P::Bool}}));

    MatchWorld w;
    // Each row pairs a shipped controller with the parameters its users set and the events its
    // clips must raise. Only the thrower has events to check; for the others that loop runs zero
    // times.
    const struct {
        const char* controller;
        Uses parameters;
        std::vector<std::string_view> events;
    } cases[] = {
        {"KickerPlayer", match::KickControllerParameters(), {}},
        {"KickerEnemy", match::KickControllerParameters(), {}},
        {"Thrower",
         match::ThrowCharacterParameters(),
         {std::begin(match::kThrowCharacterEvents), std::end(match::kThrowCharacterEvents)}},
        {"Ball",
         {{match::FootballTraits::kSkyTrigger, P::Trigger},
          {match::FootballTraits::kIdleTrigger, P::Trigger}},
         {}},
        {"SoccerBall",
         {{match::SoccerTraits::kSkyTrigger, P::Trigger},
          {match::SoccerTraits::kIdleTrigger, P::Trigger}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        const auto loaded = engine::LoadAnimatorController(c.controller);
        // The controller is dereferenced next, so a failed load has to end the test here, with the
        // loader's message.
        ASSERT_TRUE(loaded) << loaded.error();
        const engine::AnimatorController& controller = **loaded;
        for (const match::AnimatorParameterUse& use : c.parameters) {
            // A name that is not declared gives a negative index, so the check must stop the test
            // before the index is used to read the type.
            const int index = controller.FindParameter(use.name);
            ASSERT_GE(index, 0) << use.name;
            EXPECT_EQ(controller.parameters[static_cast<std::size_t>(index)].type, use.type)
                << use.name;
        }
        for (const std::string_view event : c.events) {
            // The event may sit in any clip of the controller; one occurrence is enough.
            bool raised = false;
            for (const engine::AnimationClip& clip : controller.clips) {
                for (const engine::AnimationEvent& e : clip.events) {
                    raised = raised || e.function == event;
                }
            }
            EXPECT_TRUE(raised) << event;
        }
    }
}

TEST(AnimControllers, ThrowEventsFollowTheRelease) {
    MatchWorld w;
    w.Load("Throw1");
    w.Frames(2);
    ConvertCharacterThrowBall::Ins()->SetEnabled(false);
    CharacterThrowBall& user = *CharacterThrowBall::Ins();
    AnimEnemyThrow& enemy = *AnimEnemyThrow::Ins();
    engine::Animator& userAnim = *user.animThrowBall;
    engine::Animator& enemyAnim = *enemy.animThrowBall;
    // Both flags start true on both characters, so the checks below show which of them each
    // character's end clears.
    for (engine::Animator* a : {&userAnim, &enemyAnim}) {
        a->SetBool("IsBallSky", true);
        a->SetBool("PrepareThrow", true);
    }
    // The event functions are called directly here, without waiting for a clip, so the order of
    // release and end is fixed by the test.
    user.ThrowBall();
    enemy.ThrowBall();
    EXPECT_TRUE(user.isSkyBall && enemy.isSkyBall);
    user.ThrowBallOff();
    enemy.ThrowBallOff();
    EXPECT_FALSE(user.isSkyBall || enemy.isSkyBall);
    EXPECT_FALSE(userAnim.GetBool("IsBallSky") || enemyAnim.GetBool("IsBallSky"));
    EXPECT_FALSE(userAnim.GetBool("PrepareThrow")) << "the user's end also leaves the prepare pose";
    EXPECT_TRUE(enemyAnim.GetBool("PrepareThrow")) << "the opponent's end does not";

    // The reference is static and shared between worlds. Emptying it first means that the
    // controller used below was set by the Soccer3 level.
    AnimController::Ins = {};
    MatchWorld kick;
    kick.Load("Soccer3");
    kick.Frames(2);
    AnimController::Ins->SetAnimation(AnimController::AnimationType::isKick);
    // SetAnimation only starts the kick. The flag changes later, when the playing clip reaches its
    // event, which the second of running time below allows for.
    EXPECT_FALSE(AnimController::Ins->isThrow);
    kick.Run(1.0f);
    EXPECT_TRUE(AnimController::Ins->isThrow) << "the user's kick raises EventThrowBall";
}

TEST(WalkingCharacters, WalkTurnAndPoseAsTheirSideDoes) {
    MatchWorld w;
    w.Load("Football2");
    w.Frames(1);
    auto& user = *w.world.Find("man_football_Player")->GetComponent<CharacterManFootball>();
    auto& enemy = *w.world.Find("manEnemy_football")->GetComponent<CharacterManEnemyFootball>();
    engine::Animator& userAnim = *AnimController::Ins->animator;
    // Both spots are read before any walk, as the fixed ends against which the distance walked is
    // measured.
    const engine::Vec3 kickSpot = user.posPlayer->transform().position();
    const engine::Vec3 waitSpot = user.posPlayerStart->transform().position();
    EXPECT_EQ(enemy.transform().position(), enemy.posEnemy->transform().position())
        << "the opponent is placed at its kicking spot";
    EXPECT_EQ(user.transform().position(), kickSpot);

    // Before the character has ever been in its kicking spot's volume: no offensive pose.
    EXPECT_FALSE(user.isCheck);
    // The character already stands on this spot, so the call changes only pose and turn. With
    // isCheck still false it leads to Offensive1 instead of Offensive.
    user.WalkingPosPlayer();
    EXPECT_FALSE(userAnim.GetBool("Offensive"));
    w.Run(0.6f);
    EXPECT_TRUE(user.isCheck);
    EXPECT_TRUE(userAnim.GetBool("Offensive1"));
    EXPECT_NEAR(user.characterAnim->transform().eulerAngles().y, 25.0f, 0.5f);

    // Walking back: the turn, the walking pose, 75% of the way after half the time (ease-out).
    user.WalkingBack();
    EXPECT_TRUE(userAnim.GetBool("Walking"));
    EXPECT_FALSE(userAnim.GetBool("Offensive1"));
    // Long enough for the turn to end while the walk itself goes on.
    w.Run(0.6f);
    EXPECT_NEAR(user.characterAnim->transform().eulerAngles().y, 115.0f, 0.5f);
    w.Run(0.9f);
    // The share of the way covered, as distance walked over whole distance. At this point 0.6 +
    // 0.9 = 1.5 of 3 seconds have passed, and a quadratic ease-out at half time gives 1 - 0.5 *
    // 0.5 = 0.75. A linear walk would give 0.5.
    const float part =
        glm::length(user.transform().position() - kickSpot) / glm::length(waitSpot - kickSpot);
    EXPECT_NEAR(part, 0.75f, 0.02f);
    // Brings the time since the walk began to 3.1 seconds, just past its end.
    w.Run(1.6f);
    EXPECT_TRUE(user.isCheck2);
    EXPECT_FALSE(userAnim.GetBool("Walking")) << "Delay1 after reaching the waiting spot";
    EXPECT_TRUE(userAnim.GetBool("Looking"));
    EXPECT_NEAR(user.characterAnim->transform().eulerAngles().y, 0.0f, 0.5f);

    // Every later walk to the kicking spot plays the offensive pose.
    user.WalkingPosPlayer();
    EXPECT_TRUE(userAnim.GetBool("Offensive"));
    // The call itself does not turn the character; the yaw changes over the following frames.
    EXPECT_NEAR(user.characterAnim->transform().eulerAngles().y, 0.0f, 0.5f);
    w.Run(0.1f);
    // Yaw is read in the range up to 360, so the target of -25 reads as 335 and a turn just begun
    // reads a little below 360. A turn the wrong way would give a small positive value.
    EXPECT_GT(user.characterAnim->transform().eulerAngles().y, 300.0f) << "turning to -25";

    // The opponent turns the other way.
    enemy.WalkingBack();
    w.Run(0.6f);
    // The mirror image of the user's 115 degrees: -115 reads as 245.
    EXPECT_NEAR(enemy.characterAnim->transform().eulerAngles().y, 360.0f - 115.0f, 0.5f);
}

TEST(WalkingCharacters, DelayEndsInTheLookingPoseOnlyOnceTheWaitingSpotWasReached) {
    MatchWorld w;
    w.Load("Soccer1");
    w.Run(0.5f);
    auto& user = *w.world.Find("man_soccer")->GetComponent<CharacterPlayerSoccer>();
    engine::Animator& userAnim = *AnimController::Ins->animator;
    // A waiting spot far enough that the first Delay1 comes before the character is there.
    engine::Transform& wait = user.posPlayerStart->transform();
    // Moves the spot 8 units further away along x, so that the character is still short of it when
    // the 2 second delay ends.
    wait.SetPosition(wait.position() + engine::Vec3(-8, 0, 0));
    user.WalkingBack();
    // The delay has run out by now, but with isCheck2 false it must leave the walking pose alone.
    w.Run(2.1f);
    EXPECT_FALSE(user.isCheck2);
    EXPECT_TRUE(userAnim.GetBool("Walking"));
    EXPECT_FALSE(userAnim.GetBool("Looking"));
    // At 3.3 seconds the 3 second walk is over and the character has reached the spot, which sets
    // isCheck2.
    w.Run(1.2f);
    EXPECT_TRUE(user.isCheck2);
    // From now on the pose comes 2 s after each walk back, even while the walk goes on.
    user.posPlayerStart->transform().SetPosition(wait.position() + engine::Vec3(-30, 0, 0));
    // Starting another walk does not wait for the new spot to be reached: isCheck2 is still set
    // from the first one, and that lets the delay end in the looking pose.
    user.WalkingBack();
    w.Run(2.05f);
    EXPECT_FALSE(userAnim.GetBool("Walking"));
    EXPECT_TRUE(userAnim.GetBool("Looking"));
}

TEST(WalkingCharacters, AfterTheResultTheyOnlyTurn) {
    MatchWorld w;
    w.Load("Football3");
    w.Run(0.5f);
    auto& user = *w.world.Find("man_football_Player")->GetComponent<CharacterManFootball>();
    auto& enemy = *w.world.Find("manEnemy_football")->GetComponent<CharacterManEnemyFootball>();
    // Set by hand on both characters, in place of playing a match to its result.
    user.isWinLose = enemy.isWinLose = true;
    const engine::Vec3 userAt = user.transform().position();
    const engine::Vec3 enemyAt = enemy.transform().position();
    const engine::Vec3 userYaw = user.characterAnim->transform().eulerAngles();
    user.WalkingBack();
    enemy.WalkingBack();
    enemy.WalkingPosPlayer();
    // Longer than a whole walk of 3 seconds, so any walk that did start would have moved a
    // character by now.
    w.Run(3.5f);
    EXPECT_EQ(user.transform().position(), userAt);
    EXPECT_EQ(enemy.transform().position(), enemyAt);
    EXPECT_EQ(user.characterAnim->transform().eulerAngles(), userYaw);
    // The turn after the result is a separate call and must still work while isWinLose blocks the
    // walks.
    user.RotationPlayer();
    w.Run(0.6f);
    EXPECT_NEAR(user.characterAnim->transform().eulerAngles().y, 180.0f, 0.5f);
}

// The kick levels and the throw levels have different displays. The first block ends its world
// before the throw level is loaded. In both, a turn changes by spawning the next ball, and a frame
// must run before the display shows it.
TEST(TurnDisplays, LightTheSideToPlayAndPoseTheThrowers) {
    {
        MatchWorld w;
        w.Load("Soccer2");
        w.Frames(2);
        ConvertCharacter& display = *ConvertCharacter::Ins();
        EXPECT_EQ(display.spawner.get(), Spawner::Ins.get());
        EXPECT_FALSE(display.objImgEnemy->activeSelf()) << "hidden in the user's turn";
        EXPECT_EQ(display.imgPlayer->color(), match::kTurnYellow);
        display.lineBallSky->SetActive(true);  // as a press in the user's turn does
        w.Frames(1);
        EXPECT_TRUE(display.lineBallSky->activeSelf());
        // Spawning hands the turn to the opponent; the second call further down hands it back.
        Spawner::Ins->SpawnNewObject();
        w.Frames(1);
        EXPECT_FALSE(display.lineBallSky->activeSelf()) << "hidden in the opponent's turn";
        EXPECT_EQ(display.imgPlayer->color(), match::kTurnWhite);
        // The badge's image is read next, so the test stops here if the badge is still hidden.
        ASSERT_TRUE(display.objImgEnemy->activeSelf()) << "the opponent's badge lights up";
        EXPECT_EQ(display.objImgEnemy->GetComponent<engine::UiImage>()->color(),
                  match::kTurnYellow);
        Spawner::Ins->SpawnNewObject();
        w.Frames(1);
        EXPECT_FALSE(display.objImgEnemy->activeSelf()) << "the user's turn again";
        EXPECT_EQ(display.imgPlayer->color(), match::kTurnYellow);
    }
    MatchWorld w;
    w.Load("Throw2");
    w.Frames(2);
    ConvertCharacterThrowBall& display = *ConvertCharacterThrowBall::Ins();
    engine::Animator& user = *CharacterThrowBall::Ins()->animThrowBall;
    engine::Animator& enemy = *AnimEnemyThrow::Ins()->animThrowBall;
    EXPECT_EQ(display.throwBall.get(), CharacterThrowBall::Ins());
    // Here both badges stay in place and only the colours swap, unlike the kick display, which
    // hides the opponent's badge in the user's turn.
    EXPECT_EQ(display.imgPlayer->color(), match::kTurnYellow);
    EXPECT_EQ(display.imgEnemy->color(), match::kTurnWhite);
    // The side to play holds the prepare pose and the waiting side the offensive one. After the
    // spawn below the two must have changed places, with the old pose cleared and not merely
    // joined by the new one.
    EXPECT_TRUE(user.GetBool("PrepareThrow"));
    EXPECT_FALSE(user.GetBool("Looking"));
    EXPECT_TRUE(enemy.GetBool("Offensive"));
    EXPECT_FALSE(enemy.GetBool("PrepareThrow"));
    SpawnerG3::Ins->SpawnNewObject();
    w.Frames(1);
    EXPECT_EQ(display.imgPlayer->color(), match::kTurnWhite);
    EXPECT_EQ(display.imgEnemy->color(), match::kTurnYellow);
    EXPECT_FALSE(user.GetBool("PrepareThrow"));
    EXPECT_TRUE(user.GetBool("Offensive"));
    EXPECT_TRUE(enemy.GetBool("PrepareThrow"));
    EXPECT_FALSE(enemy.GetBool("Looking"));
}

TEST(Utilities, Clamp360AndRotateArbitrary) {
    // Values above 360 lose whole turns until they are at most 360, so 725 gives 5 while 720 stops
    // at 360 and not at 0. Negative values gain turns until they reach zero or more, so -720 gives
    // 0. Both ends of the range are therefore valid results.
    const std::pair<float, float> cases[] = {{-30, 330}, {725, 5}, {360, 360}, {0, 0},
                                             {-720, 0},  {361, 1}, {180, 180}, {720, 360}};
    for (const auto& [in, out] : cases) {
        EXPECT_FLOAT_EQ(Corvane::MathUtils::Clamp360(in), out) << in;
    }
    // Angles that whole turns one at a time would never bring home.
    for (const float huge : {1e30f, -1e30f, std::numeric_limits<float>::max()}) {
        // Near 1e30 neighbouring floats lie about 7.6e22 apart, so taking off 360 gives the same
        // number again and a loop of subtractions would never end. The exact angle means nothing
        // at that size, so only the range is checked.
        const float clamped = Corvane::MathUtils::Clamp360(huge);
        EXPECT_TRUE(clamped >= 0.0f && clamped <= 360.0f) << huge << " gave " << clamped;
    }
    // An infinite angle has no remainder after whole turns; NaN is the expected answer, not a hang
    // or a value that looks like a real angle.
    EXPECT_TRUE(std::isnan(Corvane::MathUtils::Clamp360(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(Corvane::MathUtils::Clamp360(-std::numeric_limits<float>::infinity())));
    engine::World world;
    engine::SceneObject& spinner = world.CreateObject("Spinner");
    // Speed is in degrees per second for each axis: 90 over 30 frames, half a second, gives 45
    // degrees around y.
    spinner.AddComponent<Corvane::RotateArbitrary>().speed = {0, 90, 0};
    world.RunFrames(30);
    // Thirty frames of 1/60 s each.
    EXPECT_NEAR(spinner.transform().localEulerAngles().y, 45.0f, 0.01f);
}

}  // namespace
}  // namespace match_test
