// The frame-level event stream: one record per thing worth following in a run (a scene loaded, a
// view opened, a shield shown, the start-up moving on, a level built, ...), stamped with the frame
// number and the game time. The headless program prints it as JSON lines (docs/headless.md); tests
// subscribe to it to see the order of a boot. Any game module may add its own events.
//
//     Corvane::EventStream::Emit(Corvane::events::kCellMarked, {{"cell", 4}, {"sign", "X"}});
//
// The names are the constants of game/frame/event_names.h, one definition each.
// Emit does nothing while nobody listens, so events cost nothing in a normal run; where building
// the fields is costly, test EventStream::active() first. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/frame/event_names.h"

namespace Corvane {

using EventValue = std::variant<std::int64_t, double, bool, std::string>;

// One named value of an event. The constructors keep a string literal from turning into a bool.
struct EventField {
    EventField(std::string_view k, int v) : key(k), value(std::int64_t{v}) {}
    EventField(std::string_view k, std::int64_t v) : key(k), value(v) {}
    EventField(std::string_view k, double v) : key(k), value(v) {}
    EventField(std::string_view k, float v) : key(k), value(double{v}) {}
    EventField(std::string_view k, bool v) : key(k), value(v) {}
    EventField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    EventField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
    EventField(std::string_view k, std::string v) : key(k), value(std::move(v)) {}

    std::string key;
    EventValue value;
};

struct FrameEvent {
    std::int64_t frame = 0;  // engine::Time::frameCount() when it happened; 0 before the first
    double time = 0;         // game time at the start of that frame, in seconds
    EventName name{""};
    std::vector<EventField> fields;

    // The field's value, or nullptr.
    const EventValue* Find(std::string_view key) const;
    // The text of a string field, or "" when it is absent or not a string.
    std::string Text(std::string_view key) const;
};

class EventStream {
public:
    using Listener = std::function<void(const FrameEvent&)>;
    using Id = std::uint64_t;

    // Listeners are called in subscription order. The statics reset removes them all.
    static Id Subscribe(Listener listener);
    static void Unsubscribe(Id id);
    static bool active();

    static void Emit(EventName name, std::initializer_list<EventField> fields = {});
    static void Emit(EventName name, std::vector<EventField> fields);

    // {"frame":12,"time":0.183,"event":"scene_loaded","scene":"Gameplay"}: one line, no line
    // break, the time rounded to the millisecond, text escaped as JSON requires.
    static std::string ToJson(const FrameEvent& event);
};

}  // namespace Corvane
