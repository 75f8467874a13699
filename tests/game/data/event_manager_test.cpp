/*
 * Checks the event bus: announcing only queues an event, and each frame takes the oldest one and
 * calls the subscribers its type has at that moment. The subscribers here write what they receive
 * into one shared list, so a test subscribes, announces, runs frames and compares the whole list.
 * The list and the bus outlive a single test, which is why the fixture clears both. Later cases
 * cover receivers that are destroyed, fail or change the subscriptions during a delivery, and
 * calls made after the world has quit.
 */
#include "game/data/event_manager.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace Corvane {
namespace {

// What the subscribers saw, in order: "<who>:<event data or none>".
std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}

// The cast throws std::bad_any_cast for anything but a std::string, so tests that use these
// subscribers announce a std::string or no data at all.
std::string Describe(const EventData& data) {
    return data.has_value() ? std::any_cast<std::string>(data) : "none";
}

// Two methods on one receiver, with different marks in the list ("a:x" and "a/2:x"), let a test
// see that a subscription is identified by receiver and method together.
class Listener : public engine::Behaviour {
public:
    void OnFirst(const EventData& data) {
        Seen().push_back(object().name() + ":" + Describe(data));
    }
    void OnSecond(const EventData& data) {
        Seen().push_back(object().name() + "/2:" + Describe(data));
    }
};

void Free(const EventData& data) {
    Seen().push_back("free:" + Describe(data));
}

// The text of the exception is expected again in the log line of the failing subscriber test.
void Throws(const EventData&) {
    throw std::runtime_error("subscriber failed");
}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the test as well as after it, so subscriptions or queued events left by
        // other tests in this process cannot reach this one.
        engine::Statics::ResetAll();
        Seen().clear();
    }
    void TearDown() override { engine::Statics::ResetAll(); }

    // The world owns the component; the reference is good only until its object is destroyed.
    Listener& MakeListener(const std::string& name) {
        return world.CreateObject(name).AddComponent<Listener>();
    }
    // The frames after which Seen() has grown to `size`.
    std::vector<std::string> SeenAfterFrames(int frames) {
        // The list is not cleared between calls, so each expectation repeats the earlier entries
        // and adds the new one.
        world.RunFrames(frames);
        return Seen();
    }

    // Built before SetUp and destroyed after TearDown, so the statics are reset while the world
    // still exists.
    engine::World world;
};

using Callback = EventManager::Callback;
using Seq = std::vector<std::string>;

TEST_F(EventManagerTest, DeliversOneEventPerFrameInAnnouncementOrder) {
    EventManager::Subscribe(EventType::CoinAmountChanged, Callback(&Free));
    EventManager::Subscribe(EventType::VipChanged, Callback(&Free));
    EventManager::Annouce(EventType::CoinAmountChanged, std::string("a"));
    EventManager::Annouce(EventType::VipChanged, std::string("b"));
    EventManager::Annouce(EventType::CoinAmountChanged);
    EXPECT_TRUE(Seen().empty()) << "delivered while announcing";
    // Two types are mixed on purpose: the order is that of the announcements across all types, not
    // one queue per type.
    EXPECT_EQ(SeenAfterFrames(1), Seq{"free:a"});
    EXPECT_EQ(SeenAfterFrames(1), (Seq{"free:a", "free:b"}));
    EXPECT_EQ(SeenAfterFrames(1), (Seq{"free:a", "free:b", "free:none"}));
    // Three more frames with an empty queue add nothing.
    EXPECT_EQ(SeenAfterFrames(3).size(), 3u);
}

TEST_F(EventManagerTest, EventWithoutSubscribersIsDroppedInItsTurn) {
    EventManager::Subscribe(EventType::ConfigsLoaded, Callback(&Free));
    EventManager::Annouce(EventType::LevelComplete, std::string("nobody"));
    EventManager::Annouce(EventType::ConfigsLoaded, std::string("loaded"));
    // The event nobody wants still uses up its frame; the one behind it is not moved forward.
    EXPECT_TRUE(SeenAfterFrames(1).empty());
    EXPECT_EQ(SeenAfterFrames(1), Seq{"free:loaded"});
}

TEST_F(EventManagerTest, SubscriptionsAreKeptInOrderWithoutDuplicates) {
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    EventManager::Subscribe(EventType::NewItem, Callback(a, &Listener::OnFirst));
    EventManager::Subscribe(EventType::NewItem, Callback(b, &Listener::OnFirst));
    // Same receiver and method as the first subscription, so it is ignored and keeps its first
    // place. The next line differs in the method and the one after in the event type, so both are
    // added.
    EventManager::Subscribe(EventType::NewItem, Callback(a, &Listener::OnFirst));
    EventManager::Subscribe(EventType::NewItem, Callback(a, &Listener::OnSecond));
    EventManager::Subscribe(EventType::BuyCharacter, Callback(a, &Listener::OnFirst));
    EventManager::Annouce(EventType::NewItem, std::string("x"));
    EventManager::Annouce(EventType::BuyCharacter, std::string("y"));
    EXPECT_EQ(SeenAfterFrames(2), (Seq{"a:x", "b:x", "a/2:x", "a:y"}));

    Seen().clear();
    EventManager::Unsubscribe(EventType::NewItem, Callback(a, &Listener::OnFirst));
    EventManager::Unsubscribe(EventType::NewItem, Callback(&Free));       // never subscribed
    EventManager::Unsubscribe(EventType::ThemeChanged, Callback(&Free));  // empty slot
    EventManager::Annouce(EventType::NewItem, std::string("z"));
    EXPECT_EQ(SeenAfterFrames(1), (Seq{"b:z", "a/2:z"}));
}

TEST_F(EventManagerTest, SlotIsReadWhenTheEventIsDelivered) {
    Listener& a = MakeListener("a");
    EventManager::Subscribe(EventType::RestartLevel, Callback(a, &Listener::OnFirst));
    // Announced while only a is subscribed, but the list changes before the frame runs: the
    // delivery finds Free and no longer a.
    EventManager::Annouce(EventType::RestartLevel);
    EventManager::Subscribe(EventType::RestartLevel, Callback(&Free));
    EventManager::Unsubscribe(EventType::RestartLevel, Callback(a, &Listener::OnFirst));
    EXPECT_EQ(SeenAfterFrames(1), Seq{"free:none"});
}

TEST_F(EventManagerTest, DestroyedReceiverIsDroppedInsteadOfCalled) {
    Listener& gone = MakeListener("gone");
    MakeListener("kept");
    EventManager::Subscribe(EventType::ThemeChanged, Callback(gone, &Listener::OnFirst));
    world.Destroy(gone.object());
    // The frame completes the destruction. The lookup that follows can then find only the kept
    // listener, and the subscription of the one that is gone was never removed by hand.
    world.RunFrame();
    Listener& kept = *world.FindObjectOfType<Listener>();
    EventManager::Subscribe(EventType::ThemeChanged, Callback(kept, &Listener::OnFirst));
    EventManager::Annouce(EventType::ThemeChanged, std::string("t"));
    EXPECT_EQ(SeenAfterFrames(1), Seq{"kept:t"});
}

// A receiver that is no component cannot be watched for its end: the bus holds it while it is
// subscribed, so that its owner letting go of it never leaves the bus calling freed memory.
struct PlainReceiver {
    void On(const EventData& data) { Seen().push_back("plain:" + Describe(data)); }
};

TEST_F(EventManagerTest, APlainReceiverIsHeldByTheBusWhileSubscribed) {
    auto receiver = std::make_shared<PlainReceiver>();
    const std::weak_ptr<PlainReceiver> watch = receiver;
    EventManager::Subscribe(EventType::KeyAmountChanged, Callback(receiver, &PlainReceiver::On));
    // From here on the bus holds the only strong reference; the weak pointer watches without
    // keeping the receiver alive.
    receiver.reset();
    EventManager::Annouce(EventType::KeyAmountChanged, std::string("k"));
    EXPECT_EQ(SeenAfterFrames(1), Seq{"plain:k"});
    // lock() gives a temporary strong reference to name the receiver with. It ends with this
    // statement, so the check below holds only if the bus has let go as well.
    EventManager::Unsubscribe(EventType::KeyAmountChanged,
                              Callback(watch.lock(), &PlainReceiver::On));
    EXPECT_TRUE(watch.expired()) << "unsubscribing lets it go";
}

TEST_F(EventManagerTest, FailingSubscriberEndsThatDeliveryAndTheFrameGoesOn) {
    EventManager::Subscribe(EventType::IapPurchased, Callback(&Throws));
    EventManager::Subscribe(EventType::IapPurchased, Callback(&Free));
    EventManager::Subscribe(EventType::ProfileReloaded, Callback(&Free));
    EventManager::Annouce(EventType::IapPurchased, std::string("first"));
    EventManager::Annouce(EventType::ProfileReloaded, std::string("second"));
    engine::LogCapture log;
    // The exception ends the delivery before Free, the second subscriber, is reached, and the
    // event is not delivered again.
    EXPECT_TRUE(SeenAfterFrames(1).empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "[EventManager] delivering IapPurchased failed: subscriber failed"),
              1u);
    EXPECT_EQ(SeenAfterFrames(1), Seq{"free:second"});
    // Still one line after both frames: the second event went through without an error.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(EventManagerTest, TypeOutsideTheEnumerationIsRefused) {
    // The valid numbers are 0 to 14, so 15 is the first one past the end, -1 lies just below the
    // start and 1000 is far outside.
    for (int number : {15, -1, 1000}) {
        const auto type = static_cast<EventType>(number);
        EXPECT_THROW(EventManager::Subscribe(type, Callback(&Free)), std::out_of_range) << number;
        EXPECT_THROW(EventManager::Unsubscribe(type, Callback(&Free)), std::out_of_range) << number;
    }
    EventManager::Subscribe(EventType::NewItem, Callback(&Free));
    // Announcing does not throw, unlike subscribing: the bad number is queued and reported as an
    // error only when its turn comes in a frame.
    EventManager::Annouce(static_cast<EventType>(15));
    EventManager::Annouce(EventType::NewItem);
    engine::LogCapture log;
    world.RunFrame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "delivering EventType(15) failed: event type 15 is outside"));
    EXPECT_EQ(SeenAfterFrames(1), Seq{"free:none"}) << "the faulty event was consumed";
}

// Subscribers that change the subscriptions of the type being delivered.
class Rewirer : public engine::Behaviour {
public:
    void Late(const EventData& data) { Seen().push_back("late:" + Describe(data)); }
    // Makes all its changes while LevelComplete is being delivered: adds Late, then removes itself
    // and Free, which stands behind it in the list.
    void AddLateAndLeave(const EventData& data) {
        Seen().push_back("rewire:" + Describe(data));
        EventManager::Subscribe(EventType::LevelComplete, Callback(*this, &Rewirer::Late));
        EventManager::Unsubscribe(EventType::LevelComplete,
                                  Callback(*this, &Rewirer::AddLateAndLeave));
        EventManager::Unsubscribe(EventType::LevelComplete, Callback(&Free));
    }
};

TEST_F(EventManagerTest, ChangesDuringADeliveryApplyFromTheNextEvent) {
    Rewirer& rewirer = world.CreateObject("rewirer").AddComponent<Rewirer>();
    EventManager::Subscribe(EventType::LevelComplete, Callback(rewirer, &Rewirer::AddLateAndLeave));
    EventManager::Subscribe(EventType::LevelComplete, Callback(&Free));
    EventManager::Annouce(EventType::LevelComplete, std::string("1"));
    EventManager::Annouce(EventType::LevelComplete, std::string("2"));
    // Event 1 goes to the subscribers it started with, so Free is still called although it has
    // just been removed. Event 2 finds only Late.
    EXPECT_EQ(SeenAfterFrames(2), (Seq{"rewire:1", "free:1", "late:2"}));
}

TEST_F(EventManagerTest, AfterQuitTheBusIsGoneAndItsOperationsDoNothing) {
    EventManager::Subscribe(EventType::VipChanged, Callback(&Free));
    world.Quit();
    // Quit alone is followed by one more frame here, after which the bus has been destroyed.
    world.RunFrame();
    engine::LogCapture log;
    EventManager::Annouce(EventType::VipChanged);
    EventManager::Subscribe(EventType::VipChanged, Callback(&Free));
    EventManager::Unsubscribe(EventType::VipChanged, Callback(&Free));
    EXPECT_TRUE(SeenAfterFrames(2).empty());
    // One warning for each of the three calls above, and none of them brings the bus back.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Corvane.EventManager' already destroyed"), 3u);
}

TEST(EventType, NamesItsFifteenValuesInOrder) {
    EXPECT_EQ(ToString(EventType::IapPurchased), "IapPurchased");
    EXPECT_EQ(ToString(EventType::AvaibleItem), "AvaibleItem");
    EXPECT_EQ(static_cast<int>(EventType::AvaibleItem), 10);
    EXPECT_EQ(ToString(EventType::BuyCharacter), "BuyCharacter");
    // Ties the last name to the count, so a value added at the end without adjusting this test is
    // noticed.
    EXPECT_EQ(static_cast<int>(EventType::BuyCharacter), kEventTypeCount - 1);
    // A number without a name is printed as such instead of failing, which lets the error log name
    // a faulty event.
    EXPECT_EQ(ToString(static_cast<EventType>(-3)), "EventType(-3)");
}

}  // namespace
}  // namespace Corvane
