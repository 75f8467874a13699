// Follows the event stream of a match and pairs each release with what its ball did: the cell that
// the release's preview ended in and the cell the ball then marked (-1 for none).
#pragma once

#include <string>
#include <vector>

#include "game/frame/event_stream.h"

namespace match_test {

struct LoggedShot {
    double dx = 0;
    double dy = 0;
    int previewCell = -1;
    int markedCell = -1;
};

class ShotLog {
public:
    ShotLog() {
        id_ = Corvane::EventStream::Subscribe([this](const Corvane::FrameEvent& event) {
            if (event.name == Corvane::events::kRelease) {
                shots.push_back({Number(event, "dx"), Number(event, "dy"),
                                 static_cast<int>(Number(event, "preview_cell")), -1});
            } else if (event.name == Corvane::events::kCellMarked && !shots.empty() &&
                       shots.back().markedCell < 0) {
                shots.back().markedCell = static_cast<int>(Number(event, "cell"));
            }
        });
    }
    ~ShotLog() { Corvane::EventStream::Unsubscribe(id_); }
    ShotLog(const ShotLog&) = delete;
    ShotLog& operator=(const ShotLog&) = delete;

    std::vector<LoggedShot> shots;

private:
    static double Number(const Corvane::FrameEvent& event, const char* key) {
        const Corvane::EventValue* value = event.Find(key);
        if (value == nullptr) {
            return -1;
        }
        if (const auto* whole = std::get_if<std::int64_t>(value)) {
            return static_cast<double>(*whole);
        }
        const auto* real = std::get_if<double>(value);
        return real != nullptr ? *real : -1;
    }

    Corvane::EventStream::Id id_ = 0;
};

}  // namespace match_test
