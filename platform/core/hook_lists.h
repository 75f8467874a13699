// The frame's lists of behaviours per per-frame hook. A behaviour is listed for a hook while it is
// on and has not shown that it lacks that hook (the base version ran once). Removal leaves a hole
// that is closed after the pass, so a pass never skips or repeats an entry; entries added during a
// pass wait for the next one. Order within a list is the order of listing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;

enum class Hook : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr std::size_t kHookCount = 3;

// What a behaviour carries for the lists: where it stands in each, and the hooks it lacks.
struct HookMembership {
    std::array<std::int32_t, kHookCount> index{-1, -1, -1};
    std::uint8_t dropped = 0;  // bit per Hook
};

class HookLists {
public:
    // Lists the behaviour for every hook it has not dropped and is not listed for.
    void Add(Behaviour& behaviour);
    // Takes it off every list.
    void Remove(Behaviour& behaviour);
    // Takes it off the hook's list for good.
    void Drop(Behaviour& behaviour, Hook hook);

    // Calls `visit(behaviour)` for each behaviour listed for the hook when the pass began and
    // still listed when its turn comes.
    template <class F>
    void Pass(Hook hook, F&& visit) {
        List& list = lists_[Slot(hook)];
        const std::size_t count = list.items.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (Behaviour* behaviour = list.items[i])
                visit(*behaviour);
        }
        Compact(hook);
    }

    // The behaviours listed for the hook, in order (holes of this pass included as nullptr).
    const std::vector<Behaviour*>& listed(Hook hook) const { return lists_[Slot(hook)].items; }

private:
    struct List {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
    };

    static std::size_t Slot(Hook hook) { return static_cast<std::size_t>(hook); }
    void Compact(Hook hook);

    std::array<List, kHookCount> lists_;
};

}  // namespace engine
