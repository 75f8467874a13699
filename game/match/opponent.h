// The computer opponent: when it is switched on, the game shoots the opponent's turns itself. It
// picks a cell as its skill says, finds the drag with the aim solver, spreads the release point by
// the skill's aim noise and plays that drag through the input system like a hand on the screen
// would, after a moment of thought. Off by default: then the user shoots every turn.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/input/input_source.h"

#include "game/match/aim_solver.h"
#include "game/match/match_script.h"

namespace engine {
class SceneObject;
}

namespace match {

enum class OpponentSkill { Off, Easy, Normal, Hard };

// "off", "easy", "normal", "hard", the names of the command line and the event stream.
std::optional<OpponentSkill> OpponentSkillFromName(std::string_view name);
std::string_view OpponentSkillName(OpponentSkill skill);

// The choice kept in the settings store (Corvane::kOpponentSettingKey, written by the settings
// popup); a value outside 0..3 reads as off, with a warning when `warn`.
OpponentSkill StoredOpponentSkill(bool warn = true);

// The signs of the nine cells, in cell order: 0, kCross or kNought.
using Board = std::array<int, 9>;

// How a computer shooter chooses its cell.
enum class CellChoice {
    Random,      // any free cell
    WinOrBlock,  // a cell that wins, else one that stops the other side's win, else any free cell
    Best,        // the best cell by a full search of the game that is left
};

// The cell that the side of `sign` plays on `board`, or -1 when no cell is free. Random picks
// draw from the world's random source.
int ChooseCell(const Board& board, int sign, CellChoice choice);

// How a computer shooter plays: what it aims at, how well, and how long it thinks.
struct ShooterProfile {
    CellChoice choice = CellChoice::Best;
    // The release point lands uniformly within this many screen pixels of the solver's.
    float aimSpread = 0.0f;
    // Frames between the ball standing ready and the press.
    int thinkingFrames = 0;
    // Frames from the press to the release, as a script's drag.
    int dragFrames = MatchScript::kDefaultDragFrames;
};

// Throws std::invalid_argument for Off, which plays nothing, and for a value outside the enum.
ShooterProfile ProfileFor(OpponentSkill skill);

// The live board, read from the referee's cells; all empty without a referee.
Board ReadBoard();

// Shoots one side's turns and passes everything else through from `player`, the source of the
// person at the screen (or a script). While it is that side's turn, the player's presses on the
// ball are dropped, with the drag and release that follow them; while its own drag is under way,
// every primary-pointer event of the player is dropped so that the two hands do not mix.
class ComputerShooter final : public engine::InputSource {
public:
    // `userSide`: whether it shoots the user's turns (a bot) or the opponent's. `announce`: the
    // skill name of the "opponent_move" events it reports, or empty to report none.
    ComputerShooter(std::unique_ptr<engine::InputSource> player, bool userSide,
                    ShooterProfile profile, std::string announce = {});
    // Shoots the opponent's turns at the skill stored in the settings, read again at every frame
    // between shots, so that a choice made in the settings popup holds from the next turn; while it
    // is off, everything passes through.
    static std::unique_ptr<ComputerShooter> FollowingTheSettings(
        std::unique_ptr<engine::InputSource> player);

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override;

private:
    enum class Phase { Waiting, Thinking, Dragging };

    void Filter(const std::vector<engine::InputEvent>& events, const BallInPlay& ball, bool ownTurn,
                std::vector<engine::InputEvent>& out);
    // Decides the shot; false when no drag could be found, and the turn is then left alone.
    bool Decide();
    void StepDrag(std::vector<engine::InputEvent>& out);

    std::unique_ptr<engine::InputSource> player_;
    bool userSide_;
    ShooterProfile profile_;
    std::string announce_;
    bool followSettings_ = false;
    AimSolver solver_;
    std::vector<engine::InputEvent> incoming_;

    Phase phase_ = Phase::Waiting;
    int frames_ = 0;  // frames spent in the phase
    ShotDrag shot_;
    engine::Ref<engine::SceneObject> aimedBall_;  // the ball whose aim failed, not tried again
    bool swallowing_ = false;  // a press of the player's on the ball is being dropped
};

// What a match script's "shoot" needs while the computer plays the opponent: it waits for the
// user's turn, since the opponent's shots are not the script's to make.
class UserTurnAimer final : public ShotAimer {
public:
    bool ReadyToShoot() override;
    std::string WhyNeverReady() override { return solver_.WhyNeverReady(); }
    ShotDrag Aim(int cell) override { return solver_.Aim(cell); }

private:
    AimSolver solver_;
};

}  // namespace match
