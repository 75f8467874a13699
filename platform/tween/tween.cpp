/*
 * Turns factory calls into nodes, which Start sets running with a duration, and hands back weak
 * handles to them. A handle's methods lock the node and write its fields or call it; once the node
 * is gone the lock gives null and they do nothing. Methods that would take control away from an
 * enclosing sequence go through Controllable, the rest through Node. Sequence methods turn their
 * arguments into positions on the timeline and leave the placing to the SequenceNode. Tween::Kill
 * and Tween::KillAll work on the current runner and do nothing when there is none.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/tween/detail/tween_node.h"
#include "platform/tween/detail/tween_start.h"
#include "platform/tween/tween_runner.h"
#include "platform/tween/tween_system.h"

namespace engine {
namespace detail {

// Keeps times finite and not below zero: 1.5f comes back as 1.5, while -2.0f, infinity and NaN
// give a warning and 0.0. The isfinite test has to be there because NaN < 0 is false, so the
// comparison alone would let NaN through. `what` names the argument in the warning.
double CheckedSeconds(float seconds, const char* what) {
    // Negative or non-finite times would stall or skip a timeline; they count as zero.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        TweenWarning(std::string("Tween: ") + what + " " + std::to_string(seconds) +
                     " is not a time of zero or more seconds; 0 is used");
        return 0.0;
    }
    return seconds;
}

// Tries the installed runner, then a TweenSystem the world already has, and adds a system as the
// last resort. An installed runner therefore wins over the world's own system. With neither a
// runner nor a world it throws std::logic_error.
TweenRunner& CurrentRunner() {
    if (TweenRunner* runner = TweenRunner::Current()) {
        return *runner;
    }
    World* world = World::CurrentOrNull();
    if (world == nullptr) {
        throw std::logic_error("Tween: there is no world to run tweens in");
    }
    if (TweenSystem* system = world->GetSystem<TweenSystem>()) {
        return system->runner();
    }
    if (world->inFrame()) {
        // Adding a system while the world may be walking its systems (a contact or pointer
        // callback) is unsafe; programs add the tween system when they build the world.
        TweenWarning("Tween: the world had no TweenSystem; it is added in the middle of a frame");
    }
    return world->AddSystem<TweenSystem>().runner();
}

// The clamp sits on the written value, not on the target `to`, because an overshooting ease can
// leave the range midway: an eased 1.1 is written as 1.0. The link is set before Start, since the
// node is moved away there. `link` is null when the faded target is not a component.
TweenHandle StartFade(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration, Component* link) {
    auto clamped = [set = std::move(setter)](float alpha) { set(std::clamp(alpha, 0.0f, 1.0f)); };
    auto node = std::make_shared<ValueTween<float>>(std::move(getter), std::move(clamped), to);
    node->link.component = Ref<Component>(link);
    return Start<TweenHandle>(std::move(node), duration);
}

}  // namespace detail

using detail::CheckedSeconds;
using detail::Start;

// Gives null in two cases: silently when the node is gone, and with a warning when it belongs to a
// sequence. Callers need just one null test for both. `operation` is the method name shown in the
// warning.
template <class Self>
std::shared_ptr<detail::TweenNode> BasicTweenHandle<Self>::Controllable(
    const char* operation) const {
    auto node = node_.lock();
    if (node && node->parent != nullptr) {
        detail::TweenWarning(std::string("Tween: ") + operation +
                             " is refused for a tween inside a sequence; control the sequence");
        return nullptr;
    }
    return node;
}

// Uses Node rather than Controllable, so it is accepted for a member of a sequence too.
template <class Self>
Self& BasicTweenHandle<Self>::SetEase(Ease ease, float overshoot) {
    if (auto node = Node()) {
        node->ease = ease;
        node->overshoot = overshoot;
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetDelay(float seconds) {
    if (auto node = Controllable("SetDelay")) {
        node->delay = CheckedSeconds(seconds, "delay");
    }
    return self();
}

// Stores -1 for every negative count and at least 1 otherwise: -5 becomes -1, 0 becomes 1, 3 stays
// 3. The node thus never gets a count of 0 from here.
template <class Self>
Self& BasicTweenHandle<Self>::SetLoops(int loops, LoopType type) {
    if (auto node = Controllable("SetLoops")) {
        node->loops = loops < 0 ? -1 : std::max(loops, 1);
        node->loopType = type;
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetUnscaled(bool unscaled) {
    if (auto node = Node()) {
        node->unscaled = unscaled;
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetAutoKill(bool autoKill) {
    if (auto node = Node()) {
        node->autoKill = autoKill;
    }
    return self();
}

// Writes link.object and leaves link.component alone, so linking a fade to an object keeps the
// component link that StartFade made. A second call with another object replaces the first.
template <class Self>
Self& BasicTweenHandle<Self>::SetLink(SceneObject& object) {
    if (auto node = Node()) {
        node->link.object = Ref<SceneObject>(&object);
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetLink(Component& component) {
    if (auto node = Node()) {
        node->link.component = Ref<Component>(&component);
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnStart(std::function<void()> callback) {
    if (auto node = Node()) {
        node->onStart = std::move(callback);
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnUpdate(std::function<void()> callback) {
    if (auto node = Node()) {
        node->onUpdate = std::move(callback);
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnStepComplete(std::function<void()> callback) {
    if (auto node = Node()) {
        node->onStepComplete = std::move(callback);
    }
    return self();
}

// There is one slot per event, so a second call replaces the first callback instead of adding to
// it. On a handle from DelayedCall this replaces the delayed callback itself, which lives in the
// same slot.
template <class Self>
Self& BasicTweenHandle<Self>::OnComplete(std::function<void()> callback) {
    if (auto node = Node()) {
        node->onComplete = std::move(callback);
    }
    return self();
}

// Clears a flag that TweenRunner::Advance tests, so the position stays where it is. Pausing a
// sequence holds its members too, because the runner advances top-level nodes and skips members.
template <class Self>
Self& BasicTweenHandle<Self>::Pause() {
    if (auto node = Controllable("Pause")) {
        node->playing = false;
    }
    return self();
}

// Does not revive a tween that has reached its end: Advance skips completed nodes whatever this
// flag says. Restart rewinds first.
template <class Self>
Self& BasicTweenHandle<Self>::Play() {
    if (auto node = Controllable("Play")) {
        node->playing = true;
    }
    return self();
}

template <class Self>
Self& BasicTweenHandle<Self>::Restart() {
    // A killed node can still be locked, as the runner holds it until the end of its next pass;
    // hence the killed() test besides the null test. It also means that a finished tween can be
    // replayed only if autoKill was off.
    if (auto node = Controllable("Restart"); node && !node->killed()) {
        node->Rewind();
        node->playing = true;
    }
    return self();
}

// The locked pointer keeps the node alive while callbacks run, even if one of them drops the
// runner's reference.
template <class Self>
void BasicTweenHandle<Self>::Complete() {
    if (auto node = Controllable("Complete"); node && !node->killed()) {
        if (node->TargetAlive()) {
            node->CompleteNow(true);
        }
        // The target is tested again because a completion callback may just have destroyed it. A
        // tween without a living target is killed even when autoKill is off, since there is
        // nothing left to replay it on.
        if (node->autoKill || !node->TargetAlive()) {
            node->MarkKilled();
        }
    }
}

// Marks the node and leaves its removal to the runner, so a tween may be killed from a callback
// during a pass. When completing, the mark comes last, after the jump to the end.
template <class Self>
void BasicTweenHandle<Self>::Kill(bool complete) {
    if (auto node = Controllable("Kill"); node && !node->killed()) {
        if (complete && node->TargetAlive()) {
            node->CompleteNow(true);
        }
        node->MarkKilled();
    }
}

// Asks the root, because a member of a sequence lives and dies with the outermost sequence. A node
// that is killed but not yet removed already reads as inactive.
template <class Self>
bool BasicTweenHandle<Self>::IsActive() const {
    auto node = node_.lock();
    return node && !node->Root().killed();
}

// The playing flag is read from the root, as members are driven by it, but completion is checked
// on both. A member that has finished reads as not playing while its sequence runs on.
template <class Self>
bool BasicTweenHandle<Self>::IsPlaying() const {
    auto node = node_.lock();
    if (!node || node->Root().killed()) {
        return false;
    }
    const detail::TweenNode& root = node->Root();
    return root.playing && !root.completed() && !node->completed();
}

// The member templates are defined in this source file, so other translation units link against
// these two instantiations. They must come after the definitions above, and a new handle type
// needs its own line here.
template class BasicTweenHandle<TweenHandle>;
template class BasicTweenHandle<Sequence>;

namespace {

// Null for an empty pointer as well as for another kind of node, so callers test once. The result
// is a plain pointer: the caller must hold its shared_ptr for as long as it uses it.
detail::SequenceNode* SequenceOf(const std::shared_ptr<detail::TweenNode>& node) {
    return dynamic_cast<detail::SequenceNode*>(node.get());
}

}  // namespace

// Reads end() before the insertion: with 2 seconds already on the timeline, the new tween is
// placed at 2.
Sequence& Sequence::Append(const TweenHandle& tween) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->InsertTween(sequence->end(), tween.Node());
    }
    return *this;
}

// Places the tween at lastStart() instead of end(), so it runs alongside the item added last.
Sequence& Sequence::Join(const TweenHandle& tween) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->InsertTween(sequence->lastStart(), tween.Node());
    }
    return *this;
}

Sequence& Sequence::Insert(float time, const TweenHandle& tween) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->InsertTween(CheckedSeconds(time, "insert time"), tween.Node());
    }
    return *this;
}

// Adds no item, it just moves the end: from 1.5 an interval of 0.5 extends the sequence to 2.0,
// where the next Append goes. A negative interval counts as 0 and cannot shorten it.
Sequence& Sequence::AppendInterval(float seconds) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->ExtendTo(sequence->end() + CheckedSeconds(seconds, "interval"));
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->InsertCallback(sequence->end(), std::move(callback));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    auto node = Node();
    if (auto* sequence = SequenceOf(node)) {
        sequence->InsertCallback(CheckedSeconds(time, "insert time"), std::move(callback));
    }
    return *this;
}

// An empty handle or a sequence that is gone gives 0.
float Sequence::duration() const {
    auto node = Node();
    return node ? static_cast<float>(node->duration) : 0.0f;
}

namespace {

// T is deduced from the std::function arguments, so callers must pass real std::function objects;
// a bare lambda would not match.
template <class T>
TweenHandle StartValue(std::function<T()> getter, std::function<void(T)> setter, T to,
                       float duration) {
    return Start<TweenHandle>(
        std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), to),
        duration);
}

Vec4 ToVec4(Color color) {
    return {color.r, color.g, color.b, color.a};
}
Color ToColor(Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration) {
    return StartValue(std::move(getter), std::move(setter), to, duration);
}

TweenHandle Tween::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to,
                      float duration) {
    return StartValue(std::move(getter), std::move(setter), to, duration);
}

TweenHandle Tween::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to,
                      float duration) {
    return StartValue(std::move(getter), std::move(setter), to, duration);
}

TweenHandle Tween::To(std::function<Vec4()> getter, std::function<void(Vec4)> setter, Vec4 to,
                      float duration) {
    return StartValue(std::move(getter), std::move(setter), to, duration);
}

// `get` and `set` are spelled out as std::function so that StartValue can deduce Vec4 from them.
// Each holds the caller's function by value, as it is called long after this returns.
TweenHandle Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                      float duration) {
    // Colours blend channel by channel, as a 4-vector.
    std::function<Vec4()> get = [g = std::move(getter)] { return ToVec4(g()); };
    std::function<void(Vec4)> set = [s = std::move(setter)](Vec4 v) { s(ToColor(v)); };
    return StartValue(std::move(get), std::move(set), ToVec4(to), duration);
}

TweenHandle Tween::FromTo(float from, float to, float duration, std::function<void(float)> setter) {
    return Start<TweenHandle>(
        std::make_shared<detail::ValueTween<float>>(from, std::move(setter), to), duration);
}

// The wait is the interval's duration, not its delay, and the callback is its onComplete. That has
// to be stored before Start, which takes the node over.
TweenHandle Tween::DelayedCall(float delay, std::function<void()> callback) {
    auto node = std::make_shared<detail::IntervalTween>();
    node->onComplete = std::move(callback);
    return Start<TweenHandle>(std::move(node), delay);
}

Sequence Tween::NewSequence() {
    return Start<Sequence>(std::make_shared<detail::SequenceNode>(), 0.0f);
}

// Asks for the current runner directly instead of through CurrentRunner, so that killing never
// adds a system to the world or throws for want of one. With no runner the count is 0.
int Tween::Kill(const SceneObject& object, bool complete) {
    TweenRunner* runner = TweenRunner::Current();
    return runner != nullptr ? runner->KillLinked(object, complete) : 0;
}

void Tween::KillAll(bool complete) {
    if (TweenRunner* runner = TweenRunner::Current()) {
        runner->KillAll(complete);
    }
}

}  // namespace engine
