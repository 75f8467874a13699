// The in-game event bus: announcements are queued and handed to the subscribers of their type on
// the bus's own per-frame update, one event per frame, in the order they were announced.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include "game/frame/singleton.h"

namespace Corvane {

enum class EventType : std::int32_t {
    IapPurchased = 0,
    ProfileReloaded = 1,
    CharacterSkinChanged = 2,
    ThemeChanged = 3,
    CoinAmountChanged = 4,
    KeyAmountChanged = 5,
    LevelComplete = 6,
    RestartLevel = 7,
    VipChanged = 8,
    ConfigsLoaded = 9,
    AvaibleItem = 10,
    NewItem = 11,
    LevelPregressChanged = 12,
    ShowBackgroundGameplay = 13,
    BuyCharacter = 14,
};
inline constexpr int kEventTypeCount = 15;

// The payload of an event: any value (a shared_ptr for an object), or none when empty.
using EventData = std::any;

class EventManager : public Singleton<EventManager> {
public:
    class Event {
    public:
        Event(EventType type, EventData data) : type_(type), data_(std::move(data)) {}
        EventType Type() const { return type_; }
        const EventData& Data() const { return data_; }

    private:
        EventType type_;
        EventData data_;
    };

    // A subscriber: a receiver's operation, or a free function. Two callbacks are equal when they
    // name the same receiver and operation (or the same function). A receiver that is a component
    // is held weakly: once it is destroyed its subscriptions are dropped instead of called. Any
    // other receiver is handed over as a shared_ptr and held by the bus while it is subscribed, so
    // that the bus never calls one that its owner has freed.
    class Callback {
    public:
        template <class R>
        requires std::is_base_of_v<engine::Component, R> Callback(
            R& receiver, void (R::*operation)(const EventData&))
            : receiver_(&receiver),
              type_(typeid(R)),
              call_([&receiver, operation](const EventData& data) { (receiver.*operation)(data); }),
              component_(&receiver),
              held_(true) {
            static_assert(sizeof(operation) <= sizeof(operation_));
            std::memcpy(operation_.data(), &operation, sizeof(operation));
        }
        template <class R>
        requires(!std::is_base_of_v<engine::Component, R>)
            Callback(std::shared_ptr<R> receiver, void (R::*operation)(const EventData&))
            : receiver_(receiver.get()),
              type_(typeid(R)),
              call_([receiver, operation](const EventData& data) {
                  ((*receiver).*operation)(data);
              }) {
            static_assert(sizeof(operation) <= sizeof(operation_));
            std::memcpy(operation_.data(), &operation, sizeof(operation));
        }
        Callback(void (*function)(const EventData&))
            : receiver_(nullptr), type_(typeid(void)), call_(function) {
            std::memcpy(operation_.data(), &function, sizeof(function));
        }

        // A component receiver is also told apart by its handle, so that a destroyed receiver's
        // entry never matches a new component that happens to live at the same address.
        bool operator==(const Callback& other) const {
            const engine::detail::Handle mine = component_.rawHandle();
            const engine::detail::Handle theirs = other.component_.rawHandle();
            return receiver_ == other.receiver_ && type_ == other.type_ &&
                   operation_ == other.operation_ && mine.index == theirs.index &&
                   mine.generation == theirs.generation;
        }
        // False once a component receiver has been destroyed.
        bool Alive() const { return !held_ || component_.get() != nullptr; }
        void operator()(const EventData& data) const { call_(data); }

    private:
        const void* receiver_;
        std::type_index type_;
        std::array<unsigned char, 2 * sizeof(void*)> operation_{};
        std::function<void(const EventData&)> call_;
        engine::Ref<engine::Component> component_;
        bool held_ = false;
    };

    EventManager();

    // Adds `callback` to the subscribers of `type` unless it is there already. A type outside the
    // enumeration throws std::out_of_range. Once the application quits, these three do nothing.
    static void Subscribe(EventType type, const Callback& callback);
    static void Unsubscribe(EventType type, const Callback& callback);
    // Queues an event; nothing is delivered here.
    static void Annouce(EventType type, EventData data = {});

    void Awake() override;
    // Delivers the event at the head of the queue, if any. A subscriber that throws ends that
    // event's delivery; the error is logged here and the next event goes out on the next frame,
    // so that one failing subscriber cannot stop the frame of every other component.
    void Update() override;

private:
    // An empty slot is null. A delivery holds its slot's list, so a subscriber that subscribes or
    // unsubscribes meanwhile changes a copy, and the event goes to the list as it was when its
    // delivery began; without a delivery in progress, changes are made in place.
    using Subscribers = std::shared_ptr<std::vector<Callback>>;

    static Subscribers& SlotOf(std::vector<Subscribers>& actions, EventType type);
    void Dispatch();

    std::vector<Subscribers> _actions;
    std::deque<Event> _events;
};

// The enumeration's name of `type` ("VipChanged"), or its number for a value outside it.
std::string ToString(EventType type);

}  // namespace Corvane
