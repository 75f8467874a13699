// The timeline shared by every tween and sequence: delay, loops, callbacks and the playhead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace engine::detail {

// Playhead comparisons forgive this much, so that a duration made of whole 1/60 s frames ends on
// its last frame whatever the rounding of the summed frame times.
inline constexpr double kTimeEpsilon = 1e-6;

// What a tween animates, so that it stops once that is destroyed (or marked for destruction).
// An empty link never dies.
struct TweenLink {
    Ref<SceneObject> object;
    Ref<Component> component;

    bool Alive() const;
    // The object the tween animates (a component's object), or null.
    const SceneObject* Owner() const;
};

class TweenNode {
public:
    TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;
    virtual ~TweenNode() = default;

    // Settings. A nested node's timing settings are frozen once it is inside a sequence.
    double delay = 0.0;
    double duration = 0.0;
    int loops = 1;  // negative: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    bool unscaled = false;
    bool autoKill = true;
    bool playing = true;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    TweenLink link;

    // The sequence that owns this node; a nested node is driven by it, not by the runner.
    TweenNode* parent = nullptr;

    bool killed() const { return killed_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    double position() const { return position_; }
    bool Endless() const { return loops < 0 && duration > 0.0; }
    // Delay plus every loop; infinity for an endless node.
    double FullDuration() const;
    // The outermost sequence holding this node (itself when it is not nested).
    TweenNode& Root();
    // False once the object or component the node animates is gone.
    bool TargetAlive() const;

    // Moves the playhead to `target` on the node's own timeline (delay included), applying values
    // and, when `fire` is set, running the callbacks it crosses on the way.
    void Goto(double target, bool fire);
    // Back to the start of the first loop with the start values applied, without callbacks.
    void Rewind();
    // To the end (of the current loop when endless), with the completion callbacks when `fire`.
    void CompleteNow(bool fire);
    // Ends the node and every node inside it; no callback runs.
    void MarkKilled();

protected:
    // Reads the start values; called once, when the playhead first leaves the delay.
    virtual void Capture() {}
    // Shows the node at `content` seconds into one loop's content (already mirrored for the
    // backward half of a yoyo); `loop` is the index of that loop.
    virtual void Render(double content, int loop, bool fire) = 0;
    virtual void OnLoopWrap() {}
    virtual void OnLoopUnwrap() {}
    virtual void RewindContent() { Render(0.0, 0, false); }
    virtual void KillChildren() {}

    // True when a callback has killed, restarted or completed the node under our feet.
    bool Interrupted(std::uint32_t epoch) const { return killed_ || epoch != epoch_; }
    std::uint32_t epoch() const { return epoch_; }

private:
    double Mapped(double local, int loop) const;
    bool Fire(const std::function<void()>& callback, bool fire, std::uint32_t epoch);

    double position_ = 0.0;
    int loop_ = 0;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    std::uint32_t epoch_ = 0;
};

// A tween of one property: the eased progress of each loop goes to Apply.
class PropertyTween : public TweenNode {
protected:
    // `progress` is eased (back and elastic curves leave [0, 1]); `loopOffset` is the number of
    // whole loops an incremental tween has already added.
    virtual void Apply(float progress, int loopOffset) = 0;

private:
    void Render(double content, int loop, bool fire) final;
};

// Waits out its duration and applies nothing: delayed calls and intervals.
class IntervalTween final : public PropertyTween {
private:
    void Apply(float, int) override {}
};

// A tween whose value is read by a getter at start (or given) and written through a setter.
template <class T>
class ValueTween final : public PropertyTween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
    ValueTween(T start, std::function<void(T)> setter, T end)
        : setter_(std::move(setter)), start_(start), end_(end) {}

private:
    void Capture() override {
        if (getter_) {
            start_ = getter_();
        }
    }
    void Apply(float progress, int loopOffset) override {
        if (setter_) {
            setter_(start_ + (end_ - start_) * (progress + static_cast<float>(loopOffset)));
        }
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_{};
};

class SequenceNode final : public TweenNode {
public:
    SequenceNode() { ease = Ease::Linear; }

    // The end of the last item, where Append places the next one.
    double end() const { return end_; }
    // Where the item added last starts, where Join places the next one.
    double lastStart() const { return lastStart_; }
    // Takes `tween` into the sequence at `start` seconds; false (with a warning) when it cannot.
    bool InsertTween(double start, const std::shared_ptr<TweenNode>& tween);
    void InsertCallback(double start, std::function<void()> callback);
    // Moves the end for an interval (no item is placed).
    void ExtendTo(double end);

private:
    struct Item {
        double start = 0.0;
        std::shared_ptr<TweenNode> tween;
        std::function<void()> callback;
        bool passed = false;  // callbacks only: the playhead stands after it
    };

    void Render(double content, int loop, bool fire) override;
    void OnLoopWrap() override;
    void OnLoopUnwrap() override;
    void RewindContent() override;
    void KillChildren() override;
    void Place(Item item);
    // Returns false when a callback interrupted the sequence.
    bool Visit(Item& item, double target, bool forward, bool fire, std::uint32_t epoch);

    std::vector<Item> items_;
    double end_ = 0.0;
    double lastStart_ = 0.0;
    double playhead_ = 0.0;
};

// Reports a misuse of the tween API without stopping the game.
void TweenWarning(std::string_view message);

}  // namespace engine::detail
