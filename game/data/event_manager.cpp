#include "game/data/event_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Corvane {

EventManager::EventManager() {
    _actions.reserve(kEventTypeCount);
}

void EventManager::Awake() {
    for (int i = 0; i < kEventTypeCount; ++i) {
        _actions.emplace_back();
    }
}

std::vector<EventManager::Callback>& EventManager::Slot(std::vector<std::vector<Callback>>& actions,
                                                        EventType type) {
    const auto index = static_cast<std::int64_t>(type);
    if (index < 0 || index >= static_cast<std::int64_t>(actions.size())) {
        throw std::out_of_range("event type " + std::to_string(index) + " is outside the " +
                                std::to_string(actions.size()) + " event types");
    }
    std::vector<Callback>& slot = actions[static_cast<std::size_t>(index)];
    // A destroyed receiver's entry could otherwise be mistaken for a new receiver at its address.
    std::erase_if(slot, [](const Callback& callback) { return !callback.Alive(); });
    return slot;
}

void EventManager::Subscribe(EventType type, const Callback& callback) {
    EventManager* bus = Instance();
    if (bus == nullptr) {
        return;
    }
    std::vector<Callback>& slot = Slot(bus->_actions, type);
    if (std::find(slot.begin(), slot.end(), callback) == slot.end()) {
        slot.push_back(callback);
    }
}

void EventManager::Unsubscribe(EventType type, const Callback& callback) {
    EventManager* bus = Instance();
    if (bus == nullptr) {
        return;
    }
    std::vector<Callback>& slot = Slot(bus->_actions, type);
    const auto found = std::find(slot.begin(), slot.end(), callback);
    if (found != slot.end()) {
        slot.erase(found);
    }
}

void EventManager::Annouce(EventType type, EventData data) {
    if (EventManager* bus = Instance()) {
        bus->_events.emplace_back(type, std::move(data));
    }
}

void EventManager::Update() {
    Dispatch();
}

void EventManager::Dispatch() {
    if (_events.empty()) {
        return;
    }
    const Event event = std::move(_events.front());
    _events.pop_front();
    // A copy, so that callbacks may subscribe and unsubscribe while the event is delivered.
    const std::vector<Callback> receivers = Slot(_actions, event.Type());
    for (const Callback& callback : receivers) {
        if (callback.Alive()) {
            callback(event.Data());
        }
    }
}

}  // namespace Corvane
