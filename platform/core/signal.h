// A small multicast notification: subscribers are called in subscription order.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Id = std::uint64_t;

    Id Subscribe(std::function<void(Args...)> callback) {
        slots_.push_back({++lastId_, std::move(callback)});
        return lastId_;
    }
    void Unsubscribe(Id id) {
        std::erase_if(slots_, [id](const Slot& slot) { return slot.id == id; });
    }
    void Clear() { slots_.clear(); }
    std::size_t size() const { return slots_.size(); }

    // Subscribers added during the emission are called next time; removed ones still get this one.
    void Emit(Args... args) const {
        const auto slots = slots_;
        for (const auto& slot : slots) {
            slot.callback(args...);
        }
    }

private:
    struct Slot {
        Id id;
        std::function<void(Args...)> callback;
    };
    std::vector<Slot> slots_;
    Id lastId_ = 0;
};

}  // namespace engine
