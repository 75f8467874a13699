/*
 * Moves a playhead along a timeline of delay and loops and turns each position into values and
 * callbacks. Goto works out the loop and the time inside it, then calls the virtual Render: a
 * property tween eases that time and applies a value, a sequence hands it on to its members
 * through their own Goto. A callback may kill, rewind or complete the node that runs it, so the
 * code notes epoch_ beforehand and stops once Interrupted sees a change. A sequence takes new
 * items only until it has started.
 */
#include "platform/tween/detail/tween_node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace engine::detail {

bool TweenLink::Alive() const {
    // unchecked() tells a link that was never set from one whose target has gone.
    if (object.unchecked() != nullptr && (!object || object->IsDestroyed())) {
        return false;
    }
    if (component.unchecked() != nullptr && (!component || component->IsDestroyed())) {
        return false;
    }
    return true;
}

const SceneObject* TweenLink::Owner() const {
    if (SceneObject* owner = object.get()) {
        return owner;
    }
    if (Component* owner = component.get()) {
        return &owner->object();
    }
    return nullptr;
}

// Delay 0.5, duration 2 and 3 loops give 6.5; loops of 0 count as one. A node without length ends
// at its delay even when loops is negative, which agrees with Endless().
double TweenNode::FullDuration() const {
    if (duration <= 0.0) {
        return delay;
    }
    if (loops < 0) {
        return std::numeric_limits<double>::infinity();
    }
    return delay + duration * std::max(loops, 1);
}

TweenNode& TweenNode::Root() {
    TweenNode* node = this;
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return *node;
}

bool TweenNode::TargetAlive() const {
    return link.Alive();
}

// Odd loops of a yoyo run backwards: with duration 2, local time 0.5 in loop 1 becomes 1.5, and in
// loop 2 it is 0.5 again.
double TweenNode::Mapped(double local, int loop) const {
    return loopType == LoopType::Yoyo && loop % 2 == 1 ? duration - local : local;
}

// False tells the caller to stop at once, because the epoch it noted is no longer current.
bool TweenNode::Fire(const std::function<void()>& callback, bool fire, std::uint32_t epoch) {
    if (fire && callback) {
        // A copy: the callback may replace itself (OnComplete inside OnComplete) while it runs.
        auto call = callback;
        call();
    }
    return !Interrupted(epoch);
}

void TweenNode::Goto(double target, bool fire) {
    const std::uint32_t epoch = epoch_;
    target = std::clamp(target, 0.0, FullDuration());
    const double previous = position_;
    // The first call goes on even without movement, so that a node with no delay still captures
    // and renders at 0.
    if (started_ && target == previous) {
        return;
    }
    position_ = target;

    if (target + kTimeEpsilon < delay) {
        if (started_ && previous + kTimeEpsilon >= delay) {
            // Played back to before the start (inside a sequence): leave the start values.
            while (loop_ > 0) {
                --loop_;
                OnLoopUnwrap();
            }
            Render(Mapped(0.0, 0), 0, false);
            completed_ = false;
        }
        return;
    }
    if (!started_) {
        started_ = true;
        // The start values are read before onStart runs, so a change that callback makes to the
        // target does not shift them.
        Capture();
        if (!Fire(onStart, fire, epoch)) {
            return;
        }
    }

    const double elapsed = target - delay;
    // Without a duration the node counts as done after one loop, which also keeps the division
    // below from running with zero.
    const int loopCount = duration > 0.0 ? loops : 1;
    const bool done = duration <= 0.0 || (loopCount >= 0 && elapsed + kTimeEpsilon >=
                                                                duration * std::max(loopCount, 1));
    int loop = 0;
    // A finished node shows the end of its last loop, not the start of another: duration 1, 3
    // loops and elapsed 3 give loop 2, local 1.
    double local = duration;
    if (done) {
        loop = std::max(loopCount, 1) - 1;
    } else {
        // The epsilon lifts a time just short of a boundary into the next loop: duration 1 and
        // elapsed 1.9999999 give loop 2, and the clamp turns the slightly negative local time into
        // 0.
        loop = static_cast<int>(std::floor((elapsed + kTimeEpsilon) / duration));
        local = std::clamp(elapsed - loop * duration, 0.0, duration);
    }

    // A long step does not skip loops: going from loop 0 to loop 3 shows three loop ends and fires
    // onStepComplete for each.
    while (loop_ < loop) {
        Render(Mapped(duration, loop_), loop_, fire);
        if (Interrupted(epoch)) {
            return;
        }
        ++loop_;
        if (!Fire(onStepComplete, fire, epoch)) {
            return;
        }
        OnLoopWrap();
    }
    while (loop_ > loop) {
        --loop_;
        OnLoopUnwrap();
    }

    Render(Mapped(local, loop), loop, fire);
    if (Interrupted(epoch) || !Fire(onUpdate, fire, epoch)) {
        return;
    }
    if (done && !completed_) {
        completed_ = true;
        if (!Fire(onStepComplete, fire, epoch)) {
            return;
        }
        Fire(onComplete, fire, epoch);
    } else if (!done) {
        // Moving back from the end lets the completion callbacks run again on the next arrival.
        completed_ = false;
    }
}

void TweenNode::Rewind() {
    // The new epoch stops a Goto that is still running further up the stack. started_ stays set,
    // so a replay reuses the captured start values and does not run onStart again.
    ++epoch_;
    if (started_) {
        RewindContent();
    }
    position_ = 0.0;
    loop_ = 0;
    completed_ = false;
}

void TweenNode::CompleteNow(bool fire) {
    ++epoch_;
    if (completed_) {
        return;
    }
    if (!Endless()) {
        Goto(FullDuration(), fire);
        return;
    }
    // Read after the increment above, so that only later changes count as an interruption.
    const std::uint32_t epoch = epoch_;
    if (!started_) {
        started_ = true;
        Capture();
        if (!Fire(onStart, fire, epoch)) {
            return;
        }
    }
    // An endless node has no final position, so its current loop is shown at its end; for a
    // backward yoyo loop that is the start value.
    Render(Mapped(duration, loop_), loop_, fire);
    if (Interrupted(epoch)) {
        return;
    }
    completed_ = true;
    if (!Fire(onStepComplete, fire, epoch)) {
        return;
    }
    Fire(onComplete, fire, epoch);
}

void TweenNode::MarkKilled() {
    if (killed_) {
        return;
    }
    killed_ = true;
    ++epoch_;
    KillChildren();
}

void PropertyTween::Render(double content, int loop, bool) {
    // No duration means full progress, so the end value is applied at once.
    const double progress = duration > 0.0 ? content / duration : 1.0;
    const int loopOffset = loopType == LoopType::Incremental ? loop : 0;
    Apply(Evaluate(ease, static_cast<float>(progress), overshoot), loopOffset);
}

bool SequenceNode::InsertTween(double start, const std::shared_ptr<TweenNode>& tween) {
    if (!tween || tween->killed()) {
        TweenWarning("Sequence: the tween to add has already ended");
        return false;
    }
    if (tween.get() == this || tween->parent != nullptr) {
        TweenWarning("Sequence: the tween to add is already inside a sequence");
        return false;
    }
    if (tween->started() || tween->position() > 0.0) {
        TweenWarning("Sequence: the tween to add has already started");
        return false;
    }
    if (started()) {
        TweenWarning("Sequence: items cannot be added once the sequence has started");
        return false;
    }
    if (tween->Endless()) {
        TweenWarning("Sequence: an endless tween cannot be part of a sequence; it plays once");
        // An infinite member would make the sequence's own duration infinite. The change must come
        // before FullDuration() is read below.
        tween->loops = 1;
    }
    tween->parent = this;
    tween->playing = true;
    Place(Item{start, tween, nullptr, false});
    // A short item placed early must not shorten the sequence: start 1 and length 2 leave an end
    // of 5 at 5.
    end_ = std::max(end_, start + tween->FullDuration());
    duration = end_;
    return true;
}

void SequenceNode::InsertCallback(double start, std::function<void()> callback) {
    if (started()) {
        TweenWarning("Sequence: items cannot be added once the sequence has started");
        return;
    }
    Place(Item{start, nullptr, std::move(callback), false});
    end_ = std::max(end_, start);
    duration = end_;
}

void SequenceNode::ExtendTo(double end) {
    if (started()) {
        TweenWarning("Sequence: items cannot be added once the sequence has started");
        return;
    }
    end_ = std::max(end_, end);
    duration = end_;
}

void SequenceNode::Place(Item item) {
    lastStart_ = item.start;
    // Stable by start: items that start together keep the order in which they were added.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                               [](double start, const Item& other) { return start < other.start; });
    items_.insert(at, std::move(item));
}

bool SequenceNode::Visit(Item& item, double target, bool forward, bool fire, std::uint32_t epoch) {
    if (item.callback) {
        // A callback runs when the playhead reaches its time, in either direction.
        const bool crossed = forward ? !item.passed && target + kTimeEpsilon >= item.start
                                     : item.passed && target - kTimeEpsilon <= item.start;
        if (crossed) {
            // Updated even when `fire` is off, so a callback passed silently does not run late on
            // the next firing step.
            item.passed = forward;
            if (fire) {
                auto call = item.callback;
                call();
            }
        }
    } else if (target + kTimeEpsilon < item.start) {
        // A member that has not moved is left alone; a Goto here could make it capture its start
        // values too early.
        if (item.tween->position() > 0.0) {
            item.tween->Goto(0.0, fire);
        }
    } else if (item.tween->TargetAlive()) {
        // Goto clamps the time, so a member at 2 with length 1 rests at its end when the target is
        // 5.
        item.tween->Goto(target - item.start, fire);
    }
    return !Interrupted(epoch);
}

void SequenceNode::Render(double content, int, bool fire) {
    const std::uint32_t stamp = epoch();
    double target = std::min(content, duration);
    if (duration > 0.0 && ease != Ease::Linear) {
        const float progress = static_cast<float>(content / duration);
        // A sequence's ease bends its time, not a value, so curves that overshoot are held inside
        // the timeline.
        target = std::clamp(Evaluate(ease, progress, overshoot) * duration, 0.0, duration);
    }
    // Equality counts as forward, so that callbacks placed at 0 run on the first render at 0.
    const bool forward = target >= playhead_;
    playhead_ = target;
    if (forward) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!Visit(items_[i], target, true, fire, stamp)) {
                return;
            }
        }
    } else {
        // Going back, the latest item is visited first, so callbacks run in reverse order too.
        for (std::size_t i = items_.size(); i-- > 0;) {
            if (!Visit(items_[i], target, false, fire, stamp)) {
                return;
            }
        }
    }
}

void SequenceNode::OnLoopWrap() {
    // The next yoyo loop plays back from where the members now stand, so they must not be reset.
    // For other loop types, rewinding also readies the callbacks for another run.
    if (loopType == LoopType::Yoyo) {
        return;
    }
    RewindContent();
}

void SequenceNode::OnLoopUnwrap() {
    if (loopType == LoopType::Yoyo) {
        return;
    }
    // Stepping back into an earlier loop must find everything finished, so that the backward
    // Render that follows can undo it from the end. Members jump there without callbacks.
    for (Item& item : items_) {
        if (item.tween) {
            item.tween->Goto(item.tween->FullDuration(), false);
        } else {
            item.passed = true;
        }
    }
    playhead_ = duration;
}

void SequenceNode::RewindContent() {
    // Latest first, so that where members animate the same value the earliest start wins.
    for (std::size_t i = items_.size(); i-- > 0;) {
        if (items_[i].tween) {
            items_[i].tween->Rewind();
        } else {
            items_[i].passed = false;
        }
    }
    playhead_ = 0.0;
}

void SequenceNode::KillChildren() {
    for (Item& item : items_) {
        if (item.tween) {
            item.tween->MarkKilled();
        }
    }
}

void TweenWarning(std::string_view message) {
    Log::Warning(message);
}

}  // namespace engine::detail
