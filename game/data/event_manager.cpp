/*
 * Queues announced events and hands the oldest one to the subscribers of its type on each frame's
 * Update. The static calls reach the live bus through Instance() and either edit a subscriber list
 * or append to the queue; Dispatch later takes the head event and runs its receivers. Awake must
 * have created the slots before a type can be looked up. A delivery shares its list with the slot,
 * so edits to an existing list go through Writable.
 */
#include "game/data/event_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace Corvane {
namespace {

// Indexed by the enumerator's value, so the order must follow EventType: "VipChanged" stands at
// position 8.
constexpr std::string_view kNames[kEventTypeCount] = {
    "IapPurchased",         "ProfileReloaded",        "CharacterSkinChanged", "ThemeChanged",
    "CoinAmountChanged",    "KeyAmountChanged",       "LevelComplete",        "RestartLevel",
    "VipChanged",           "ConfigsLoaded",          "AvaibleItem",          "NewItem",
    "LevelPregressChanged", "ShowBackgroundGameplay", "BuyCharacter",
};

// The list of `slot` for a change: copied first while a delivery holds it.
std::vector<EventManager::Callback>& Writable(
    std::shared_ptr<std::vector<EventManager::Callback>>& slot) {
    // A count of 1 means that only the slot holds the list. During a delivery Dispatch holds it
    // too, so the slot moves to a copy; otherwise push_back could reallocate the vector under
    // Dispatch's loop. A second change in the same delivery finds the new copy unshared and edits
    // it in place.
    if (slot.use_count() > 1) {
        slot = std::make_shared<std::vector<EventManager::Callback>>(*slot);
    }
    return *slot;
}

}  // namespace

std::string ToString(EventType type) {
    const auto number = static_cast<std::int32_t>(type);
    if (number >= 0 && number < kEventTypeCount) {
        return std::string(kNames[number]);
    }
    return "EventType(" + std::to_string(number) + ")";
}

EventManager::EventManager() {
    _actions.reserve(kEventTypeCount);
}

// Adds one null slot per type. Until this has run the vector is empty and SlotOf throws for every
// type.
void EventManager::Awake() {
    for (int i = 0; i < kEventTypeCount; ++i) {
        _actions.emplace_back();
    }
}

EventManager::Subscribers& EventManager::SlotOf(std::vector<Subscribers>& actions, EventType type) {
    const auto index = static_cast<std::int64_t>(type);
    if (index < 0 || index >= static_cast<std::int64_t>(actions.size())) {
        throw std::out_of_range("event type " + std::to_string(index) + " is outside the " +
                                std::to_string(actions.size()) + " event types");
    }
    return actions[static_cast<std::size_t>(index)];
}

void EventManager::Subscribe(EventType type, const Callback& callback) {
    EventManager* bus = Instance();
    if (bus == nullptr) {
        return;
    }
    Subscribers& slot = SlotOf(bus->_actions, type);
    if (!slot) {
        slot = std::make_shared<std::vector<Callback>>(1, callback);
        return;
    }
    // Tested before Writable, so that a duplicate does not copy a list held by a delivery.
    if (std::find(slot->begin(), slot->end(), callback) != slot->end()) {
        return;
    }
    std::vector<Callback>& list = Writable(slot);
    // Entries of destroyed receivers are never called again; this is where they are let go.
    std::erase_if(list, [](const Callback& entry) { return !entry.Alive(); });
    list.push_back(callback);
}

void EventManager::Unsubscribe(EventType type, const Callback& callback) {
    EventManager* bus = Instance();
    if (bus == nullptr) {
        return;
    }
    Subscribers& slot = SlotOf(bus->_actions, type);
    if (!slot || std::find(slot->begin(), slot->end(), callback) == slot->end()) {
        return;
    }
    std::vector<Callback>& list = Writable(slot);
    // Dead entries go together with the match. A list left empty turns the slot back to null,
    // which Dispatch takes as having no receivers.
    std::erase_if(list, [&](const Callback& entry) { return entry == callback || !entry.Alive(); });
    if (list.empty()) {
        slot.reset();
    }
}

void EventManager::Annouce(EventType type, EventData data) {
    // The type is not checked here: a value outside the enumeration is queued, and SlotOf throws
    // for it at delivery, where Update logs it.
    if (EventManager* bus = Instance()) {
        bus->_events.emplace_back(type, std::move(data));
    }
}

void EventManager::Update() {
    // Read before Dispatch removes the event, because the messages below still need it. With an
    // empty queue the value is a mere placeholder.
    const EventType type = _events.empty() ? EventType{} : _events.front().Type();
    try {
        Dispatch();
    } catch (const std::exception& error) {
        engine::Log::Error("[EventManager] delivering " + ToString(type) +
                           " failed: " + error.what());
    } catch (...) {
        engine::Log::Error("[EventManager] delivering " + ToString(type) +
                           " failed with an unknown error");
    }
}

void EventManager::Dispatch() {
    if (_events.empty()) {
        return;
    }
    // Taken off the queue before any receiver runs, so an event whose subscriber throws is not
    // delivered again, and announcements made by receivers simply join the queue.
    const Event event = std::move(_events.front());
    _events.pop_front();
    // Held for the whole delivery: see Subscribers.
    const Subscribers receivers = SlotOf(_actions, event.Type());
    if (!receivers) {
        return;
    }
    for (const Callback& callback : *receivers) {
        // Tested just before each call, since an earlier receiver in this loop may have destroyed
        // a later one. One that was merely unsubscribed meanwhile is still in the held list and is
        // called.
        if (callback.Alive()) {
            callback(event.Data());
        }
    }
}

}  // namespace Corvane
