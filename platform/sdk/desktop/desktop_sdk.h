// The desktop stand-ins for the outside services: everything they are told goes to a local event
// log in the data folder ("analytics.jsonl", one JSON object per line, marked by service), the
// remote store of texts is the optional "remote-config.json" there, the ad network is simulated
// after the optional "ads.json" there (desktop_ads.h), and the advertising identifier is a random
// identifier kept in the settings store.
#pragma once

#include <filesystem>

#include "platform/sdk/desktop/desktop_ads.h"
#include "platform/sdk/sdk.h"

namespace engine::sdk {

inline constexpr const char* kEventLogFileName = "analytics.jsonl";
inline constexpr const char* kRemoteConfigFileName = "remote-config.json";

// An empty `dataFolder` stands for none (the program's data folder could not be made): the
// services then keep no event log and read no settings file, and work as before otherwise.
Services CreateDesktopServices(const std::filesystem::path& dataFolder,
                               AdViewer viewer = AdViewer::Simulated);

}  // namespace engine::sdk
