/*
 * Checks that a level's object tree holds what its match needs, and builds a copy of a level only
 * when nothing is wrong. CheckLevel picks the kick or throw checks by the one kind of referee it
 * finds, then goes on to sizes and panels. The check functions share one Checker, which looks
 * objects up and gathers problems as text, so one run can report many faults together. A look-up
 * that fails reports the fault and gives null, which the later steps skip. BuildLevel makes the
 * copy below an inactive holder, checks it there, and either moves it to its parent or destroys it
 * and returns the joined problems.
 */
#include "game/match/level_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/anim/animator.h"
#include "platform/anim/controller.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include "game/match/anim_controllers.h"
#include "game/match/cells.h"
#include "game/match/characters.h"
#include "game/match/draw_trajectory.h"
#include "game/match/game_controller.h"
#include "game/match/kick_shooters.h"
#include "game/match/spawner.h"
#include "game/match/throw_shooters.h"
#include "game/match/turn_displays.h"
#include "game/match/ui_manager.h"

namespace match {

namespace {

using engine::Ref;
using engine::SceneObject;

// The bounds of what a level may give its bodies and shapes. A mass far outside them passes the
// physics world's own test (positive and finite) yet breaks the flight: at 1e38 kg the
// contacts' products overflow and the ball's position turns to NaN.
constexpr float kLightestBody = 0.001f;  // kg
// Both mass bounds are themselves allowed: 0.001 kg and 1000 kg pass.
constexpr float kHeaviestBody = 1000.0f;
constexpr float kLargestShape = 1000.0f;  // m, across: a cell volume that large marks at once
// The preview's steps per flight and how much of the flight it draws, in per cent. The draw is
// one sweep a fixed step: past three flights back to the launch height (which the throw levels
// use, their board lying below the hand) it only costs frames, and the product of the two must
// stay an int.
constexpr int kFewestSegments = 3;
// With the largest share below, the product is 30 × 300 = 9000, far inside an int.
constexpr int kMostSegments = 30;
constexpr int kLeastShare = 10;
// 300 per cent is the three flights named above.
constexpr int kMostShare = 300;
// How much force a shot takes from its drag (a throw's, only the computer's). Every level uses 3;
// far outside these a shot leaves the board at once or never reaches it, and an infinite one
// turns the ball to NaN.
constexpr float kWeakestShot = 0.1f;
// The usual 3 sits ten times below this bound and thirty times above the lower one.
constexpr float kStrongestShot = 30.0f;

// A value for a message: "0.05", "1e+38".
std::string Figure(float value) {
    // %g prints six significant digits at most, so a sign, point and exponent fit easily in 32
    // characters, and snprintf would cut a longer text rather than overrun.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Pre-order walk of a tree, inactive parts included; `visit` returns false to stop.
bool Walk(const SceneObject& object, const std::function<bool(const SceneObject&)>& visit) {
    // The object is visited before its children, so a search meets a parent ahead of anything
    // below it.
    if (!visit(object)) {
        return false;
    }
    for (const engine::Transform* child : object.transform().children()) {
        // A false from any depth is passed up through each level, so stopping ends the whole walk
        // and not just this branch.
        if (!Walk(child->object(), visit)) {
            return false;
        }
    }
    return true;
}

// What an animator's controller must declare for the component that drives it: the parameters
// its table sets and the events it answers.
struct AnimatorNeeds {
    // Each entry pairs a name with the type it must have; AnimatorOn tests both.
    std::vector<AnimatorParameterUse> parameters;
    // These are views, so the names they point at must outlive the needs.
    std::vector<std::string_view> events;
};

// The table is built on the first call and shared by later ones, so the reference stays valid for
// callers. The empty second list means that a kicker's clips need not raise any event.
const AnimatorNeeds& KickCharacterNeeds() {
    static const AnimatorNeeds needs{KickControllerParameters(), {}};
    return needs;
}

// Built once like the kick table, but with events too: some clip of the controller must raise each
// name in kThrowCharacterEvents.
const AnimatorNeeds& ThrowCharacterNeeds() {
    static const AnimatorNeeds needs{
        ThrowCharacterParameters(),
        {std::begin(kThrowCharacterEvents), std::end(kThrowCharacterEvents)}};
    return needs;
}

// The word used in a problem's text. The switch has no default; a value outside the four cases
// falls through to "?".
const char* TypeWord(engine::AnimatorParameterType type) {
    switch (type) {
        case engine::AnimatorParameterType::Bool:
            return "bool";
        case engine::AnimatorParameterType::Trigger:
            return "trigger";
        case engine::AnimatorParameterType::Int:
            return "int";
        case engine::AnimatorParameterType::Float:
            return "float";
    }
    return "?";
}

// Carries the tree under check and the problems found so far. Its methods report and carry on
// instead of throwing, and those that return a pointer give null for a missing target, so a caller
// must test it before use.
class Checker {
public:
    // Keeps a reference, not a copy: the tree must outlive the checker.
    explicit Checker(const SceneObject& root) : root_(root) {}

    // In the order of discovery, which is also the order of BuildLevel's message.
    std::vector<std::string> problems;

    void Problem(std::string text) { problems.push_back(std::move(text)); }

    // Whether the match's look-ups by name (which see active objects only) can find `object`.
    bool Active(const SceneObject& object) const {
        // Starts at the object itself and climbs, since one inactive ancestor is enough to hide
        // it.
        for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
            if (!t->object().activeSelf()) {
                return false;
            }
            // The root's own flag has been tested by now; what lies above it must not count.
            // BuildLevel checks the copy below an inactive holder, and without this stop each
            // object in it would seem inactive.
            if (&t->object() == &root_) {
                break;
            }
        }
        return true;
    }

    // The first object of the tree with this name, reported when absent or inactive.
    const SceneObject* Named(std::string_view name) {
        // The first match in pre-order decides. If it is inactive the result is null, even when an
        // active object of the same name comes later.
        const SceneObject* found = nullptr;
        Walk(root_, [&](const SceneObject& o) {
            if (o.name() == name) {
                found = &o;
                return false;
            }
            return true;
        });
        if (!found) {
            Problem("no object named '" + std::string(name) + "'");
        } else if (!Active(*found)) {
            // Null is returned here too, so the caller skips this object's further checks as if it
            // were absent.
            Problem("object '" + std::string(name) + "' is inactive; it is looked up by name");
            return nullptr;
        }
        return found;
    }

    // The object's component of type T, reported when missing. A null object passes in silence
    // because Named has already reported it, which lets calls be chained as On(Named(...)) with
    // one problem per fault.
    template <class T>
    T* On(const SceneObject* object, std::string_view typeName) {
        if (!object) {
            return nullptr;
        }
        T* component = object->GetComponent<T>();
        if (!component) {
            Problem("object '" + object->name() + "' has no " + std::string(typeName));
        }
        return component;
    }

    // A component of a type known to the registry only by name (the shooters and previews live
    // in their own files); checked once the type is registered.
    bool HasComponentNamed(const SceneObject& object, std::string_view typeName) const {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(typeName);
        // A type that is not registered cannot be looked for, so it counts as present rather than
        // as a fault of the level.
        if (!info) {
            return true;
        }
        for (const engine::Component* c : object.components()) {
            if (info->IsInstance(*c)) {
                return true;
            }
        }
        return false;
    }

    // The one component of type T in the tree; absence (or more than one) is reported.
    template <class T>
    T* Single(std::string_view typeName) {
        std::vector<T*> all = root_.GetComponentsInChildren<T>(true);
        if (all.empty()) {
            Problem("no " + std::string(typeName));
            return nullptr;
        }
        if (all.size() > 1) {
            Problem(std::to_string(all.size()) + " " + std::string(typeName) +
                    " components, one expected");
        }
        // With duplicates the first is still returned, so its own fields are checked in the same
        // run.
        return all.front();
    }

    // Reports an empty reference and returns its target, so a caller can test the target further.
    // The owner text opens the message and tells which component holds the field.
    template <class T>
    const T* Set(const Ref<T>& ref, const std::string& owner, std::string_view field) {
        const T* target = ref.get();
        if (!target) {
            Problem(owner + ": '" + std::string(field) + "' is not set");
        }
        return target;
    }

    // Checks a list's length and then each entry it has. A wrong length does not end the check: a
    // list of 8 where 9 are needed, with entry 3 empty, gives two problems. Entries are numbered
    // from 0.
    template <class T>
    void List(const std::vector<Ref<T>>& list, std::size_t size, const std::string& owner,
              std::string_view field, bool hidden = false) {
        if (list.size() != size) {
            Problem(owner + ": '" + std::string(field) + "' has " + std::to_string(list.size()) +
                    " entries, " + std::to_string(size) + " needed");
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const T* entry = list[i].get();
            if (!entry) {
                Problem(owner + ": '" + std::string(field) + "' entry " + std::to_string(i) +
                        " is not set");
            } else if constexpr (std::is_same_v<T, SceneObject>) {
                // The hidden flag matters for lists of scene objects alone; for lists of
                // components this branch is not compiled.
                if (hidden && entry->activeSelf()) {
                    Problem(owner + ": '" + std::string(field) + "' entry " + std::to_string(i) +
                            " ('" + entry->name() + "') should start hidden");
                }
            }
        }
    }

    // The reference must be set and its object's own active flag off. An inactive parent is not
    // enough: once that parent is shown, the object would show with it.
    void Hidden(const Ref<SceneObject>& ref, const std::string& owner, std::string_view field) {
        if (const SceneObject* target = Set(ref, owner, field); target && target->activeSelf()) {
            Problem(owner + ": '" + std::string(field) + "' ('" + target->name() +
                    "') should start hidden");
        }
    }

    // A collider on `object` (trigger or solid as asked).
    bool HasCollider(const SceneObject& object, bool trigger) const {
        // Looks at this object's own colliders, not those of its children. One of the asked kind
        // is enough, whatever else the object carries.
        for (const engine::Collider* c : object.GetComponents<engine::Collider>()) {
            if (c->isTrigger() == trigger) {
                return true;
            }
        }
        return false;
    }

    // Some collider of the tree below `under` carries `tag` (a trigger, or a solid).
    bool TaggedCollider(const SceneObject& under, std::string_view tag, bool trigger) const {
        bool found = false;
        Walk(under, [&](const SceneObject& o) {
            // The tag and the collider must be on the same object; a tagged parent with a collider
            // on an untagged child does not count. The value is overwritten at each visit, but the
            // walk ends on the first true, so that result survives.
            found = o.CompareTag(tag) && HasCollider(o, trigger);
            return !found;
        });
        return found;
    }

    // Searches the whole tree, root and inactive parts included. The last argument only explains
    // in the message what the volume is for.
    void RequireVolume(std::string_view tag, bool trigger, std::string_view what) {
        if (!TaggedCollider(root_, tag, trigger)) {
            Problem("no " + std::string(trigger ? "trigger volume" : "solid collider") +
                    " tagged '" + std::string(tag) + "' (" + std::string(what) + ")");
        }
    }

    // An unset spot gives the one problem from Set. A set one must carry both the tag and a
    // trigger on the object itself.
    void Spot(const Ref<SceneObject>& ref, const std::string& owner, std::string_view field,
              std::string_view tag) {
        if (const SceneObject* spot = Set(ref, owner, field)) {
            if (!spot->CompareTag(tag) || !HasCollider(*spot, true)) {
                Problem(owner + ": '" + std::string(field) + "' ('" + spot->name() +
                        "') needs a trigger volume tagged '" + std::string(tag) + "'");
            }
        }
    }

    // The animator on `object`, its controller file and what the match asks of it.
    void AnimatorOn(const SceneObject* object, const AnimatorNeeds& needs) {
        const engine::Animator* animator = On<engine::Animator>(object, "Animator");
        if (!animator) {
            return;
        }
        const std::string& name = animator->controllerName();
        // Each early return here avoids a string of follow-on problems: without a controller, no
        // parameter, event or path could be found.
        if (name.empty()) {
            Problem("object '" + object->name() + "': the Animator names no controller");
            return;
        }
        const auto loaded = engine::LoadAnimatorController(name);
        if (!loaded) {
            Problem("object '" + object->name() + "': " + loaded.error());
            return;
        }
        // The first star takes the value out of the result, the second follows the pointer it
        // holds. Both rely on the failure test above.
        const engine::AnimatorController& controller = **loaded;
        const std::string label = "anim/" + name + ".json (on '" + object->name() + "')";
        for (const auto& [parameter, type] : needs.parameters) {
            const int index = controller.FindParameter(parameter);
            // The index is tested before it is cast, since a negative one would become a huge
            // position. A parameter of the right name but the wrong type gets the same message as
            // a missing one.
            if (index < 0 || controller.parameters[static_cast<std::size_t>(index)].type != type) {
                Problem(label + ": no " + TypeWord(type) + " parameter '" + std::string(parameter) +
                        "'");
            }
        }
        // An event counts if any clip of the controller raises it; whether a state plays that clip
        // is not checked.
        for (const std::string_view event : needs.events) {
            bool found = false;
            for (const engine::AnimationClip& clip : controller.clips) {
                for (const engine::AnimationEvent& e : clip.events) {
                    found = found || e.function == event;
                }
            }
            if (!found) {
                Problem(label + ": no clip raises the event '" + std::string(event) + "'");
            }
        }
        for (const std::string& path : controller.paths) {
            // Paths are resolved from the object that carries the animator, so the same controller
            // can pass on one model and fail on another whose parts are named or nested
            // differently. An empty path names no child and is skipped.
            if (!path.empty() && !object->transform().Find(path)) {
                Problem(label + ": animated path '" + path + "' is not below the object");
            }
        }
    }

    const SceneObject& root() const { return root_; }

private:
    const SceneObject& root_;
};

// The ball template: tag, body, solid collider, own animator and the variant's shooter.
void CheckBall(Checker& check, const SpawnerBase& spawner, const std::string& owner,
               const char* shooter, std::vector<std::string_view> ballTriggers) {
    // Without a template there is nothing more to test, and Set has reported it.
    const SceneObject* ball = check.Set(spawner.spawnObject, owner, "spawnObject");
    if (!ball) {
        return;
    }
    const std::string label = "ball template '" + ball->name() + "'";
    if (!ball->CompareTag("Ball")) {
        check.Problem(label + " is not tagged 'Ball'");
    }
    if (!ball->GetComponent<engine::Rigidbody>()) {
        check.Problem(label + " has no Rigidbody");
    }
    if (!check.HasCollider(*ball, false)) {
        check.Problem(label + " has no solid collider");
    }
    if (!check.HasComponentNamed(*ball, shooter)) {
        check.Problem(label + " has no " + std::string(shooter));
    }
    // A caller that passes no triggers, as the throw variant does, asks for no animator on the
    // ball.
    if (!ballTriggers.empty()) {
        AnimatorNeeds needs;
        for (const std::string_view trigger : ballTriggers) {
            // Only the names are viewed, which is enough because the needs are used up within this
            // call.
            needs.parameters.push_back({trigger, engine::AnimatorParameterType::Trigger});
        }
        check.AnimatorOn(ball, needs);
    }
    const SceneObject* holder =
        ball->transform().parent() ? &ball->transform().parent()->object() : nullptr;
    // Active looks no higher than the level's root, so BuildLevel's own inactive holder cannot
    // hide a mistake here. The template passes if its own flag or that of an ancestor within the
    // level is off.
    if (check.Active(*ball) && holder) {
        check.Problem(label +
                      " is active: keep it below an inactive holder so that it never plays");
    }
}

// Shared by umbrellas and balloons: both signs must start hidden, and the cell's own object must
// carry a trigger.
template <class Cell>
void CheckMarks(Checker& check, const Cell& cell, const std::string& owner) {
    check.Hidden(cell.squareXObject, owner, "squareXObject");
    check.Hidden(cell.squareOObject, owner, "squareOObject");
    if (!check.HasCollider(cell.object(), true)) {
        check.Problem(owner + ": the cell has no trigger volume");
    }
}

// The part common to the three referees: nine cells, and the eight lines of a three by three board
// (3 rows, 3 columns, 2 diagonals). The field that holds the cells has a different name by
// variant, so it is passed in for the message.
template <class Referee>
void CheckBoard(Checker& check, const Referee& referee, const std::string& owner,
                const char* cellsField) {
    // Only the count is checked, not the values held.
    if (referee.markedSpaces.size() != 9) {
        check.Problem(owner + ": 'markedSpaces' has " +
                      std::to_string(referee.markedSpaces.size()) + " entries, 9 needed");
    }
    check.List(referee.Cells(), 9, owner, cellsField);
    check.List(referee.listWinningLine, 8, owner, "listWinningLine", true);
    check.Hidden(referee.emojiPlayer, owner, "emojiPlayer");
    check.Hidden(referee.emojiEnemy, owner, "emojiEnemy");
}

// The three result panels must all be set and start hidden, whichever variant the level is.
void CheckPanels(Checker& check) {
    const UIManager* ui = check.Single<UIManager>("UIManager");
    if (!ui) {
        return;
    }
    const std::string owner = "UIManager on '" + ui->object().name() + "'";
    check.Hidden(ui->panelWin, owner, "panelWin");
    check.Hidden(ui->panelFail, owner, "panelFail");
    check.Hidden(ui->panelDraw, owner, "panelDraw");
}

// One walking character: its own object and name, its controller's object and animator, its
// spots and the foot that kicks.
template <class Character>
void CheckWalker(Checker& check, const char* name, const char* foot) {
    const Character* character = check.On<Character>(check.Named(name), Character::kTraits.type);
    // Both names are looked up before the first return, so a missing character does not keep a
    // missing model from being reported.
    const SceneObject* model = check.Named(Character::kTraits.controllerName);
    if (!character) {
        return;
    }
    const std::string owner = std::string(Character::kTraits.type) + " on '" + name + "'";
    // Either kind of collider will do, since the spots themselves must be triggers; it has to be
    // on the character's own object.
    if (!check.HasCollider(character->object(), true) &&
        !check.HasCollider(character->object(), false)) {
        check.Problem(owner + ": no collider to enter its spots with");
    }
    check.Set(character->characterAnim, owner, "characterAnim");
    // The choice is made at compile time by whether the class has a posPlayer member, so each type
    // compiles just the branch whose fields it has. Both sides use the same two spot tags.
    if constexpr (requires { character->posPlayer; }) {
        check.Spot(character->posPlayer, owner, "posPlayer", "PosPlayer");
        check.Spot(character->posPlayerStart, owner, "posPlayerStart", "PosPlayerBack");
        check.On<AnimController>(model, "AnimController");
    } else {
        check.Spot(character->posEnemy, owner, "posEnemy", "PosPlayer");
        check.Spot(character->posEnemyStart, owner, "posEnemyStart", "PosPlayerBack");
        check.On<AnimEnemyController>(model, "AnimEnemyController");
    }
    if (model) {
        check.AnimatorOn(model, KickCharacterNeeds());
        // The foot may be at any depth below the model, but its tag and trigger must be on one
        // object.
        if (!check.TaggedCollider(*model, foot, true)) {
            check.Problem("object '" + model->name() + "': no foot trigger tagged '" + foot + "'");
        }
    }
}

// Requires one preview of the given type, a line renderer for it, and both of its settings within
// their bounds.
template <class Preview>
void CheckPreview(Checker& check, const char* type) {
    const Preview* preview = check.Single<Preview>(type);
    if (!preview) {
        return;
    }
    const std::string owner = std::string(type) + " on '" + preview->object().name() + "'";
    check.Set(preview->_lineRenderer, owner, "_lineRenderer");
    const auto within = [&](std::string_view field, int value, int least, int most) {
        // The bounds are inclusive: 3 and 30 segments pass, 2 and 31 are reported.
        if (value < least || value > most) {
            check.Problem(owner + ": '" + std::string(field) + "' is " + std::to_string(value) +
                          ", outside " + std::to_string(least) + " to " + std::to_string(most));
        }
    };
    within("_lineSegmentCount", preview->_lineSegmentCount, kFewestSegments, kMostSegments);
    within("_showPrecentage", preview->_showPrecentage, kLeastShare, kMostShare);
}

// Tests each shooter of the type in the tree. Finding none is no problem here; CheckBall is what
// asks for a shooter on the ball.
template <class Shooter>
void CheckShotForce(Checker& check, const char* type) {
    for (const Shooter* shooter : check.root().GetComponentsInChildren<Shooter>(true)) {
        const float force = shooter->forceMultipler;
        // The test is for being inside, then negated, so that NaN is caught: each comparison with
        // NaN is false. Asking instead whether the force is below or above the bounds would let it
        // pass.
        if (!(force >= kWeakestShot && force <= kStrongestShot)) {
            check.Problem(std::string(type) + " on '" + shooter->object().name() +
                          "': 'forceMultipler' is " + Figure(force) + ", outside " +
                          Figure(kWeakestShot) + " to " + Figure(kStrongestShot));
        }
    }
}

// Every body's mass and every collider's size in the world, as the level places them.
void CheckPhysicalSizes(Checker& check) {
    for (const engine::Rigidbody* body :
         check.root().GetComponentsInChildren<engine::Rigidbody>(true)) {
        const float mass = body->mass();
        // Negated for NaN as in CheckShotForce. A mass of 1e38 is reported as "1e+38 kg is outside
        // 0.001 to 1000 kg".
        if (!(mass >= kLightestBody && mass <= kHeaviestBody)) {
            check.Problem("object '" + body->object().name() + "': Rigidbody mass " + Figure(mass) +
                          " kg is outside " + Figure(kLightestBody) + " to " +
                          Figure(kHeaviestBody) + " kg");
        }
    }
    for (const engine::Collider* collider :
         check.root().GetComponentsInChildren<engine::Collider>(true)) {
        // The shape is taken at the object's accumulated scale, so the scales of its parents count
        // towards the size too.
        const engine::physics::ShapeDesc shape =
            collider->WorldShape(collider->transform().lossyScale());
        float across = 0.0f;
        switch (shape.type) {
            case engine::physics::ShapeType::Box:
                // The longest side alone decides: half extents of 600, 1 and 1 span 1200 m and are
                // reported.
                across = 2.0f *
                         std::max({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
                break;
            case engine::physics::ShapeType::Sphere:
                across = 2.0f * shape.radius;
                break;
            case engine::physics::ShapeType::Capsule:
                // A height below the diameter does not make the capsule smaller than its ends:
                // height 1 with radius 2 counts as 4 m.
                across = std::max(shape.height, 2.0f * shape.radius);
                break;
        }
        // Exactly 1000 m passes. The negated form also reports a sphere whose radius is NaN.
        if (!(across <= kLargestShape)) {
            check.Problem("object '" + collider->object().name() + "': its collider spans " +
                          Figure(across) + " m, more than " + Figure(kLargestShape) + " m");
        }
    }
}

// The kick variants' turn display; the throw variant has a component of its own, checked in
// CheckThrowVariant.
void CheckTurnDisplay(Checker& check) {
    const ConvertCharacter* display = check.Single<ConvertCharacter>("ConvertCharacter");
    if (!display) {
        return;
    }
    const std::string owner = "ConvertCharacter on '" + display->object().name() + "'";
    check.Set(display->imgPlayer, owner, "imgPlayer");
    check.Set(display->lineBallSky, owner, "lineBallSky");
    check.Set(display->objImgEnemy, owner, "objImgEnemy");
}

// Football and soccer share the cells, spawner and turn display; the flag selects the referee,
// walkers, ball shooter, preview and volumes that differ.
void CheckKickVariant(Checker& check, bool football) {
    if (football) {
        const GameController* referee = check.Single<GameController>("GameController");
        if (referee) {
            const std::string owner = "GameController on '" + referee->object().name() + "'";
            CheckBoard(check, *referee, owner, "listUmbrellas");
            // Football's referee also keeps nine O and nine X objects, all of which must start
            // hidden.
            check.List(referee->listObjectO, 9, owner, "listObjectO", true);
            check.List(referee->listObjectX, 9, owner, "listObjectX", true);
        }
        CheckWalker<CharacterManFootball>(check, "man_football_Player", "FootLeft");
        // The computer's kicker uses the right foot's tag and the player's the left, so a model
        // copied from one side to the other needs its foot tagged again.
        CheckWalker<CharacterManEnemyFootball>(check, "manEnemy_football", "FootRight");
    } else {
        const GameController2* referee = check.Single<GameController2>("GameController2");
        if (referee) {
            const std::string owner = "GameController2 on '" + referee->object().name() + "'";
            CheckBoard(check, *referee, owner, "listUmbrellas");
            // Soccer's referee refers to both players directly, and either reference may be unset
            // on its own, so each is tested.
            check.Set(referee->playerSoccer, owner, "playerSoccer");
            check.Set(referee->enemySoccer, owner, "enemySoccer");
        }
        CheckWalker<CharacterPlayerSoccer>(check, "man_soccer", "FootLeft");
        CheckWalker<CharacterEnemySoccer>(check, "man_Enemy_soccer", "FootRight");
    }
    // Goes through the umbrellas of the tree rather than the referee's list, so one left out of
    // the list is checked as well.
    for (const Umbrella* cell : check.root().GetComponentsInChildren<Umbrella>(true)) {
        const std::string owner = "Umbrella on '" + cell->object().name() + "'";
        CheckMarks(check, *cell, owner);
        check.Hidden(cell->glass, owner, "glass");
        check.Set(cell->notWalkable, owner, "notWalkable");
    }
    // The spawner must be on an active object of this exact name; one that sits elsewhere is not
    // found.
    if (const Spawner* spawner = check.On<Spawner>(check.Named("Spawner"), "Spawner")) {
        const std::string owner = "Spawner on 'Spawner'";
        check.Set(spawner->SpawnPlaceholder, owner, "SpawnPlaceholder");
        if (football) {
            // The ball's animator must declare both of these as triggers; a bool of the same name
            // fails.
            CheckBall(check, *spawner, owner, FootballTraits::kType,
                      {FootballTraits::kSkyTrigger, FootballTraits::kIdleTrigger});
        } else {
            CheckBall(check, *spawner, owner, SoccerTraits::kType,
                      {SoccerTraits::kSkyTrigger, SoccerTraits::kIdleTrigger});
        }
    }
    CheckTurnDisplay(check);
    if (football) {
        CheckPreview<DrawTrajectoryG2>(check, "DrawTrajectoryG2");
        CheckShotForce<DragAndShoot>(check, FootballTraits::kType);
    } else {
        CheckPreview<DrawTrajectory>(check, "DrawTrajectory");
        CheckShotForce<DragBallSoccer>(check, SoccerTraits::kType);
    }
    // The same tag means different things: football needs a solid "Field" for the ball to land on,
    // soccer a trigger that removes the ball.
    check.RequireVolume("Field", !football, football ? "the ground" : "where a ball is removed");
    check.RequireVolume("TickGoal", true, "the goal");
    if (football) {
        check.RequireVolume("CheckBall", true, "where a ball is removed");
    }
}

// Follows the same plan as the kick checks, but with no walkers or spots: the two throwers are
// found by name and need the throw controller's parameters and events.
void CheckThrowVariant(Checker& check) {
    const GameController3* referee = check.Single<GameController3>("GameController3");
    if (referee) {
        const std::string owner = "GameController3 on '" + referee->object().name() + "'";
        CheckBoard(check, *referee, owner, "listBalloon");
        check.Set(referee->playerAnim, owner, "playerAnim");
    }
    for (const Balloon* cell : check.root().GetComponentsInChildren<Balloon>(true)) {
        const std::string owner = "Balloon on '" + cell->object().name() + "'";
        CheckMarks(check, *cell, owner);
        check.Set(cell->baloonObj, owner, "baloonObj");
    }
    const SceneObject* user = check.Named("Armature.002");
    check.On<CharacterThrowBall>(user, "CharacterThrowBall");
    // On accepts null, but AnimatorOn reads the object's name when the animator is missing, so
    // this guard has to stay.
    if (user) {
        check.AnimatorOn(user, ThrowCharacterNeeds());
    }
    const SceneObject* enemy = check.Named("Armature.002_Enemy");
    check.On<AnimEnemyThrow>(enemy, "AnimEnemyThrow");
    if (enemy) {
        check.AnimatorOn(enemy, ThrowCharacterNeeds());
    }
    // The results are dropped on purpose: the calls are made for the problem they report when a
    // position is missing or inactive.
    check.Named("PosBall");
    check.Named("PosBallEnemy");
    if (const SpawnerG3* spawner = check.Single<SpawnerG3>("SpawnerG3")) {
        const std::string owner = "SpawnerG3 on '" + spawner->object().name() + "'";
        // Single also returns a spawner on an inactive object, so activity needs this test of its
        // own.
        if (!check.Active(spawner->object())) {
            check.Problem(owner + " is inactive: no ball would come, and no balloon's hit " +
                          "would have a sign");
        }
        // The empty list leaves the ball's animator unchecked; its tag, body, collider and shooter
        // are still required.
        CheckBall(check, *spawner, owner, "DragThrowBall", {});
    }
    if (const auto* display =
            check.Single<ConvertCharacterThrowBall>("ConvertCharacterThrowBall")) {
        const std::string owner = "ConvertCharacterThrowBall on '" + display->object().name() + "'";
        check.Set(display->lineBallSky, owner, "lineBallSky");
        check.Set(display->imgPlayer, owner, "imgPlayer");
        check.Set(display->imgEnemy, owner, "imgEnemy");
    }
    CheckPreview<DrawTrajectoryG3>(check, "DrawTrajectoryG3");
    CheckShotForce<DragThrowBall>(check, "DragThrowBall");
    CheckShotForce<ThrowBallMan>(check, "ThrowBallMan");
}

}  // namespace

// A cell takes its sign from the spawner of its own kind (umbrellas from the kick spawner,
// balloons from the throw spawner). A cell of the other kind has none in this level: a ball in it
// would count as a hit without a sign.
template <class Cell>
void RefuseUnsignedCells(Checker& check, const char* type, const char* variant) {
    // Each stray cell gets its own entry, so the message names all the objects to remove.
    for (const Cell* cell : check.root().GetComponentsInChildren<Cell>(true)) {
        check.Problem(std::string(type) + " on '" + cell->object().name() + "' in a " + variant +
                      " level: no spawner of this level gives its hits a sign");
    }
}

std::vector<std::string> CheckLevel(const SceneObject& root) {
    Checker check(root);
    // Asked of the root object itself; a Level further down does not count.
    if (!check.HasComponentNamed(root, "Level")) {
        check.Problem("the root '" + root.name() + "' has no Level");
    }
    const bool football = !root.GetComponentsInChildren<GameController>(true).empty();
    const bool soccer = !root.GetComponentsInChildren<GameController2>(true).empty();
    const bool throwing = !root.GetComponentsInChildren<GameController3>(true).empty();
    // Counts kinds, not components: two GameControllers make one kind and pass here, and Single
    // then reports the pair.
    if (int(football) + int(soccer) + int(throwing) != 1) {
        check.Problem(football || soccer || throwing
                          ? "more than one kind of referee"
                          : "no referee (GameController, GameController2 or GameController3)");
        // With no single variant there is no way to tell which checks apply, and running one
        // anyway would bury the real fault under false ones.
        return check.problems;
    }
    if (throwing) {
        CheckThrowVariant(check);
        RefuseUnsignedCells<Umbrella>(check, "Umbrella", "throw");
    } else {
        // Exactly one kind is present and it is not throwing, so a false flag here means soccer.
        CheckKickVariant(check, football);
        RefuseUnsignedCells<Balloon>(check, "Balloon", "kick");
    }
    CheckPhysicalSizes(check);
    CheckPanels(check);
    return check.problems;
}

// On success the copy is below the given parent and is returned; on failure nothing of it is
// handed out and the error lists all the problems.
engine::Result<engine::SceneObject*> BuildLevel(const engine::Template& level,
                                                engine::Transform* parent) {
    engine::World& world = engine::World::Current();
    SceneObject& holder = world.CreateObject("LevelCheck", parent);
    // Has to come before Instantiate: otherwise the copy would be active in the world before it
    // has been checked.
    holder.SetActive(false);
    SceneObject& copy = world.Instantiate(level, &holder.transform());
    const std::vector<std::string> problems = CheckLevel(copy);
    if (!problems.empty()) {
        std::string error = level.source() + ":";
        for (std::size_t i = 0; i < problems.size(); ++i) {
            // The first problem follows the colon and the others a semicolon, as in "source: no
            // UIManager; no Spawner".
            error += (i == 0 ? " " : "; ") + problems[i];
        }
        // The copy is still a child of the holder, so it is removed along with it.
        world.Destroy(holder);
        return engine::Failure{std::move(error)};
    }
    // The move must come before the holder is destroyed, or the copy would go with it. It also
    // takes the copy out from under the inactive holder.
    copy.transform().SetParent(parent, false);
    world.Destroy(holder);
    return &copy;
}

}  // namespace match
