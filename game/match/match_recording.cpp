#include "game/match/match_recording.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/base/error.h"
#include "platform/core/file_write.h"

#include "game/match/match_script.h"

namespace match {

namespace {

// Idle frames are written in lines of this many, so that a session killed while nobody plays
// leaves a file that replays up to a second before the kill. One frame is always kept back: the
// last wait of a script ends in the frame after its count, which is the session's last frame.
constexpr int kIdleLine = 60;

// A coordinate as a line holds it: the shortest text that reads back as the same number.
std::string Coordinate(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// The point that reading `x` and `y` back from a line yields, as the script's reader reads them.
engine::Vec2 AsRead(const std::string& x, const std::string& y) {
    const auto read = [](const std::string& text) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return static_cast<float>(value);
    };
    return {read(x), read(y)};
}

bool IsPrimary(const engine::InputEvent& event) {
    return event.pointer == engine::kPrimaryPointer && event.button == 0;
}

}  // namespace

MatchRecorder::MatchRecorder(std::unique_ptr<engine::InputSource> player,
                             const std::filesystem::path& path,
                             const std::vector<std::string>& header, std::function<bool()> armed)
    : player_(std::move(player)), path_(path), armed_(std::move(armed)) {
    engine::Result<std::FILE*> file = engine::OpenForWriting(path);
    if (!file) {
        throw engine::Error("cannot write the recording '" + path.string() + "': " + file.error());
    }
    file_ = *file;
    WriteLine(std::string(MatchScript::kRecordingMark));
    for (const std::string& line : header) {
        WriteLine("# " + line);
    }
}

MatchRecorder::~MatchRecorder() {
    Finish();
}

void MatchRecorder::Finish() {
    if (file_ == nullptr) {
        return;
    }
    if (idle_ > 1) {
        WriteIdle(idle_ - 1);
    }
    idle_ = 0;
    std::fclose(file_);
    file_ = nullptr;
}

void MatchRecorder::WriteLine(const std::string& line) {
    if (file_ == nullptr) {
        return;
    }
    // One write a line, flushed at once: a crash or a kill leaves whole lines only.
    const std::string text = line + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        throw engine::Error("cannot write the recording '" + path_.string() +
                            "': " + std::strerror(errno));
    }
}

void MatchRecorder::WriteIdle(int frames) {
    if (frames > 0) {
        WriteLine("wait " + std::to_string(frames));
    }
}

void MatchRecorder::Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) {
    incoming_.clear();
    if (player_) {
        player_->Poll(now, incoming_);
    }
    using Kind = engine::InputEvent::Kind;
    if (!armed_ || !armed_()) {
        // Nothing of the player's reaches the game before the recording starts; the screen's size
        // is no input of the player's and always goes through.
        for (const engine::InputEvent& event : incoming_) {
            if (event.kind == Kind::ScreenSize) {
                out.push_back(event);
            }
        }
        return;
    }
    for (const engine::InputEvent& event : incoming_) {
        Queue(event, out);
    }
    if (keyHeld_) {
        keyHeld_ = false;
        out.push_back(engine::InputEvent::KeyEvent(heldKey_, false));
        return;
    }
    if (queue_.empty()) {
        if (++idle_ > kIdleLine) {
            WriteIdle(kIdleLine);
            idle_ -= kIdleLine;
        }
        return;
    }
    WriteIdle(idle_);
    idle_ = 0;
    const Command command = queue_.front();
    queue_.pop_front();
    Play(command, out);
}

void MatchRecorder::Queue(const engine::InputEvent& event, std::vector<engine::InputEvent>& out) {
    using Kind = engine::InputEvent::Kind;
    switch (event.kind) {
        case Kind::ScreenSize:
            out.push_back(event);
            return;
        case Kind::KeyDown:
            queue_.push_back({Command::Kind::Key, {}, event.key});
            return;
        case Kind::KeyUp:
            // A recorded key is pressed and let go in the two frames of its line.
            return;
        case Kind::PointerDown:
            if (IsPrimary(event)) {
                queue_.push_back({Command::Kind::Press, event.position});
                pointer_ = event.position;
            }
            return;
        case Kind::PointerMove:
            if (event.pointer != engine::kPrimaryPointer || event.position == pointer_) {
                return;
            }
            // Moves between two other commands come to the same thing as the last of them.
            if (!queue_.empty() && queue_.back().kind == Command::Kind::Move) {
                queue_.back().at = event.position;
            } else {
                queue_.push_back({Command::Kind::Move, event.position});
            }
            pointer_ = event.position;
            return;
        case Kind::PointerUp:
        case Kind::PointerCancel:
            if (!IsPrimary(event)) {
                return;
            }
            if (event.kind == Kind::PointerUp && event.hasPosition && !queue_.empty() &&
                queue_.back().kind == Command::Kind::Move) {
                // The end of a drag: the last move and the release in one frame, as they came.
                queue_.back() = {Command::Kind::ReleaseAt, event.position};
            } else if (event.kind == Kind::PointerUp && event.hasPosition &&
                       event.position != pointer_) {
                queue_.push_back({Command::Kind::ReleaseAt, event.position});
            } else {
                queue_.push_back({Command::Kind::Release});
            }
            pointer_ =
                event.kind == Kind::PointerUp && event.hasPosition ? event.position : pointer_;
            return;
    }
}

void MatchRecorder::Play(const Command& command, std::vector<engine::InputEvent>& out) {
    switch (command.kind) {
        case Command::Kind::Press:
        case Command::Kind::Move:
        case Command::Kind::ReleaseAt: {
            const std::string x = Coordinate(command.at.x);
            const std::string y = Coordinate(command.at.y);
            const engine::Vec2 at = AsRead(x, y);
            if (command.kind == Command::Kind::Press) {
                WriteLine("press " + x + " " + y);
                out.push_back(engine::InputEvent::Down(at));
            } else if (command.kind == Command::Kind::Move) {
                WriteLine("move " + x + " " + y);
                out.push_back(engine::InputEvent::Move(at));
            } else {
                WriteLine("release " + x + " " + y);
                out.push_back(engine::InputEvent::Move(at));
                out.push_back(engine::InputEvent::Up(at));
            }
            return;
        }
        case Command::Kind::Release: {
            WriteLine("release");
            engine::InputEvent up;
            up.kind = engine::InputEvent::Kind::PointerUp;
            up.hasPosition = false;
            out.push_back(up);
            return;
        }
        case Command::Kind::Key:
            WriteLine("key " + std::string(engine::KeyName(command.key)));
            out.push_back(engine::InputEvent::KeyEvent(command.key, true));
            keyHeld_ = true;
            heldKey_ = command.key;
            return;
    }
}

}  // namespace match
