// The desktop services' shared log: one JSON object per call, marked by service, appended to
// "analytics.jsonl" in the data folder. Written from the main thread and from the analytics
// backend's worker.
#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/storage/json.h"

namespace engine::sdk::detail {

class EventLog {
public:
    // An empty path keeps nothing.
    explicit EventLog(std::filesystem::path path) : path_(std::move(path)) {}

    void Write(std::string_view service, std::string_view call,
               storage::JsonValue::Object fields = {});

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    bool warned_ = false;
};

}  // namespace engine::sdk::detail
