// Recording a session as a match script: the player's input, written in the script language's
// press, move, release, key and wait lines and timed in frames, so that playing the file back
// gives the same frames again.
//
// The script language plays one command a frame (a key takes two: down, then up), so the recorder
// does not copy the input as it comes: it queues it as commands and hands the game one command a
// frame, exactly the input that the file's line will play back. What the recorded session saw is
// what its replay sees. For the same reason the game is given each position as reading its line
// back yields it.
#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_source.h"
#include "platform/input/key.h"

namespace match {

class MatchRecorder final : public engine::InputSource {
public:
    // Opens `path` (replacing what is there) and writes the header: the recording mark, then each
    // of `header` as a comment line. Throws engine::Error naming the file when it cannot be
    // written. `armed` says when recording starts (the level is built, as for a script); until
    // then the player's pointer and keys are dropped, so that the replay starts from the same
    // frame.
    MatchRecorder(std::unique_ptr<engine::InputSource> player, const std::filesystem::path& path,
                  const std::vector<std::string>& header, std::function<bool()> armed);
    ~MatchRecorder() override;
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override;

    // Writes the idle frames since the last command, so that the replay ends on the session's last
    // frame, and closes the file. Later calls do nothing; the destructor calls it.
    void Finish();

    const std::filesystem::path& path() const { return path_; }

private:
    struct Command {
        enum class Kind { Press, Move, Release, ReleaseAt, Key };
        Kind kind = Kind::Move;
        engine::Vec2 at{};
        engine::Key key = engine::Key::Escape;
    };

    void Queue(const engine::InputEvent& event, std::vector<engine::InputEvent>& out);
    void Play(const Command& command, std::vector<engine::InputEvent>& out);
    void WriteIdle(int frames);
    void WriteLine(const std::string& line);

    std::unique_ptr<engine::InputSource> player_;
    std::filesystem::path path_;
    std::function<bool()> armed_;
    std::FILE* file_ = nullptr;
    std::vector<engine::InputEvent> incoming_;
    std::deque<Command> queue_;
    engine::Vec2 pointer_{};  // where the pointer is once every queued command has played
    bool keyHeld_ = false;    // the key of the last command goes up this frame
    engine::Key heldKey_ = engine::Key::Escape;
    int idle_ = 0;  // frames without a command since the last one, not yet written
};

}  // namespace match
