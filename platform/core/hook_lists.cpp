/*
 * Keeps each behaviour's stored positions in step with the per-hook arrays, so taking an entry out
 * needs no search. Removal only blanks the slot and counts it; Compact closes the gaps and
 * rewrites the positions.
 */
#include "platform/core/hook_lists.h"

#include "platform/core/component.h"

namespace engine {

void HookLists::Add(Behaviour& behaviour) {
    HookMembership& member = behaviour.hooks_;
    for (std::size_t slot = 0; slot < kHookCount; ++slot) {
        if ((member.dropped & (1u << slot)) || member.index[slot] >= 0)
            continue;
        // Goes to the end, beyond the count that a running Pass took at its start; holes are not
        // refilled.
        member.index[slot] = static_cast<std::int32_t>(lists_[slot].items.size());
        lists_[slot].items.push_back(&behaviour);
    }
}

void HookLists::Remove(Behaviour& behaviour) {
    HookMembership& member = behaviour.hooks_;
    for (std::size_t slot = 0; slot < kHookCount; ++slot) {
        if (member.index[slot] < 0)
            continue;
        lists_[slot].items[static_cast<std::size_t>(member.index[slot])] = nullptr;
        ++lists_[slot].holes;
        member.index[slot] = -1;
    }
}

void HookLists::Drop(Behaviour& behaviour, Hook hook) {
    HookMembership& member = behaviour.hooks_;
    const std::size_t slot = Slot(hook);
    // The bit outlasts the entry, so a later Add passes this hook over.
    member.dropped = static_cast<std::uint8_t>(member.dropped | (1u << slot));
    if (member.index[slot] >= 0) {
        lists_[slot].items[static_cast<std::size_t>(member.index[slot])] = nullptr;
        ++lists_[slot].holes;
        member.index[slot] = -1;
    }
}

void HookLists::Compact(Hook hook) {
    const std::size_t slot = Slot(hook);
    List& list = lists_[slot];
    if (list.holes == 0)
        return;
    // `out` never runs ahead of the entry being read, so no unread entry is overwritten: [A, null,
    // B] becomes [A, B], and B's index goes from 2 to 1.
    std::size_t out = 0;
    for (Behaviour* behaviour : list.items) {
        if (behaviour) {
            behaviour->hooks_.index[slot] = static_cast<std::int32_t>(out);
            list.items[out++] = behaviour;
        }
    }
    list.items.resize(out);
    list.holes = 0;
}

}  // namespace engine
