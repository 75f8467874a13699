// The referees. Every frame a referee reads the nine cells, sums the eight lines and, when a line
// holds three equal signs or all nine cells are hit, plays the result. It keeps no record of a
// result: the same result's actions run again on every later frame, until the level goes.
#pragma once

#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"

#include "game/match/anim_controllers.h"
#include "game/match/cells.h"
#include "game/match/characters.h"

namespace match {

// Cells 0 to 8 row by row; the lines in the order in which they are judged.
inline constexpr std::array<std::array<int, 3>, 8> kLines{{
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},
    {0, 3, 6},
    {1, 4, 7},
    {2, 5, 8},
    {0, 4, 8},
    {2, 4, 6},
}};

enum class Result { None, Win, Loss, Draw };

struct Judgement {
    Result result = Result::None;
    int line = -1;  // the deciding line of a win or a loss
};

// The first line (in judging order) that sums to -3 is the user's win and +3 the user's loss; with
// no such line, a count of exactly 9 is a draw. `marks` holds 9 signs.
Judgement Judge(const std::vector<int>& marks, int count);

// The fields and the per-frame judging that the three referees share. `Self` provides Cells()
// (its cell array) and the result actions Win(line), Lose(line) and Draw().
template <class Self, class Cell>
class Referee : public engine::Behaviour {
public:
    int count = 0;
    std::vector<int> markedSpaces;
    std::vector<engine::Ref<engine::SceneObject>> listWinningLine;
    std::vector<engine::Ref<engine::SceneObject>> listObjectO;
    std::vector<engine::Ref<engine::SceneObject>> listObjectX;
    bool isStopShoot = false;
    engine::Ref<engine::SceneObject> emojiPlayer;
    engine::Ref<engine::SceneObject> emojiEnemy;

    void Start() override;
    void Update() override;

protected:
    // Shows the deciding line's highlight.
    void ShowLine(int line);
    void Show(const engine::Ref<engine::SceneObject>& object, const char* field);
    // Reports the result the first time it is judged, for whoever follows the match.
    void Announce(const Judgement& judgement);

private:
    // Reads the cells into markedSpaces; false (with the fault reported once) when the board is
    // not made of 9 cells, 9 marks and 8 lines.
    bool ReadCells();

    bool faultReported_ = false;
    bool announced_ = false;
};

// The football and soccer referees: results stop both walking characters and show the panel after
// a second.
template <class Self, class UserCharacter, class EnemyCharacter>
class KickReferee : public Referee<Self, Umbrella> {
public:
    std::vector<engine::Ref<Umbrella>> listUmbrellas;

    std::vector<engine::Ref<Umbrella>>& Cells() { return listUmbrellas; }
    const std::vector<engine::Ref<Umbrella>>& Cells() const { return listUmbrellas; }
    void Win(int line);
    void Lose(int line);
    void Draw();

private:
    engine::Routine Winner();
    engine::Routine LoseRoutine();
    engine::Routine DrawGame();
    void StopCharacters(UserCharacter* user, EnemyCharacter* enemy);
    UserCharacter* User();
    EnemyCharacter* Enemy();
};

}  // namespace match

// The football referee.
class GameController
    : public match::KickReferee<GameController, CharacterManFootball, CharacterManEnemyFootball> {
public:
    static constexpr const char* kTypeName = "GameController";
    static inline engine::Ref<GameController> Ins;

    // Found before the first frame on "man_football_Player" and "manEnemy_football".
    engine::Ref<CharacterManFootball> manFootball;
    engine::Ref<CharacterManEnemyFootball> enemyFootball;

    void Awake() override { Ins = engine::Ref<GameController>(this); }
    void Start() override;
};

// The soccer referee; its characters are set in the level.
class GameController2
    : public match::KickReferee<GameController2, CharacterPlayerSoccer, CharacterEnemySoccer> {
public:
    static constexpr const char* kTypeName = "GameController2";
    static inline engine::Ref<GameController2> Ins;

    engine::Ref<CharacterPlayerSoccer> playerSoccer;
    engine::Ref<CharacterEnemySoccer> enemySoccer;

    void Awake() override { Ins = engine::Ref<GameController2>(this); }
};

// The throw referee: results act at once, turn the user's model and stop the throw spawner.
class GameController3 : public match::Referee<GameController3, Balloon> {
public:
    static constexpr const char* kTypeName = "GameController3";
    static inline engine::Ref<GameController3> Ins;

    std::vector<engine::Ref<Balloon>> listBalloon;
    // Found before the first frame on "Armature.002" and "Armature.002_Enemy".
    engine::Ref<CharacterThrowBall> manThrow;
    engine::Ref<AnimEnemyThrow> manEnemyThrow;
    // The user's character model, turned at a loss or a draw.
    engine::Ref<engine::SceneObject> playerAnim;
    // Set at any result; the throw spawner then creates no more balls.
    bool isWinLose = false;

    std::vector<engine::Ref<Balloon>>& Cells() { return listBalloon; }
    const std::vector<engine::Ref<Balloon>>& Cells() const { return listBalloon; }
    void Win(int line);
    void Lose(int line);
    void Draw();

    void Awake() override { Ins = engine::Ref<GameController3>(this); }
    void Start() override;

private:
    void TurnPlayer(engine::Vec3 euler, float seconds);
    void Play(CharacterThrowBall::AnimationType user, AnimEnemyThrow::AnimationType enemy);

    engine::TweenHandle turn_;
};

namespace match {
void RegisterRefereeTypes();
}
