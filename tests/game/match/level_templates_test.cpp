// The shipped level templates: every level of the catalogue builds with everything its match looks
// up; a level that lacks a piece does not build and says what is missing; the characters' kicks
// reach the ball and their throws raise the throw events.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/physics/collider.h"

#include "game/match/anim_controllers.h"
#include "game/match/characters.h"
#include "game/match/game_controller.h"
#include "game/match/spawner.h"

#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

using Json = nlohmann::json;

// The level's kind is told by which referee class it holds. A level with none of the three is
// counted as "none", which the catalogue test rejects.
std::string VariantOf(const engine::SceneObject& level) {
    if (level.GetComponentInChildren<GameController>(true)) {
        return "football";
    }
    if (level.GetComponentInChildren<GameController2>(true)) {
        return "soccer";
    }
    return level.GetComponentInChildren<GameController3>(true) ? "throw" : "none";
}

TEST(LevelTemplates, EveryLevelOfTheCatalogueBuildsAndPlaysWithoutComplaint) {
    std::map<std::string, int> perVariant;
    // The names are fetched while a world is alive, and that world is gone once the lambda
    // returns, so each level below is built in a world of its own.
    const std::vector<std::string> names = [] {
        MatchWorld w;
        return Catalogue();
    }();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The capture is declared before the world, so it also hears what is logged while the
        // world is set up and the level is loaded.
        engine::LogCapture log;
        MatchWorld w;
        engine::SceneObject& level = w.Load(name);
        EXPECT_EQ(match::CheckLevel(level), std::vector<std::string>{});
        ++perVariant[VariantOf(level)];
        // Set-up, a first ball and a few seconds of idling: no reference is missing, every
        // animator parameter and event is known.
        w.Run(3.0f);
        // Warnings fail the test just as errors do: anything above or beside Info is a complaint.
        for (const engine::LogLine& line : log.lines()) {
            EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
        }
        // Nobody shoots during the three seconds, so the first ball must still be the only one.
        EXPECT_EQ(Balls(w.world).size(), 1u);
    }
    EXPECT_GE(perVariant["football"], 3);
    EXPECT_GE(perVariant["soccer"], 3);
    EXPECT_GE(perVariant["throw"], 3);
    // Looked up with count, because the index operator would add the missing key.
    EXPECT_EQ(perVariant.count("none"), 0u);
}

// Pieces taken out of shipped levels, or values put out of range, each with what the build must
// report.
struct Removal {
    const char* level;
    const char* what;
    // Receives the "objects" array of the parsed level and changes it in memory, so the shipped
    // file stays as it is.
    std::function<void(Json& objects)> edit;
    // A part of the error text, not the whole of it; the test checks the leading source name
    // separately.
    const char* reported;
};

// Gives a pointer into the document, so an edit through it changes the level that is built later.
// The first object of that name wins. The edits use the pointer at once, so a name in the table
// has to exist in its level.
Json* Object(Json& objects, const std::string& name) {
    for (Json& o : objects) {
        if (o["name"] == name) {
            return &o;
        }
    }
    ADD_FAILURE() << "no object " << name;
    return nullptr;
}

// Finds the first component of the type on the named object and points at its fields in place. As
// with Object, the table must name a component that the level has.
Json* Fields(Json& objects, const std::string& name, const std::string& type) {
    for (Json& c : (*Object(objects, name))["components"]) {
        if (c["type"] == type) {
            return &c["fields"];
        }
    }
    ADD_FAILURE() << name << " has no " << type;
    return nullptr;
}

// Renames an object everywhere the file names it: its own entry, its children's parent paths and
// the references to it and below it.
void Rename(Json& node, const std::string& from, const std::string& to) {
    // Paths are split at the slashes and compared part by part, so only whole names change.
    // Renaming man_football to man_footbal turns "man_football/Foot" into "man_footbal/Foot" but
    // leaves "man_football_Player" and "man_football1" alone, which a plain text replacement would
    // damage.
    if (node.is_string()) {
        std::string text = node.get<std::string>();
        std::string renamed;
        std::stringstream parts(text);
        for (std::string part; std::getline(parts, part, '/');) {
            renamed += (renamed.empty() ? "" : "/") + (part == from ? to : part);
        }
        node = renamed;
    } else if (node.is_structured()) {
        // Walking a JSON object this way visits its values and not its keys, so field names are
        // never renamed.
        for (Json& child : node) {
            Rename(child, from, to);
        }
    }
}

// Each row makes one defect, and the report must quote what the edit left behind. Erasing index 7
// from the eight entries of listWinningLine, for instance, must be reported as 7 entries where 8
// are needed. When a limit or a message in the level check changes, the matching row has to change
// with it.
const Removal kRemovals[] = {
    {"Football1", "a character renamed", [](Json& o) { Rename(o, "man_football", "man_footbal"); },
     "no object named 'man_football'"},
    {"Football1", "a cell without its falling glass",
     [](Json& o) { (*Fields(o, "Cell4", "Umbrella"))["glass"] = nullptr; },
     "Umbrella on 'Cell4': 'glass' is not set"},
    {"Football1", "a line highlight too few",
     [](Json& o) { (*Fields(o, "Board", "GameController"))["listWinningLine"].erase(7); },
     "'listWinningLine' has 7 entries, 8 needed"},
    {"Football1", "the kicking foot untagged",
     [](Json& o) {
         // The foot is found by its tag, whatever its object is called; value supplies an empty
         // string for objects that carry no tag.
         for (Json& obj : o) {
             if (obj.value("tag", "") == "FootLeft") {
                 obj.erase("tag");
             }
         }
     },
     "object 'man_football': no foot trigger tagged 'FootLeft'"},
    {"Football1", "a result panel shown from the start",
     [](Json& o) { (*Object(o, "PanelWin")).erase("active"); },
     "'panelWin' ('PanelWin') should start hidden"},
    {"Football1", "the ball template untagged", [](Json& o) { (*Object(o, "Ball")).erase("tag"); },
     "is not tagged 'Ball'"},
    {"Soccer1", "no removal volume",
     [](Json& o) {
         // Both volumes lose their tag, since the report is about a level with no tagged volume at
         // all.
         for (const char* name : {"BackVolume", "FloorVolume"}) {
             (*Object(o, name))["tag"] = "Untagged";
         }
     },
     "no trigger volume tagged 'Field'"},
    {"Soccer1", "a preview without its line",
     [](Json& o) { (*Fields(o, "Trajectory", "DrawTrajectory"))["_lineRenderer"] = nullptr; },
     "DrawTrajectory on 'Trajectory': '_lineRenderer' is not set"},
    {"Soccer1", "the referee without the opponent",
     [](Json& o) { (*Fields(o, "Board", "GameController2"))["enemySoccer"] = nullptr; },
     "'enemySoccer' is not set"},
    {"Throw1", "no holding point for the opponent",
     [](Json& o) { Rename(o, "PosBallEnemy", "PosBallRival"); }, "no object named 'PosBallEnemy'"},
    {"Throw1", "a thrower with a kicker's animations",
     [](Json& o) { (*Fields(o, "Armature.002", "Animator"))["controller"] = "KickerPlayer"; },
     "no clip raises the event 'ThrowBall'"},
    {"Throw1", "the root without its level marker", [](Json& o) { o[0].erase("components"); },
     "the root 'Throw1(Clone)' has no Level"},
    // A ball this heavy passed the physics world's test, and its flight came to NaN.
    {"Football1", "a ball of 1e38 kg",
     [](Json& o) { (*Fields(o, "Ball", "Rigidbody"))["mass"] = 1e38; },
     "object 'Ball': Rigidbody mass 1e+38 kg is outside 0.001 to 1000 kg"},
    {"Throw1", "a ball of next to no mass",
     [](Json& o) { (*Fields(o, "Ball", "Rigidbody"))["mass"] = 1e-9; },
     "object 'Ball': Rigidbody mass 1e-09 kg is outside 0.001 to 1000 kg"},
    {"Football1", "a cell volume as wide as the world",
     [](Json& o) {
         (*Fields(o, "Cell4", "BoxCollider"))["size"] = {1e30, 1, 1};
     },
     "object 'Cell4': its collider spans 1e+30 m, more than 1000 m"},
    {"Football1", "a shot of 1e30 times the drag",
     [](Json& o) { (*Fields(o, "Ball", "DragAndShoot"))["forceMultipler"] = 1e30; },
     "DragAndShoot on 'Ball': 'forceMultipler' is 1e+30, outside 0.1 to 30"},
    {"Throw1", "a throw of no force",
     [](Json& o) { (*Fields(o, "Ball", "DragThrowBall"))["forceMultipler"] = 0; },
     "DragThrowBall on 'Ball': 'forceMultipler' is 0, outside 0.1 to 30"},
    {"Soccer1", "a preview of no segments",
     [](Json& o) { (*Fields(o, "Trajectory", "DrawTrajectory"))["_lineSegmentCount"] = 0; },
     "DrawTrajectory on 'Trajectory': '_lineSegmentCount' is 0, outside 3 to 30"},
    {"Throw1", "a preview drawn a million per cent of the flight",
     [](Json& o) { (*Fields(o, "Trajectory", "DrawTrajectoryG3"))["_showPrecentage"] = 1000000; },
     "DrawTrajectoryG3 on 'Trajectory': '_showPrecentage' is 1000000, outside 10 to 300"},
    {"Throw1", "the spawner inactive", [](Json& o) { (*Object(o, "Spawner"))["active"] = false; },
     "SpawnerG3 on 'Spawner' is inactive"},
    {"Football1", "a balloon among the umbrellas",
     [](Json& o) {
         (*Object(o, "Cell4"))["components"].push_back({{"type", "Balloon"}});
     },
     "Balloon on 'Cell4' in a kick level: no spawner of this level gives its hits a sign"},
};

// The level is read from its source file and not through MatchWorld::Load, so that the edit can be
// made between parsing the JSON and building the level.
TEST(LevelTemplates, ALevelThatLacksAPieceDoesNotBuildAndNamesIt) {
    for (const Removal& removal : kRemovals) {
        SCOPED_TRACE(std::string(removal.level) + ": " + removal.what);
        MatchWorld w;
        std::ifstream in(std::string(NOUGHTS_SOURCE_DIR) + "/resources/Levels/" + removal.level +
                         ".json");
        Json file = Json::parse(in);
        removal.edit(file["objects"]);
        const std::string source = std::string("Levels/") + removal.level;
        const auto broken = engine::Template::Parse(file.dump(), source);
        // The damaged level must still parse as a template, which shows that the build step finds
        // the defect and not the parser. A failure here ends the whole test, as later rows would
        // tell little.
        ASSERT_TRUE(broken) << broken.error();

        const engine::Result<engine::SceneObject*> built = match::BuildLevel(**broken, nullptr);
        EXPECT_FALSE(built);
        const std::string& error = built.error();
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // error begin with, for example, "Levels/Football1: ".
        EXPECT_EQ(error.rfind(source + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(removal.reported), std::string::npos) << error;
        // Nothing of it woke, and nothing of it is left once the frame ends.
        w.Frames(1);
        // The referees are reached through statics that outlive a level, so one left set by a
        // failed build would show up in the next row. All three are checked whichever variant was
        // edited.
        EXPECT_FALSE(GameController::Ins || GameController2::Ins || GameController3::Ins);
        EXPECT_TRUE(Balls(w.world).empty());
        EXPECT_EQ(w.world.Find("Board"), nullptr);
    }
}

// Remembers the tags of the colliders that touch the ball.
struct TouchLog : engine::Behaviour {
    // Tags are kept in order of contact with repeats, and stay until the caller clears them; a new
    // kick can only be judged on a cleared list.
    std::vector<std::string> tags;
    void OnTriggerEnter(engine::Collider& other) override { tags.push_back(other.tag()); }
    bool Touched(const std::string& tag) const {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
};

// The kick variants use unrelated character classes, and the template relies only on the walking
// methods and check flags they share by name. The steps build on each other: each kick starts from
// the place and turn that the walks before it left, so their order is part of the test.
template <class User, class Enemy>
void KicksMeetTheBall(const std::string& name, const char* userName, const char* enemyName) {
    SCOPED_TRACE(name);
    MatchWorld w;
    w.Load(name);
    w.Run(1.0f);
    std::vector<engine::SceneObject*> balls = Balls(w.world);
    ASSERT_EQ(balls.size(), 1u);
    // The log sits on the ball itself, so it hears whatever enters the ball. Kicks are started
    // through the animation controllers with no drag behind them, and the same ball serves for all
    // of them.
    TouchLog& touches = balls[0]->AddComponent<TouchLog>();
    User* user = w.world.Find(userName)->GetComponent<User>();
    Enemy* enemy = w.world.Find(enemyName)->GetComponent<Enemy>();

    // The user's first kick, from where the level places the character.
    AnimController::Ins->SetAnimation(AnimController::AnimationType::isKick);
    w.Run(1.0f);
    EXPECT_TRUE(touches.Touched("FootLeft")) << "first kick of the user";
    // The right foot is the opponent's, so a touch by it here would mean the wrong character had
    // reached the ball.
    EXPECT_FALSE(touches.Touched("FootRight"));

    // The opponent, as placed at its spot before play, then after a walk that found it there
    // (it keeps the walking turn, which faces the other way).
    for (const char* when : {"placed at its spot", "after a walk to where it stands"}) {
        // Without this the touch from the round before would satisfy the check.
        touches.tags.clear();
        AnimEnemyController::Ins()->SetAnimation(AnimEnemyController::AnimationType::Kick);
        w.Run(1.0f);
        EXPECT_TRUE(touches.Touched("FootRight")) << when;
        // The walk closes the first round so that the second round's kick starts from where it
        // ends.
        enemy->WalkingPosPlayer();
        w.Run(0.7f);
    }

    // The user again after walking back to wait and forward again.
    user->WalkingBack();
    // Each walk gets 3.5 s to finish before the next order is given, as the last kick has to start
    // from a character standing at its spot.
    w.Run(3.5f);
    user->WalkingPosPlayer();
    w.Run(3.5f);
    touches.tags.clear();
    // The tags were cleared after the walks, so only a contact made by this kick can pass.
    AnimController::Ins->SetAnimation(AnimController::AnimationType::isKick);
    w.Run(1.0f);
    EXPECT_TRUE(touches.Touched("FootLeft")) << "kick after a walk";
    // Both flags must be up again once the user has gone back and come forward.
    EXPECT_TRUE(user->isCheck && user->isCheck2);
}

TEST(LevelTemplates, KicksSwingTheFootThroughTheBall) {
    for (const char* name : {"Football1", "Football2", "Football3"}) {
        KicksMeetTheBall<CharacterManFootball, CharacterManEnemyFootball>(
            name, "man_football_Player", "manEnemy_football");
    }
    for (const char* name : {"Soccer1", "Soccer2", "Soccer3"}) {
        KicksMeetTheBall<CharacterPlayerSoccer, CharacterEnemySoccer>(name, "man_soccer",
                                                                      "man_Enemy_soccer");
    }
}

TEST(LevelTemplates, ThrowsRaiseTheReleaseAndTheEnd) {
    for (const char* name : {"Throw1", "Throw2", "Throw3"}) {
        SCOPED_TRACE(name);
        MatchWorld w;
        w.Load(name);
        w.Run(0.5f);
        // The two throwers are of different classes, so the lambda is generic and asks only for
        // SetAnimation and isSkyBall.
        auto watch = [&](auto* character, const char* who) {
            character->SetAnimation(ThrowAnimationType::throwball);
            bool raised = false;
            // The flag is read after every frame, for at most 90 frames, because it drops again
            // when the throw ends and a single late look could miss it.
            for (int frame = 0; frame < 90 && !raised; ++frame) {
                w.Frames(1);
                raised = character->isSkyBall;
            }
            EXPECT_TRUE(raised) << who << ": no release";
            // The release raises the flag and the end of the throw must lower it, so one second
            // later it has to be down.
            w.Run(1.0f);
            EXPECT_FALSE(character->isSkyBall) << who << ": the throw never ended";
        };
        // The throws run one after the other in the same world, the opponent's starting only after
        // the user's has had time to end.
        watch(CharacterThrowBall::Ins(), "user");
        watch(AnimEnemyThrow::Ins(), "opponent");
    }
}

}  // namespace
}  // namespace match_test
