// Keys and tokens issued by the outside services for this app. They are build settings
// (game/services/CMakeLists.txt), so that a build for another app id needs no code change.
#pragma once

#include <string_view>

namespace Corvane {

extern const std::string_view kBuiltInAdNetworkAppKey;
extern const std::string_view kAttributionAppToken;
extern const std::string_view kAttributionRwClicked;
extern const std::string_view kAttributionRwShown;
extern const std::string_view kAttributionRwWatched;
// The developer menu's reveal: ten corners (TL, TR, BL, BR) separated by spaces, checked by CMake.
extern const std::string_view kCheatRevealSequence;
// The ad mediation SDK's name, as the second analytics service receives it with advertising events.
extern const std::string_view kAdSdkName;

}  // namespace Corvane
