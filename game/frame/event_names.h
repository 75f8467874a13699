// The names of the event stream's records, each defined once. A record is emitted and matched by
// its constant (`EventStream::Emit(events::kSceneLoaded, ...)`, `event.name ==
// events::kLevelBuilt`), so a mistyped name fails to build instead of silently never matching. The
// text is what the headless program prints in "event" (docs/headless.md lists the fields of each).
//
// To add an event: add one constant below, in its group, and its line to docs/headless.md.
#pragma once

#include <string_view>

namespace Corvane {

// A record's name: the text that goes on the wire, kept in a type of its own so that a plain
// string cannot stand in for one. Only constants with static storage are made (the text is not
// copied).
class EventName {
public:
    explicit constexpr EventName(std::string_view text) : text_(text) {}
    constexpr std::string_view text() const { return text_; }
    friend constexpr bool operator==(EventName a, EventName b) { return a.text_ == b.text_; }

private:
    std::string_view text_;
};

namespace events {

// Scenes, views and shields (game/frame).
inline constexpr EventName kSceneLoadRequested{"scene_load_requested"};
inline constexpr EventName kSceneLoadStarted{"scene_load_started"};
inline constexpr EventName kSceneLoadFailed{"scene_load_failed"};
inline constexpr EventName kSceneLoaded{"scene_loaded"};
inline constexpr EventName kSceneUnloaded{"scene_unloaded"};
inline constexpr EventName kViewOpened{"view_opened"};
inline constexpr EventName kViewClosed{"view_closed"};
inline constexpr EventName kShieldShown{"shield_shown"};
inline constexpr EventName kShieldHidden{"shield_hidden"};

// The start-up sequence and the gameplay scene (game/frame/startup).
inline constexpr EventName kStartupState{"startup_state"};
inline constexpr EventName kLevelBuilt{"level_built"};
inline constexpr EventName kLevelBuildFailed{"level_build_failed"};

// The developer menu and the experiments (game/services).
inline constexpr EventName kCheatMenuShown{"cheat_menu_shown"};
inline constexpr EventName kExperimentAssigned{"experiment_assigned"};
inline constexpr EventName kExperimentChanged{"experiment_changed"};

// The match (game/match).
inline constexpr EventName kBallCreated{"ball_created"};
inline constexpr EventName kCellMarked{"cell_marked"};
inline constexpr EventName kResult{"result"};
inline constexpr EventName kPanelShown{"panel_shown"};
inline constexpr EventName kLevelReload{"level_reload"};
inline constexpr EventName kPress{"press"};
inline constexpr EventName kRelease{"release"};
inline constexpr EventName kKickCommitted{"kick_committed"};
inline constexpr EventName kKickWithdrawn{"kick_withdrawn"};
inline constexpr EventName kThrowStarted{"throw_started"};
inline constexpr EventName kLaunch{"launch"};
inline constexpr EventName kBallDestroyed{"ball_destroyed"};
inline constexpr EventName kOpponentMove{"opponent_move"};

// Advertising: the ad network's answers, and the requests a script makes (game/match/match_script).
inline constexpr EventName kAdLoaded{"ad_loaded"};
inline constexpr EventName kAdShown{"ad_shown"};
inline constexpr EventName kAdClosed{"ad_closed"};
inline constexpr EventName kAdFailed{"ad_failed"};
inline constexpr EventName kAdReward{"ad_reward"};
inline constexpr EventName kAdRequested{"ad_requested"};
inline constexpr EventName kAdCallback{"ad_callback"};

// The headless program (app/noughts).
inline constexpr EventName kScriptCommand{"script_command"};
inline constexpr EventName kAnalyticsEvent{"analytics_event"};
// The device behind the bridge was asked to vibrate, or to show a toast.
inline constexpr EventName kVibrate{"vibrate"};
inline constexpr EventName kToast{"toast"};

}  // namespace events

}  // namespace Corvane
