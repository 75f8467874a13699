/*
 * Turns the state of the match into a drag, one frame per poll. ComputerShooter::Poll collects the
 * player's events, asks the solver about the ball, filters the events and then steps through
 * waiting, thinking and dragging. When the thinking is over, Decide reads the board, has
 * ChooseCell name a cell and lets the solver plan the drag. The phase, its frame count and the
 * swallowing flag carry over between polls, so one poll has to stand for one frame. The search
 * takes the two signs to be each other's negative, with 0 for a free cell.
 */
#include "game/match/opponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/base/error.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/picking/collider_picking.h"
#include "platform/storage/settings_store.h"

#include "game/data/preference.h"
#include "game/match/cells.h"
#include "game/match/game_controller.h"
#include "game/match/match_events.h"

namespace match {

namespace {

// Indexed by OpponentSkill and by the stored setting alike, so the order must match both: "normal"
// stands at 2, and a stored 2 reads as Normal.
constexpr std::array<std::string_view, 4> kSkillNames{"off", "easy", "normal", "hard"};

bool Holds(const Board& board, int sign) {
    for (const auto& line : kLines) {
        if (board[line[0]] == sign && board[line[1]] == sign && board[line[2]] == sign) {
            return true;
        }
    }
    return false;
}

std::vector<int> FreeCells(const Board& board) {
    std::vector<int> free;
    for (int cell = 0; cell < 9; ++cell) {
        if (board[cell] == 0) {
            free.push_back(cell);
        }
    }
    return free;
}

// Gives -1 for an empty list, which ChooseCell hands on as "no free cell". The upper bound passed
// to Range is the size itself, so the index relies on that bound being left out: three cells give
// 0, 1 or 2.
int AnyOf(const std::vector<int>& cells) {
    if (cells.empty()) {
        return -1;
    }
    return cells[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(cells.size())))];
}

// The free cells that complete a line of `sign`.
std::vector<int> Completing(Board board, int sign) {
    std::vector<int> cells;
    for (int cell : FreeCells(board)) {
        board[cell] = sign;
        if (Holds(board, sign)) {
            cells.push_back(cell);
        }
        // Each trial is taken back before the next, so a cell is judged on its own and not
        // together with the ones tried earlier.
        board[cell] = 0;
    }
    return cells;
}

// The value of the board for the side of `sign`, to play now, when both sides play their best:
// above 0 a win (sooner is more), 0 a draw, below 0 a loss (later is less bad). Turns are taken
// to alternate, which is how a match goes when nobody misses.
int Negamax(Board& board, int sign, int depth) {
    // Only the side that has just moved can have completed a line, so only its sign is tested. The
    // depth counts the moves tried: BestCell's winning move is seen at depth 1 as -9 and negated
    // to 9, while a win two moves later is worth 7. At most nine moves fit, so a loss stays at -1
    // or below and never reads as a draw.
    if (Holds(board, -sign)) {
        return depth - 10;
    }
    int best = -100;
    bool moved = false;
    for (int cell = 0; cell < 9; ++cell) {
        if (board[cell] != 0) {
            continue;
        }
        moved = true;
        board[cell] = sign;
        best = std::max(best, -Negamax(board, -sign, depth + 1));
        board[cell] = 0;
    }
    // With no free cell and no line the game is drawn; without the flag a full board would return
    // the starting -100.
    return moved ? best : 0;
}

int BestCell(Board board, int sign) {
    std::vector<int> best;
    int bestValue = -1000;
    for (int cell : FreeCells(board)) {
        board[cell] = sign;
        const int value = -Negamax(board, -sign, 1);
        board[cell] = 0;
        // A better value drops the cells gathered so far, and the test below then adds this one.
        // With values 0, 7, 7 the first cell goes and the other two remain to pick from.
        if (value > bestValue) {
            bestValue = value;
            best.clear();
        }
        if (value == bestValue) {
            best.push_back(cell);
        }
    }
    // Among equal cells the pick varies, so that two matches at the same skill differ.
    return AnyOf(best);
}

// A template because the referees are separate classes that share only the shape of Cells(). A
// missing cell object reads as free, and entries past the ninth are ignored.
template <class Referee>
bool ReadCells(const Referee* referee, Board& board) {
    if (referee == nullptr) {
        return false;
    }
    const auto& cells = referee->Cells();
    for (std::size_t i = 0; i < board.size() && i < cells.size(); ++i) {
        board[i] = cells[i] ? cells[i]->indexTic : 0;
    }
    return true;
}

bool IsPrimaryPointer(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    // The kind is tested as well as the pointer, so an event of another kind passes through
    // whatever its pointer field holds.
    return event.pointer == engine::kPrimaryPointer &&
           (event.kind == Kind::PointerDown || event.kind == Kind::PointerMove ||
            event.kind == Kind::PointerUp || event.kind == Kind::PointerCancel);
}

}  // namespace

std::optional<OpponentSkill> OpponentSkillFromName(std::string_view name) {
    for (std::size_t i = 0; i < kSkillNames.size(); ++i) {
        if (kSkillNames[i] == name) {
            return static_cast<OpponentSkill>(i);
        }
    }
    return std::nullopt;
}

std::string_view OpponentSkillName(OpponentSkill skill) {
    const auto index = static_cast<std::size_t>(skill);
    // A negative value turns into a huge index in the cast, so this one test covers both ends.
    if (index >= kSkillNames.size()) {
        throw std::out_of_range("no opponent skill " + std::to_string(static_cast<int>(skill)));
    }
    return kSkillNames[index];
}

OpponentSkill StoredOpponentSkill(bool warn) {
    const int stored = engine::storage::Settings().GetInt(Corvane::kOpponentSettingKey, 0);
    if (stored < 0 || stored >= static_cast<int>(kSkillNames.size())) {
        if (warn) {
            engine::Log::Warning("the setting '" + std::string(Corvane::kOpponentSettingKey) +
                                 "' is " + std::to_string(stored) +
                                 ", not 0 to 3; the computer opponent stays off");
        }
        return OpponentSkill::Off;
    }
    return static_cast<OpponentSkill>(stored);
}

int ChooseCell(const Board& board, int sign, CellChoice choice) {
    switch (choice) {
        case CellChoice::Random:
            return AnyOf(FreeCells(board));
        case CellChoice::WinOrBlock:
            if (const std::vector<int> wins = Completing(board, sign); !wins.empty()) {
                return AnyOf(wins);
            }
            // Reached only when no cell wins at once: winning ends the game, so it comes before
            // blocking. If the other side threatens two cells, one of them is picked at random.
            if (const std::vector<int> blocks = Completing(board, -sign); !blocks.empty()) {
                return AnyOf(blocks);
            }
            return AnyOf(FreeCells(board));
        case CellChoice::Best:
            return BestCell(board, sign);
    }
    throw std::out_of_range("no cell choice " + std::to_string(static_cast<int>(choice)));
}

ShooterProfile ProfileFor(OpponentSkill skill) {
    // The spreads are measured against the cells' size on the reference screen: a cell of the
    // top row is about 150 pixels of drag wide, so a hard opponent misses only there, and rarely.
    switch (skill) {
        case OpponentSkill::Easy:
            return {CellChoice::Random, 110.0f, 90, MatchScript::kDefaultDragFrames};
        case OpponentSkill::Normal:
            return {CellChoice::WinOrBlock, 60.0f, 60, MatchScript::kDefaultDragFrames};
        case OpponentSkill::Hard:
            return {CellChoice::Best, 38.0f, 40, MatchScript::kDefaultDragFrames};
        case OpponentSkill::Off:
            break;
    }
    throw std::invalid_argument("the opponent skill " + std::to_string(static_cast<int>(skill)) +
                                " plays no shots");
}

Board ReadBoard() {
    Board board{};
    // The first referee that exists supplies the board, and the later ones are then not asked.
    if (!ReadCells(GameController3::Ins.get(), board) &&
        !ReadCells(GameController2::Ins.get(), board)) {
        ReadCells(GameController::Ins.get(), board);
    }
    return board;
}

ComputerShooter::ComputerShooter(std::unique_ptr<engine::InputSource> player, bool userSide,
                                 ShooterProfile profile, std::string announce)
    : player_(std::move(player)),
      userSide_(userSide),
      profile_(profile),
      announce_(std::move(announce)) {
    profile_.dragFrames = std::max(profile_.dragFrames, 1);
}

std::unique_ptr<ComputerShooter> ComputerShooter::FollowingTheSettings(
    std::unique_ptr<engine::InputSource> player) {
    // The Normal profile only fills the constructor's argument, as ProfileFor throws for Off. The
    // first Poll reads the setting before any shot is planned.
    auto shooter = std::make_unique<ComputerShooter>(std::move(player), false,
                                                     ProfileFor(OpponentSkill::Normal));
    shooter->followSettings_ = true;
    return shooter;
}

void ComputerShooter::Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) {
    incoming_.clear();
    if (player_) {
        player_->Poll(now, incoming_);
    }
    // Read only between shots, so a profile never changes during a thought or a drag. While a
    // press is being swallowed the check is skipped too; otherwise switching the opponent off
    // would let through a release whose press was dropped. The warning is off because it would
    // repeat every frame.
    if (followSettings_ && phase_ == Phase::Waiting && !swallowing_) {
        const OpponentSkill skill = StoredOpponentSkill(false);
        if (skill == OpponentSkill::Off) {
            out.insert(out.end(), incoming_.begin(), incoming_.end());
            return;
        }
        profile_ = ProfileFor(skill);
        announce_ = std::string(OpponentSkillName(skill));
    }
    // The solver follows the ball from frame to frame: asked once a frame, whoever's turn it is.
    const bool ready = solver_.ReadyToShoot();
    const BallInPlay ball = AimSolver::FindBall();
    // A ball whose aim failed no longer counts as an own turn, which leaves it to the player.
    // Filter relies on the null test here before it uses the ball.
    const bool ownTurn =
        ball.ball != nullptr && ball.user == userSide_ && aimedBall_.get() != ball.ball;
    // Runs before the phase changes below, so the player's events are judged by the phase the
    // frame began with. They are still dropped in the frame that ends the drag.
    Filter(incoming_, ball, ownTurn, out);

    if (phase_ == Phase::Waiting && ownTurn && ready) {
        phase_ = Phase::Thinking;
        frames_ = 0;
    }
    // Follows on in the frame that found the ball ready. With 40 thinking frames the press goes
    // out 40 frames after that one; with 0 it goes out in the same frame. A ball that stops being
    // ready sends the count back to the start.
    if (phase_ == Phase::Thinking) {
        if (!ownTurn || !ready) {
            phase_ = Phase::Waiting;
        } else if (frames_++ >= profile_.thinkingFrames) {
            frames_ = 0;
            phase_ = Decide() ? Phase::Dragging : Phase::Waiting;
            if (phase_ == Phase::Waiting) {
                aimedBall_ = engine::Ref<engine::SceneObject>(ball.ball);
            }
        }
    }
    if (phase_ == Phase::Dragging) {
        StepDrag(out);
    }
}

void ComputerShooter::Filter(const std::vector<engine::InputEvent>& events, const BallInPlay& ball,
                             bool ownTurn, std::vector<engine::InputEvent>& out) {
    using Kind = engine::InputEvent::Kind;
    for (const engine::InputEvent& event : events) {
        if (!IsPrimaryPointer(event)) {
            out.push_back(event);
            continue;
        }
        // Tested before the phase, so that the player's release ends the swallowing even while the
        // computer drags. The release itself is dropped as well.
        if (swallowing_) {
            swallowing_ = event.kind != Kind::PointerUp && event.kind != Kind::PointerCancel;
            continue;
        }
        if (phase_ == Phase::Dragging) {
            continue;
        }
        if (event.kind == Kind::PointerDown && ownTurn) {
            const engine::SceneObject* pressed =
                engine::PickColliderObject(event.position, engine::PickTriggers::PassThrough);
            if (pressed != nullptr && pressed->transform().IsChildOf(ball.ball->transform())) {
                swallowing_ = true;
                continue;
            }
        }
        out.push_back(event);
    }
}

bool ComputerShooter::Decide() {
    const Board board = ReadBoard();
    const int sign = userSide_ ? kNought : kCross;
    const int chosen = ChooseCell(board, sign, profile_.choice);
    if (chosen < 0) {
        return false;
    }
    // A cell the ball cannot reach from where it stands (another cell in the way) gives way to the
    // other free cells, so that a turn is never left unplayed.
    std::vector<int> candidates{chosen};
    for (int cell : FreeCells(board)) {
        if (cell != chosen) {
            candidates.push_back(cell);
        }
    }
    std::string why;
    for (int cell : candidates) {
        try {
            shot_ = solver_.Plan(cell).drag;
        } catch (const engine::Error& failure) {
            // The first failure is kept, as it concerns the cell that was really wanted.
            if (why.empty()) {
                why = failure.what();
            }
            continue;
        }
        if (profile_.aimSpread > 0.0f) {
            // The square root spreads the points evenly over the disc instead of crowding the
            // middle: with a spread of 60, a draw of 0.25 gives a radius of 30, and that half
            // radius encloses a quarter of the area.
            const float radius = profile_.aimSpread * std::sqrt(engine::Random::value());
            const float angle = engine::Random::Range(0.0f, 6.2831853f);
            shot_.release += engine::Vec2(std::cos(angle), std::sin(angle)) * radius;
        }
        // Reports the cell aimed at, before the drag begins; the spread may still carry the ball
        // elsewhere.
        if (!announce_.empty()) {
            EmitOpponentMove(cell, announce_);
        }
        return true;
    }
    engine::Log::Warning("the computer found no shot for this ball (" + why +
                         "); the turn is the player's");
    return false;
}

void ComputerShooter::StepDrag(std::vector<engine::InputEvent>& out) {
    const int frames = profile_.dragFrames;
    // A drag of 10 frames takes 11 polls: the press at 0, moves at 1 to 9 covering a tenth of the
    // way each, then the last move and the release together at 10.
    if (frames_ == 0) {
        out.push_back(engine::InputEvent::Down(shot_.press));
    } else if (frames_ < frames) {
        const float along = static_cast<float>(frames_) / static_cast<float>(frames);
        out.push_back(
            engine::InputEvent::Move(shot_.press + (shot_.release - shot_.press) * along));
    } else {
        out.push_back(engine::InputEvent::Move(shot_.release));
        out.push_back(engine::InputEvent::Up(shot_.release));
        phase_ = Phase::Waiting;
    }
    ++frames_;
}

bool UserTurnAimer::ReadyToShoot() {
    // The solver is asked first, whoever's turn it is, because it follows the ball from frame to
    // frame.
    const bool ready = solver_.ReadyToShoot();
    return ready && AimSolver::FindBall().user;
}

}  // namespace match
