// The table behind a backend's handles. A handle is a slot's index plus one in its low 20 bits and
// the slot's generation in the high 12: a slot that is freed and used again gets a new generation,
// so an old handle to it is refused instead of reaching the newcomer, and every access is checked
// against the table instead of indexing it blindly. A slot's generation comes round again only
// after 4096 reuses of that one slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine::physics {

// The slot index of a handle (live or not): small and dense, for tables kept beside a backend's.
inline std::size_t HandleIndex(std::uint32_t handle) {
    return (handle & ((1u << 20) - 1)) - 1;
}

template <typename T>
class SlotTable {
public:
    static constexpr std::uint32_t kIndexBits = 20;  // as in HandleIndex
    static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr std::uint32_t kGenerations = 1u << (32 - kIndexBits);

    // `what` names the kind of thing in the error of a refused handle ("body", "collider").
    explicit SlotTable(const char* what) : what_(what) {}

    // A live slot holding `value`, and its handle (never 0).
    std::uint32_t Add(T value) {
        std::size_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kIndexMask) {
                throw std::length_error(std::string("physics: more than ") +
                                        std::to_string(kIndexMask) + " live " + what_ + "s");
            }
            index = slots_.size();
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value = std::move(value);
        slot.live = true;
        return HandleOf(index);
    }

    // Frees the handle's slot (its value is reset); the handle is refused from then on.
    void Remove(std::uint32_t handle) {
        Slot& slot = slots_[Check(handle)];
        slot.value = T{};
        slot.live = false;
        slot.generation = (slot.generation + 1) % kGenerations;
        free_.push_back(static_cast<std::uint32_t>(IndexOf(handle)));
    }

    bool Contains(std::uint32_t handle) const { return Find(handle) != kNone; }
    // Throws std::invalid_argument unless the handle is live.
    void CheckLive(std::uint32_t handle) const { Check(handle); }

    // The value of a live handle; throws std::invalid_argument for any other.
    T& operator[](std::uint32_t handle) { return slots_[Check(handle)].value; }
    const T& operator[](std::uint32_t handle) const { return slots_[Check(handle)].value; }

    // Calls `f(handle, value)` for every live slot, in slot order.
    template <typename F>
    void ForEach(F&& f) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].live)
                f(HandleOf(i), slots_[i].value);
        }
    }

    static std::size_t IndexOf(std::uint32_t handle) { return HandleIndex(handle); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Slot {
        T value{};
        std::uint32_t generation = 0;
        bool live = false;
    };

    std::uint32_t HandleOf(std::size_t index) const {
        return (slots_[index].generation << kIndexBits) | static_cast<std::uint32_t>(index + 1);
    }

    std::size_t Find(std::uint32_t handle) const {
        if ((handle & kIndexMask) == 0)
            return kNone;
        const std::size_t index = IndexOf(handle);
        if (index >= slots_.size() || !slots_[index].live || HandleOf(index) != handle)
            return kNone;
        return index;
    }

    std::size_t Check(std::uint32_t handle) const {
        const std::size_t index = Find(handle);
        if (index == kNone) {
            throw std::invalid_argument(std::string("physics: no live ") + what_ + " with handle " +
                                        std::to_string(handle));
        }
        return index;
    }

    const char* what_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine::physics
