/*
 * Keeps top-level tweens in creation order and moves each one forward once per pass. Killing just
 * marks a node; Advance drops marked nodes after its loop, so callbacks may kill or create tweens
 * while the list is being walked. Nodes added during a pass wait in joining_ and are appended at
 * its end. Nodes that have gained a parent are skipped and dropped as well, leaving their sequence
 * to drive them.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/tween/detail/tween_node.h"

namespace engine {
namespace {

// One slot for the whole program, not owned: whoever installs a runner must take it out or let its
// destructor clear the slot.
TweenRunner* current = nullptr;

}  // namespace

TweenRunner::TweenRunner() = default;

// Nodes are marked before the lists let go of them, so that one still held elsewhere reads as
// killed. The slot is cleared only if it points here, which leaves another installed runner in
// place.
TweenRunner::~TweenRunner() {
    for (auto& node : active_) {
        node->MarkKilled();
    }
    for (auto& node : joining_) {
        node->MarkKilled();
    }
    if (current == this) {
        current = nullptr;
    }
}

TweenRunner* TweenRunner::Current() {
    return current;
}

TweenRunner* TweenRunner::Install(TweenRunner* runner) {
    TweenRunner* previous = current;
    current = runner;
    return previous;
}

// During a pass new nodes must stay out of active_: the loop in Advance checks size() at each step
// and would advance them in the same frame.
void TweenRunner::Add(std::shared_ptr<detail::TweenNode> node) {
    (advancing_ ? joining_ : active_).push_back(std::move(node));
}

void TweenRunner::Advance(float gameDelta, float unscaledDelta) {
    advancing_ = true;
    // By index and by plain pointer: callbacks may add tweens (they wait in joining_) and kill
    // them (they are removed below), but nothing leaves active_ during the pass.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        detail::TweenNode* node = active_[i].get();
        if (node->killed() || node->parent != nullptr) {
            continue;
        }
        // Tested before Goto, whose setter could otherwise reach into a destroyed target.
        if (!node->TargetAlive()) {
            node->MarkKilled();
            continue;
        }
        // Finished tweens with autoKill off stay in active_ and are passed over here until a
        // Restart rewinds them.
        if (!node->playing || node->completed()) {
            continue;
        }
        const double delta = node->unscaled ? unscaledDelta : gameDelta;
        // A callback that throws must not end the pass for every other tween; its own tween is
        // left half-advanced, so it goes.
        try {
            node->Goto(node->position() + delta, true);
        } catch (const std::exception& error) {
            Log::Error(std::string("a tween callback failed: ") + error.what());
            node->MarkKilled();
            continue;
        } catch (...) {
            Log::Error("a tween callback failed: an exception of unknown type");
            node->MarkKilled();
            continue;
        }
        // Looked at after Goto, so a callback that changed autoKill or restarted the tween during
        // this step is taken into account.
        if (node->completed() && node->autoKill) {
            node->MarkKilled();
        }
    }
    advancing_ = false;
    // Runs before joining_ is appended. A waiting node that was already killed therefore stays one
    // more pass, where the killed() test skips it.
    std::erase_if(active_,
                  [](const auto& node) { return node->killed() || node->parent != nullptr; });
    active_.insert(active_.end(), joining_.begin(), joining_.end());
    joining_.clear();
}

void TweenRunner::KillAll(bool complete) {
    KillWhere([](const detail::TweenNode&) { return true; }, complete);
}

int TweenRunner::KillLinked(const SceneObject& object, bool complete) {
    return KillWhere(
        [&object](const detail::TweenNode& node) { return node.link.Owner() == &object; },
        complete);
}

// Works on top-level nodes alone and returns how many it killed. The nodes stay in the lists,
// marked, until the next Advance removes them.
int TweenRunner::KillWhere(const std::function<bool(const detail::TweenNode&)>& select,
                           bool complete) {
    // Copies: completion callbacks may start tweens, which are spared.
    auto nodes = active_;
    nodes.insert(nodes.end(), joining_.begin(), joining_.end());
    int killed = 0;
    for (auto& node : nodes) {
        // Tested at each step, not once up front, because the completion callback of an earlier
        // node may have killed this one or put it into a sequence.
        if (node->killed() || node->parent != nullptr || !select(*node)) {
            continue;
        }
        if (complete && node->TargetAlive()) {
            node->CompleteNow(true);
        }
        node->MarkKilled();
        ++killed;
    }
    return killed;
}

// Filters both lists, as killed nodes and new sequence members linger there until a pass ends.
std::size_t TweenRunner::activeCount() const {
    auto alive = [](const auto& node) { return !node->killed() && node->parent == nullptr; };
    return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), alive) +
                                    std::count_if(joining_.begin(), joining_.end(), alive));
}

}  // namespace engine
