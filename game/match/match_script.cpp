/*
 * Reads a match script, one command a line, into a list of commands, and plays that list back as
 * input, frame by frame. Parse cuts a line into words and ParseLine checks them through Arguments,
 * so a malformed line fails before anything plays. The player's Poll then runs the current command
 * through Step, which adds input events or acts directly on a button or an ad, and says whether
 * the command has ended. Between frames the progress lives in step_, waited_ and aimed_, which
 * start afresh for each command.
 */
#include "game/match/match_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/base/error.h"
#include "platform/core/file_read.h"
#include "platform/core/scene_object.h"
#include "platform/core/text.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/sdk/sdk.h"
#include "platform/widgets/button.h"
#include "platform/widgets/graphic.h"

#include "game/frame/event_names.h"
#include "game/frame/event_stream.h"
#include "game/services/ads.h"

namespace {

// The words are views into `line`, so its text must outlive them. A carriage return counts as a
// blank: "press 10  20\r" gives "press", "10" and "20", and Windows line ends do not stick to the
// last word.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", i);
        if (start == std::string_view::npos) {
            break;
        }
        // The last word may have no blank after it; find_first_of then gives npos, which is cut
        // back to the line's length.
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        i = end;
    }
    return words;
}

// Reads the arguments of one line; every fault names the script, the line and the argument.
class Arguments {
public:
    Arguments(std::string_view script, int line, std::string_view text,
              std::vector<std::string_view> words)
        : script_(script), line_(line), text_(text), words_(std::move(words)) {}

    // Always throws, and callers rely on it: they go on to use the value they have just tested,
    // with no return after the call.
    [[noreturn]] void Fail(const std::string& what) const {
        std::ostringstream message;
        message << script_ << ":" << line_ << ": " << what << " (in " << engine::Quoted(text_)
                << ")";
        throw engine::ScriptError(message.str(), line_);
    }

    // The command takes between `least` and `most` arguments.
    void Expect(std::size_t least, std::size_t most) const {
        // words_[0] is the command itself and is not counted. Parse skips lines without words, so
        // the subtraction cannot wrap below zero.
        const std::size_t given = words_.size() - 1;
        if (given < least) {
            Fail(std::string(words_[0]) + " needs " + std::to_string(least) + " argument" +
                 (least == 1 ? "" : "s"));
        }
        // Names the first word too many: for "wait 5 6" with `most` 1 that is words_[2], the "6".
        if (given > most) {
            Fail("unexpected " + engine::Quoted(words_[most + 1]));
        }
    }

    bool Has(std::size_t index) const { return index < words_.size(); }
    std::string_view Word(std::size_t index) const { return words_[index]; }

    // Reads a double and narrows it to float, the same way the recorder reads its own lines back,
    // so that a recorded position replays as the same number. Changing one of the two means
    // changing the other.
    float Number(std::size_t index, const char* what) const {
        const std::string_view word = words_[index];
        double value = 0.0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up, so "12px" fails. from_chars also accepts "inf" and
        // "nan", which the finite test turns away.
        if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
            Fail(std::string(what) + " must be a number, not " + engine::Quoted(word));
        }
        return static_cast<float>(value);
    }

    // Reads into a long long, so that a number too large for an int still arrives intact and fails
    // the range test instead of wrapping. "2.5" fails earlier, since reading stops at the point.
    int Whole(std::size_t index, const char* what, int least, int most) const {
        const std::string_view word = words_[index];
        long long value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size()) {
            Fail(std::string(what) + " must be a whole number, not " + engine::Quoted(word));
        }
        if (value < least || value > most) {
            Fail(std::string(what) + " must be " +
                 (most == INT32_MAX
                      ? "at least " + std::to_string(least)
                      : "between " + std::to_string(least) + " and " + std::to_string(most)) +
                 ", not " + std::to_string(value));
        }
        return static_cast<int>(value);
    }

    engine::Vec2 Point(std::size_t index) const {
        return {Number(index, "x"), Number(index + 1, "y")};
    }

private:
    // Views into the text being parsed, valid only while it lives; ParseLine therefore copies the
    // words it keeps into strings.
    std::string_view script_;
    int line_;
    std::string_view text_;
    std::vector<std::string_view> words_;
};

// Fills just the fields its command uses and leaves the others at their defaults; Step reads them
// by kind. Argument counts are checked before the words are read, since Word and Number do not
// check their index.
MatchCommand ParseLine(const Arguments& args, std::string_view verb) {
    using Kind = MatchCommand::Kind;
    MatchCommand command;
    if (verb == "wait") {
        args.Expect(1, 1);
        command.kind = Kind::Wait;
        command.frames = args.Whole(1, "the number of frames", 0, INT32_MAX);
    } else if (verb == "press" || verb == "move") {
        args.Expect(2, 2);
        command.kind = verb == "press" ? Kind::Press : Kind::Move;
        command.from = args.Point(1);
    } else if (verb == "release") {
        args.Expect(0, 2);
        // Either no point or a whole one: "release 5" passes the first check, then fails here
        // because two arguments are needed.
        if (args.Has(1)) {
            args.Expect(2, 2);
            command.from = args.Point(1);
            command.placed = true;
        }
        command.kind = Kind::Release;
    } else if (verb == "drag") {
        args.Expect(4, 5);
        command.kind = Kind::Drag;
        command.from = args.Point(1);
        command.to = args.Point(3);
        // At least one frame, because StepDrag with 0 would end right after the press and leave
        // the pointer down.
        command.frames = args.Has(5) ? args.Whole(5, "the number of frames", 1, INT32_MAX)
                                     : MatchScript::kDefaultDragFrames;
    } else if (verb == "shoot") {
        args.Expect(1, 1);
        command.kind = Kind::Shoot;
        command.cell = args.Whole(1, "the cell", 0, 8);
    } else if (verb == "key") {
        args.Expect(1, 1);
        command.kind = Kind::Key;
        const std::optional<engine::Key> key = engine::KeyFromName(args.Word(1));
        if (!key) {
            args.Fail("unknown key " + engine::Quoted(args.Word(1)));
        }
        command.key = *key;
    } else if (verb == "click") {
        args.Expect(1, 1);
        command.kind = Kind::Click;
        command.object = std::string(args.Word(1));
    } else if (verb == "ad") {
        args.Expect(1, 2);
        command.kind = Kind::Ad;
        const std::string_view format = args.Word(1);
        if (format == "banner") {
            args.Expect(1, 1);
            command.adFormat = MatchCommand::AdFormat::Banner;
        } else {
            // The format is judged before the placement is asked for, so a misspelt format is
            // reported as such even when the placement is missing too.
            if (format == "interstitial") {
                command.adFormat = MatchCommand::AdFormat::Interstitial;
            } else if (format == "rewarded") {
                command.adFormat = MatchCommand::AdFormat::Rewarded;
            } else {
                args.Fail("unknown ad format " + engine::Quoted(format) +
                          " (interstitial, rewarded or banner)");
            }
            args.Expect(2, 2);
            command.placement = std::string(args.Word(2));
        }
    } else {
        args.Fail("unknown command " + engine::Quoted(verb));
    }
    return command;
}

// Where a drag of `frames` frames is after `step` of them.
engine::Vec2 Along(engine::Vec2 from, engine::Vec2 to, int step, int frames) {
    // The cast keeps the division from being a whole-number one, which would give 0 for every step
    // before the last. Step 1 of 4 from x 0 to x 100 gives 25.
    return from + (to - from) * (static_cast<float>(step) / static_cast<float>(frames));
}

// Asks for an ad as a game screen would, and reports the answer and the callback in the event
// stream: the callback may run inside the request, so its event can come first.
void RequestAd(const MatchCommand& command) {
    // The callbacks capture this string by value, so they can still run after the command is gone.
    const std::string placement = command.placement;
    if (command.adFormat == MatchCommand::AdFormat::Interstitial) {
        const bool shown = Corvane::Ads::ShowInterstitial(placement, [placement] {
            Corvane::EventStream::Emit(Corvane::events::kAdCallback,
                                       {{"format", "interstitial"}, {"placement", placement}});
        });
        Corvane::EventStream::Emit(
            Corvane::events::kAdRequested,
            {{"format", "interstitial"}, {"placement", placement}, {"shown", shown}});
        return;
    }
    Corvane::Ads::ShowRewardedVideo(placement, [placement](Corvane::RewardedVideoState state) {
        Corvane::EventStream::Emit(Corvane::events::kAdCallback,
                                   {{"format", "rewarded"},
                                    {"placement", placement},
                                    {"state", Corvane::ToString(state)}});
    });
    // This entry has no "shown" field, unlike the interstitial's; how the video went is told by
    // the state in the callback's entry.
    Corvane::EventStream::Emit(Corvane::events::kAdRequested,
                               {{"format", "rewarded"}, {"placement", placement}});
}

// Every live button on an object of that name, shown or not.
std::vector<engine::Button*> FindButtons(std::string_view name) {
    std::vector<engine::Button*> found;
    for (engine::SceneObject* object : engine::World::Current().objects()) {
        if (object != nullptr && !object->IsDestroyed() && object->name() == name) {
            if (engine::Button* button = object->GetComponent<engine::Button>()) {
                found.push_back(button);
            }
        }
    }
    return found;
}

// Where an object sits in its scene: "Football1/Canvas/Results/PanelDraw/ReplayButton".
std::string PathOf(const engine::SceneObject& object) {
    std::string path = object.name();
    // Climbs from the object to its root and puts each parent's name in front, so the path reads
    // from the root down.
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
        path = t->object().name() + "/" + path;
    }
    return path;
}

}  // namespace

MatchScript MatchScript::Parse(std::string_view file, std::string_view name) {
    const std::string_view text = engine::WithoutByteOrderMark(file);
    MatchScript script;
    script.name_ = std::string(name);
    // The mark counts only at the very start of the text, which is why a byte order mark is
    // removed first. A file shorter than the mark compares as different.
    script.recorded_ = text.substr(0, kRecordingMark.size()) == kRecordingMark;
    int lineNumber = 0;
    std::size_t start = 0;
    // With `<=`, text that ends in a line break yields one more, empty line, which is skipped
    // below. Without a final break, `end` is the text's length and the next start lies past it,
    // which ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        start = end + 1;
        // A comment may start anywhere in a line, so no argument can contain '#'. Error messages
        // quote the line without its comment.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        std::vector<std::string_view> words = Words(line);
        if (words.empty()) {
            continue;
        }
        // Taken before the words are moved away; it views the script's text, not the vector, so it
        // stays valid after the move.
        const std::string_view verb = words[0];
        const Arguments args(name, lineNumber, line, std::move(words));
        MatchCommand command = ParseLine(args, verb);
        command.line = lineNumber;
        // An own copy of the line, since faults found during play quote it long after the file's
        // text is gone. The line has a word, so the search cannot come back empty.
        command.text = std::string(line.substr(line.find_first_not_of(" \t")));
        while (!command.text.empty() &&
               (command.text.back() == ' ' || command.text.back() == '\t' ||
                command.text.back() == '\r')) {
            command.text.pop_back();
        }
        script.commands_.push_back(std::move(command));
    }
    return script;
}

MatchScript MatchScript::Load(const std::filesystem::path& path) {
    engine::FileRead read = engine::ReadWholeFile(path, engine::kScriptLimit);
    if (!read.ok()) {
        throw engine::ScriptError(read.problem, 0);
    }
    return Parse(read.text, path.string());
}

// The aimer is held by address and not owned, so it must outlive the player.
MatchScriptPlayer::MatchScriptPlayer(MatchScript script, ShotAimer& aimer)
    : script_(std::move(script)), aimer_(&aimer) {}

// Gives faults met during play the same form as those met by Arguments: script, line, problem,
// then the quoted command.
void MatchScriptPlayer::Fail(const MatchCommand& command, const std::string& what) const {
    throw engine::ScriptError(script_.name() + ":" + std::to_string(command.line) + ": " + what +
                                  " (in " + engine::Quoted(command.text) + ")",
                              command.line);
}

void MatchScriptPlayer::Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) {
    (void)now;
    // Commands that take no frame of their own (a wait of 0) give way at once.
    while (!finished()) {
        // Still refers to the command just played after next_ moves on, which the test of its kind
        // at the end of the loop relies on.
        const MatchCommand& command = script_.commands()[next_];
        if (!started_) {
            // A command may last many frames; the flag lets onCommand hear of it once, before its
            // first step.
            started_ = true;
            if (onCommand) {
                onCommand(command);
            }
        }
        bool ended = false;
        try {
            ended = Step(command, out);
        } catch (const engine::ScriptError& error) {
            // The fault is stored instead of leaving Poll, and next_ stays on the command that
            // failed.
            error_ = error;
            return;
        }
        if (!ended) {
            return;
        }
        // The next command starts from clean counters: Step takes step_ 0 as its first frame,
        // patience is counted per command, and each shot is aimed anew.
        ++next_;
        started_ = false;
        step_ = 0;
        waited_ = 0;
        aimed_ = false;
        // A command that played input this frame leaves the next one for the next frame.
        if (!out.empty() || command.kind != MatchCommand::Kind::Wait) {
            // A click or an ad adds nothing to `out`, so the kind is tested as well; they too use
            // up their frame.
            return;
        }
    }
}

// Plays one frame of a drag and tells whether it was the last. A drag of 3 frames takes four
// calls: the press, moves to one third and two thirds of the way, then the move to the end
// together with the release.
bool MatchScriptPlayer::StepDrag(const MatchCommand& command, engine::Vec2 from, engine::Vec2 to,
                                 std::vector<engine::InputEvent>& out) {
    // ParseLine sets no frame count for a shot, so it takes the default length.
    const int frames = command.kind == MatchCommand::Kind::Shoot ? MatchScript::kDefaultDragFrames
                                                                 : command.frames;
    if (step_ == 0) {
        out.push_back(engine::InputEvent::Down(from));
    } else if (step_ < frames) {
        out.push_back(engine::InputEvent::Move(Along(from, to, step_, frames)));
    } else {
        out.push_back(engine::InputEvent::Move(to));
        out.push_back(engine::InputEvent::Up(to));
    }
    ++step_;
    return step_ > frames;
}

// Plays one frame of the command and returns whether it has ended; on false the same command is
// stepped again at the next Poll.
bool MatchScriptPlayer::Step(const MatchCommand& command, std::vector<engine::InputEvent>& out) {
    using Kind = MatchCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
            // "wait 2" returns false twice and true at the third call, where Poll goes straight on
            // to the next command. So two frames pass without input, and a wait of 0 costs none.
            return step_++ >= command.frames;
        case Kind::Press:
            out.push_back(engine::InputEvent::Down(command.from));
            return true;
        case Kind::Move:
            out.push_back(engine::InputEvent::Move(command.from));
            return true;
        case Kind::Release: {
            if (command.placed) {
                // As the last frame of a drag: the pointer moves there and comes up.
                out.push_back(engine::InputEvent::Move(command.from));
                out.push_back(engine::InputEvent::Up(command.from));
                return true;
            }
            engine::InputEvent up;
            up.kind = engine::InputEvent::Kind::PointerUp;
            // With no point given, the event says that it carries no position.
            up.hasPosition = false;
            out.push_back(up);
            return true;
        }
        case Kind::Drag:
            return StepDrag(command, command.from, command.to, out);
        case Kind::Shoot:
            // Aims once, at the first frame a ball is ready, and keeps that shot for the whole
            // drag; the press goes out in the same frame.
            if (!aimed_) {
                if (!aimer_->ReadyToShoot()) {
                    // A reason why no ball will ever be ready fails the script at once, without
                    // using up the patience.
                    if (const std::string why = aimer_->WhyNeverReady(); !why.empty()) {
                        Fail(command, "cannot shoot: " + why);
                    }
                    if (++waited_ > kPatienceFrames) {
                        Fail(command, "no ball became ready to shoot within " +
                                          std::to_string(kPatienceFrames) + " frames");
                    }
                    return false;
                }
                try {
                    shot_ = aimer_->Aim(command.cell);
                } catch (const engine::Error& error) {
                    // Rethrown as a ScriptError with the script's line, the type Poll catches.
                    Fail(command, error.what());
                }
                aimed_ = true;
            }
            return StepDrag(command, shot_.press, shot_.release, out);
        case Kind::Key:
            // Down in the first frame, up in the second, the same two frames the recorder gives a
            // key.
            out.push_back(engine::InputEvent::KeyEvent(command.key, step_ == 0));
            return ++step_ == 2;
        case Kind::Click: {
            const std::vector<engine::Button*> buttons = FindButtons(command.object);
            if (buttons.empty()) {
                // The level may be between a reload and its new build.
                if (++waited_ > kUnknownButtonFrames) {
                    Fail(command, "unknown button " + engine::Quoted(command.object));
                }
                return false;
            }
            // Only a button the player could press: shown and taking clicks. Hidden panels may
            // hold buttons of the same name.
            std::vector<engine::Button*> shown;
            for (engine::Button* button : buttons) {
                if (button->isActiveAndEnabled() && button->IsInteractable()) {
                    shown.push_back(button);
                }
            }
            // Several candidates fail at once instead of one being picked; the paths tell buttons
            // of the same name apart.
            if (shown.size() > 1) {
                std::string names;
                for (const engine::Button* button : shown) {
                    names += (names.empty() ? "" : ", ") + PathOf(button->object());
                }
                Fail(command, std::to_string(shown.size()) + " shown buttons are named \"" +
                                  command.object + "\": " + names);
            }
            if (shown.empty()) {
                // waited_ is shared with the case of no such button, so frames spent there count
                // towards this limit too.
                if (++waited_ > kPatienceFrames) {
                    Fail(command, "button " + engine::Quoted(command.object) +
                                      " took no click within " + std::to_string(kPatienceFrames) +
                                      " frames");
                }
                return false;
            }
            // Calls the button itself, so no pointer event is played for a click.
            shown.front()->Click();
            return true;
        }
        case Kind::Ad:
            if (command.adFormat != MatchCommand::AdFormat::Banner) {
                // Ends in this frame without waiting for the callback, whose entry may come while
                // later commands play.
                RequestAd(command);
                return true;
            }
            // The game keeps its banner off (no screen allows one), so the network is asked
            // directly: load, then display as soon as it has one.
            if (step_++ == 0) {
                engine::sdk::Ads().LoadBanner();
                return false;
            }
            try {
                engine::sdk::Ads().DisplayBanner();
                return true;
            } catch (const std::exception&) {
                // An exception from DisplayBanner is taken as no banner yet, and the next Poll
                // tries again until the patience runs out.
                if (++waited_ > kPatienceFrames) {
                    Fail(command, "the ad network loaded no banner within " +
                                      std::to_string(kPatienceFrames) + " frames");
                }
                return false;
            }
    }
    // Each case above returns by itself; a kind without a case would count as ended.
    return true;
}
