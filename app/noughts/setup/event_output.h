// The run's side of the frame's event stream: printing it (--events), and reporting what the game
// tells the outside services and the device as lines of the same stream.
#pragma once

#include <memory>
#include <ostream>

#include "platform/bridge/bridge.h"
#include "platform/sdk/sdk.h"

#include "game/frame/event_stream.h"

namespace noughts {

// While alive, writes every event to `out` as one JSON line, flushed, so that a reader sees each
// as it happens.
class EventPrinter {
public:
    explicit EventPrinter(std::ostream& out);
    ~EventPrinter();
    EventPrinter(const EventPrinter&) = delete;
    EventPrinter& operator=(const EventPrinter&) = delete;

private:
    Corvane::EventStream::Id id_;
};

// The same services, each event the game gives them reported in the stream first: backend events
// and design events with their name and parameters, advertising events with their action, and
// attribution events with their token; and the ad network's answers (ad_loaded, ad_shown,
// ad_closed, ad_failed, ad_reward), each before the game hears of it.
engine::sdk::Services ReportingEvents(engine::sdk::Services services);

// The same device, each vibration ("vibrate" with duration_ms and amplitude) and each toast shown
// ("toast" with its text) reported in the stream first.
std::shared_ptr<engine::bridge::Device> ReportingEvents(
    std::shared_ptr<engine::bridge::Device> device);

}  // namespace noughts
