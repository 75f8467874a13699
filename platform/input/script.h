// Scripted input: a timeline of presses, moves, releases, touches and keys at given frames or
// times. Tests and the headless program drive the game with it. The language is described in
// docs/input-scripts.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/input/input_source.h"

namespace engine {

// A script that cannot be read, or a command of a match script (game/match/match_script.h) that
// cannot be carried out: the message names the script, the line and what is wrong.
class ScriptError : public Error {
public:
    ScriptError(const std::string& message, int line) : Error(message), line_(line) {}
    // The line at fault, from 1; 0 when the file could not be read at all.
    int line() const { return line_; }

private:
    int line_;
};

class InputScript {
public:
    enum class Timing { Frame, Time };

    struct Entry {
        Timing timing = Timing::Frame;
        // The frame number, or the time in seconds, at which the entry's line comes due.
        double at = 0.0;
        // Frames after that moment (the later steps of a drag or a tap).
        int frameOffset = 0;
        InputEvent event;
    };

    // Throws ScriptError; `name` is used in its messages.
    static InputScript Parse(std::string_view text, std::string_view name = "input script");
    static InputScript Load(const std::filesystem::path& path);

    void Add(Timing timing, double at, InputEvent event, int frameOffset = 0);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Plays a script: each entry's event is reported by the first poll at or after its moment,
// entries due in the same poll in script order.
class ScriptedInputSource : public InputSource {
public:
    explicit ScriptedInputSource(InputScript script);

    void Poll(const InputClock& now, std::vector<InputEvent>& out) override;
    // Every entry has been reported.
    bool finished() const { return next_ == pending_.size(); }

private:
    struct Pending {
        InputScript::Entry entry;
        bool sent = false;
        bool armed = false;  // its moment has come; the frame offset now counts from armedAt
        std::int64_t armedAt = 0;
    };
    std::vector<Pending> pending_;
    std::size_t next_ = 0;  // entries before this one have all been sent
};

}  // namespace engine
