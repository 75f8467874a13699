// Owns the running tweens and advances them; the world's tween system holds the current one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class SceneObject;

namespace detail {
class TweenNode;
}

class TweenRunner {
public:
    TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;
    // Ends every tween it holds without callbacks; handles read as inactive afterwards.
    ~TweenRunner();

    // Advances every playing tween, in creation order, by the delta of its clock. Tweens created
    // during the pass join at its end and first advance on the next call. A callback that throws
    // is logged as an error and kills its own tween; the pass goes on.
    void Advance(float gameDelta, float unscaledDelta);
    // Kills every tween; with `complete`, each first jumps to its end and runs its OnComplete.
    void KillAll(bool complete);
    // Kills the tweens linked to `object` or to one of its components; returns how many.
    int KillLinked(const SceneObject& object, bool complete);
    // Tweens that are alive at top level (members of a sequence count with it).
    std::size_t activeCount() const;

    // The runner that Tween's factories add to; null when there is none.
    static TweenRunner* Current();
    // Makes `runner` (may be null) the current one and returns the one it replaces.
    static TweenRunner* Install(TweenRunner* runner);

    void Add(std::shared_ptr<detail::TweenNode> node);

private:
    int KillWhere(const std::function<bool(const detail::TweenNode&)>& select, bool complete);

    std::vector<std::shared_ptr<detail::TweenNode>> active_;
    std::vector<std::shared_ptr<detail::TweenNode>> joining_;
    bool advancing_ = false;
};

}  // namespace engine
