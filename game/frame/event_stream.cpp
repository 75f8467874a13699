/*
 * Hands each emitted record to the current listeners and can turn a record into JSON. Emit stamps
 * the name and fields with the engine's frame count and time, then calls the listeners one after
 * another before it returns. The static methods share one list of subscriptions, kept without a
 * lock. ToJson builds its line with the Append helpers, which add to the end of the same string.
 */
#include "game/frame/event_stream.h"

#include <charconv>
#include <cmath>

#include "platform/core/statics.h"
#include "platform/core/time.h"

namespace Corvane {

namespace {

struct Subscription {
    EventStream::Id id;
    EventStream::Listener listener;
};

// The list sits inside a function so that it is built on first use, whatever order the program's
// static objects are initialised in.
std::vector<Subscription>& Listeners() {
    static std::vector<Subscription> listeners;
    return listeners;
}
// Raised before use, so the first id is 1. The statics reset leaves it alone: an id kept from
// before a reset cannot remove a later subscription.
EventStream::Id lastId = 0;

const engine::StaticReset resetListeners([] { Listeners().clear(); });

void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: bytes from 0x80 up would be negative and
                // pass for control characters. They are copied unchanged, so UTF-8 text survives.
                // Byte 0x1f gets the digits 001f.
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* const kHex = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += "null";  // JSON has no infinities
        return;
    }
    char buffer[64];
    // Negative decimals ask for the shortest text that reads back as the same double, so 2.0 gives
    // 2; with 3 decimals, 0.18349 gives 0.183. to_chars ignores the locale and writes no
    // terminating null, hence the append up to result.ptr.
    const auto result = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                     : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                     std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void AppendValue(std::string& out, const EventValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        AppendNumber(out, *d, -1);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else {
        AppendEscaped(out, std::get<std::string>(value));
    }
}

}  // namespace

// With a repeated key the first field wins, though ToJson writes them all. The pointer leads into
// this event's own fields and is good only as long as they are.
const EventValue* FrameEvent::Find(std::string_view key) const {
    for (const EventField& field : fields) {
        if (field.key == key)
            return &field.value;
    }
    return nullptr;
}

std::string FrameEvent::Text(std::string_view key) const {
    const EventValue* value = Find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string();
}

EventStream::Id EventStream::Subscribe(Listener listener) {
    Listeners().push_back({++lastId, std::move(listener)});
    return lastId;
}

void EventStream::Unsubscribe(Id id) {
    std::erase_if(Listeners(), [id](const Subscription& s) { return s.id == id; });
}

bool EventStream::active() {
    return !Listeners().empty();
}

void EventStream::Emit(EventName name, std::initializer_list<EventField> fields) {
    if (!active())
        return;
    Emit(name, std::vector<EventField>(fields));
}

void EventStream::Emit(EventName name, std::vector<EventField> fields) {
    if (!active())
        return;
    const FrameEvent event{engine::Time::frameCount(), engine::Time::timeAsDouble(), name,
                           std::move(fields)};
    // A listener may subscribe or unsubscribe others; this event goes to the ones of now.
    const auto listeners = Listeners();
    // If a listener emits in turn, that inner event reaches its listeners before the rest of this
    // loop sees the outer one.
    for (const Subscription& subscription : listeners)
        subscription.listener(event);
}

std::string EventStream::ToJson(const FrameEvent& event) {
    std::string out = "{\"frame\":" + std::to_string(event.frame) + ",\"time\":";
    AppendNumber(out, event.time, 3);
    out += ",\"event\":";
    AppendEscaped(out, event.name.text());
    for (const EventField& field : event.fields) {
        out += ',';
        AppendEscaped(out, field.key);
        out += ':';
        AppendValue(out, field.value);
    }
    out += '}';
    return out;
}

}  // namespace Corvane
