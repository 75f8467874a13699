// Scripted play: a list of commands, one a line, that the headless program plays one after the
// other as the pointer, the keyboard and the result buttons would. The language is described in
// docs/headless.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_source.h"
#include "platform/input/key.h"
#include "platform/input/script.h"

struct MatchCommand {
    enum class Kind { Wait, Press, Move, Release, Drag, Shoot, Key, Click, Ad };
    enum class AdFormat { Interstitial, Rewarded, Banner };

    Kind kind = Kind::Wait;
    int line = 0;
    std::string text;     // the line as written, for messages
    int frames = 0;       // Wait; Drag: frames from the press to the release
    engine::Vec2 from{};  // Press, Move, Drag; Release when `placed`
    bool placed = false;  // Release: at `from`, not where the pointer is
    engine::Vec2 to{};    // Drag
    int cell = 0;         // Shoot
    engine::Key key = engine::Key::Escape;
    std::string object;                          // Click
    AdFormat adFormat = AdFormat::Interstitial;  // Ad
    std::string placement;                       // Ad, but for banners
};

class MatchScript {
public:
    static constexpr int kDefaultDragFrames = 10;
    // The first line of a session that the game recorded (game/match/match_recording.h).
    static constexpr std::string_view kRecordingMark = "# noughts recording";

    // Throws engine::ScriptError; `name` is used in its messages.
    static MatchScript Parse(std::string_view text, std::string_view name = "script");
    static MatchScript Load(const std::filesystem::path& path);

    const std::string& name() const { return name_; }
    const std::vector<MatchCommand>& commands() const { return commands_; }
    // Whether the script is a recorded session (it starts with kRecordingMark).
    bool recorded() const { return recorded_; }

private:
    std::string name_;
    bool recorded_ = false;
    std::vector<MatchCommand> commands_;
};

// A drag that the side to play can make: the press on its ball and the release.
struct ShotDrag {
    engine::Vec2 press{};
    engine::Vec2 release{};
};

// What "shoot" needs from the match. The real one stands on the live match and the aim solver.
class ShotAimer {
public:
    virtual ~ShotAimer() = default;
    // The side to play has a ball that takes a drag now.
    virtual bool ReadyToShoot() = 0;
    // Why no ball can become ready any more (the match is decided), or empty.
    virtual std::string WhyNeverReady() = 0;
    // The drag that makes the side to play mark `cell`; throws engine::Error when none is
    // found.
    virtual ShotDrag Aim(int cell) = 0;
};

// Plays a script as the input source of the frame: each poll is one frame. A command starts in
// the frame after the previous one ended. A command that cannot be carried out stops the script
// with an error (see error()); the events already played stand.
class MatchScriptPlayer : public engine::InputSource {
public:
    // Frames that "shoot" waits for a ready ball, and "click" for its button to take clicks.
    static constexpr int kPatienceFrames = 60 * 30;
    // Frames that "click" looks for a button of that name before it calls the name unknown.
    static constexpr int kUnknownButtonFrames = 60 * 5;

    MatchScriptPlayer(MatchScript script, ShotAimer& aimer);

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override;

    // Every command has been played, or one failed.
    bool finished() const { return next_ >= script_.commands().size() || error_.has_value(); }
    const std::optional<engine::ScriptError>& error() const { return error_; }

    // Called when a command starts, with the command (for the event stream).
    std::function<void(const MatchCommand&)> onCommand;

private:
    // Plays this frame's part of the current command; true when it has ended.
    bool Step(const MatchCommand& command, std::vector<engine::InputEvent>& out);
    bool StepDrag(const MatchCommand& command, engine::Vec2 from, engine::Vec2 to,
                  std::vector<engine::InputEvent>& out);
    [[noreturn]] void Fail(const MatchCommand& command, const std::string& what) const;

    MatchScript script_;
    ShotAimer* aimer_;
    std::size_t next_ = 0;
    bool started_ = false;
    int step_ = 0;    // frames the current command has played
    int waited_ = 0;  // frames "shoot" or "click" has waited
    bool aimed_ = false;
    ShotDrag shot_;
    std::optional<engine::ScriptError> error_;
};
