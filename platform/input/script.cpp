/*
 * Reads a text script of input and plays it back as events, frame by frame. Parse turns each line
 * into one or more entries, each with a moment, an event and an offset in frames, and throws
 * ScriptError at the first line it cannot accept. Gestures such as tap and drag are expanded here,
 * so playback deals in single events. ScriptedInputSource then hands out each entry once, in
 * script order among those due at a poll, when its moment has come and its offset has passed.
 */
#include "platform/input/script.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

#include "platform/core/file_read.h"
#include "platform/core/text.h"

namespace engine {
namespace {

constexpr double kTimeEpsilon = 1e-6;
// A drag is expanded into one move per frame when it is read; a minute at 60 frames per second is
// far more than any gesture, and keeps a typo from expanding into gigabytes.
constexpr std::int64_t kMaxDragFrames = 3600;

// Counting '\r' as a blank lets files with Windows line ends parse alike. The words are views into
// the line, so its text must outlive them.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// Parses one script line into entries; knows the moments of the previous lines for "+N".
class LineParser {
public:
    // Name, text and words are kept as views; the caller's buffers must live as long as the
    // parser.
    LineParser(std::string_view name, int lineNumber, std::string_view text,
               std::vector<std::string_view> words)
        : name_(name), lineNumber_(lineNumber), text_(text), words_(std::move(words)) {}

    // Being noreturn, it lets the checks below go straight on to use a value once the bad case has
    // been handed to it.
    [[noreturn]] void Fail(const std::string& what) const {
        std::ostringstream message;
        message << name_ << ":" << lineNumber_ << ": " << what << " (in " << Quoted(text_) << ")";
        throw ScriptError(message.str(), lineNumber_);
    }

    std::string_view Word(std::size_t index, const char* expected) const {
        if (index >= words_.size()) {
            Fail(std::string("missing ") + expected);
        }
        return words_[index];
    }

    // The whole word must be consumed, so "12px" fails at the p. from_chars accepts "inf" and
    // "nan", hence the isfinite test, and it takes no leading plus sign, which is why Parse strips
    // the one of a relative moment first.
    double Number(std::size_t index, const char* what) const {
        std::string_view word = Word(index, what);
        double value = 0.0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
            Fail(std::string(what) + " must be a number, not " + Quoted(word));
        }
        return value;
    }

    // "1.5" is refused because parsing stops at the point, and a value too large for 64 bits comes
    // back as an error instead of wrapping.
    std::int64_t Integer(std::size_t index, const char* what, std::int64_t minimum) const {
        std::string_view word = Word(index, what);
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size()) {
            Fail(std::string(what) + " must be a whole number, not " + Quoted(word));
        }
        if (value < minimum) {
            Fail(std::string(what) + " must be at least " + std::to_string(minimum));
        }
        return value;
    }

    // Braced initialisers are evaluated left to right, so a missing x is reported before a missing
    // y.
    Vec2 Point(std::size_t index) const {
        return {static_cast<float>(Number(index, "x")), static_cast<float>(Number(index + 1, "y"))};
    }

    // Counts the words of the whole line, moment and action included: "frame 10 press 5 6" has 5.
    // With too many, the message names the first surplus word.
    void ExpectCount(std::size_t count) const {
        if (words_.size() > count) {
            Fail("unexpected " + Quoted(words_[count]));
        }
        if (words_.size() < count) {
            Fail("too few arguments");
        }
    }

    // The optional trailing point of release/up: none, or exactly x and y.
    std::optional<Vec2> OptionalPoint(std::size_t index) const {
        if (words_.size() == index) {
            return std::nullopt;
        }
        // A lone x fails inside Point as a missing y.
        Vec2 point = Point(index);
        ExpectCount(index + 2);
        return point;
    }

    std::size_t size() const { return words_.size(); }

private:
    std::string_view name_;
    int lineNumber_;
    std::string_view text_;
    std::vector<std::string_view> words_;
};

InputEvent Event(InputEvent::Kind kind, int line, int pointer = kPrimaryPointer, Vec2 at = {},
                 bool hasPosition = true) {
    InputEvent event;
    event.kind = kind;
    event.pointer = pointer;
    event.position = at;
    event.hasPosition = hasPosition;
    event.sourceLine = line;
    return event;
}

}  // namespace

// Entries are kept in the order added and not sorted by moment; Poll copes with lines whose
// moments run backwards.
void InputScript::Add(Timing timing, double at, InputEvent event, int frameOffset) {
    entries_.push_back({timing, at, frameOffset, event});
}

InputScript InputScript::Parse(std::string_view file, std::string_view name) {
    const std::string_view text = WithoutByteOrderMark(file);
    InputScript script;
    // Frame lines and time lines count separately: "time +1" goes from the last time line, even if
    // frame lines stand between them.
    std::optional<double> lastFrame;
    std::optional<double> lastTime;
    int lineNumber = 0;
    std::size_t start = 0;
    // Start equal to the size is still a line, the empty one after a final newline. The loop ends
    // because start becomes size + 1 after the last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so that messages match the line
        // numbers of the file.
        ++lineNumber;
        std::string_view content = line.substr(0, line.find('#'));
        std::vector<std::string_view> words = SplitWords(content);
        if (words.empty()) {
            continue;
        }
        // Only the text shown in messages is trimmed; the words have already been split off.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        // The words are copied, not moved, because words[0] is read again below.
        LineParser p(name, lineNumber, line, words);

        // The moment.
        Timing timing = Timing::Frame;
        if (words[0] == "frame") {
            timing = Timing::Frame;
        } else if (words[0] == "time") {
            timing = Timing::Time;
        } else {
            p.Fail("a line starts with \"frame\" or \"time\", not " + Quoted(words[0]));
        }
        std::string_view when = p.Word(1, timing == Timing::Frame ? "frame number" : "time");
        // SplitWords yields no empty words, so front() has a character to read.
        bool relative = when.front() == '+';
        std::optional<double>& last = timing == Timing::Frame ? lastFrame : lastTime;
        if (relative && !last) {
            p.Fail(Quoted(when) + " needs an earlier " +
                   (timing == Timing::Frame ? "frame" : "time") + " line to count from");
        }
        double at = 0.0;
        if (timing == Timing::Frame) {
            // A parser over the single word, without its plus sign, reuses the number checks and
            // still reports the full line. A plus sign with nothing after it fails there as not a
            // number.
            LineParser whenParser(name, lineNumber, line, {relative ? when.substr(1) : when});
            at = static_cast<double>(whenParser.Integer(0, "the frame number", 0));
        } else {
            LineParser whenParser(name, lineNumber, line, {relative ? when.substr(1) : when});
            at = whenParser.Number(0, "the time");
            if (at < 0.0) {
                p.Fail("the time must not be negative");
            }
        }
        if (relative) {
            at += *last;
        }
        // Set to the line's own moment, not the end of its gesture. After "frame 10" with a drag
        // of 30 frames, "frame +5" means frame 15, in the middle of the drag.
        last = at;

        auto add = [&](InputEvent event, int offset = 0) {
            event.sourceLine = lineNumber;
            script.Add(timing, at, event, offset);
        };
        std::string_view action = p.Word(2, "an action");
        using Kind = InputEvent::Kind;
        if (action == "press" || action == "move") {
            Vec2 point = p.Point(3);
            p.ExpectCount(5);
            add(Event(action == "press" ? Kind::PointerDown : Kind::PointerMove, lineNumber,
                      kPrimaryPointer, point));
        } else if (action == "release") {
            std::optional<Vec2> at2 = p.OptionalPoint(3);
            // Without a point, hasPosition is false and the pointer is released wherever it then
            // is; the zero position is not used.
            add(Event(Kind::PointerUp, lineNumber, kPrimaryPointer, at2.value_or(Vec2{}),
                      at2.has_value()));
        } else if (action == "cancel") {
            p.ExpectCount(3);
            add(Event(Kind::PointerCancel, lineNumber, kPrimaryPointer, {}, false));
        } else if (action == "tap") {
            Vec2 point = p.Point(3);
            p.ExpectCount(5);
            add(Event(Kind::PointerDown, lineNumber, kPrimaryPointer, point));
            // The release comes one frame later, as InputState does not apply a press and its
            // release in the same frame.
            add(Event(Kind::PointerUp, lineNumber, kPrimaryPointer, point), 1);
        } else if (action == "drag") {
            Vec2 from = p.Point(3);
            Vec2 to = p.Point(5);
            const std::int64_t count = p.Integer(7, "the number of frames", 1);
            // Checked while still 64 bits wide, before the cast to int could cut off a huge count.
            if (count > kMaxDragFrames) {
                p.Fail("a drag lasts at most " + std::to_string(kMaxDragFrames) + " frames");
            }
            const auto frames = static_cast<int>(count);
            p.ExpectCount(8);
            add(Event(Kind::PointerDown, lineNumber, kPrimaryPointer, from));
            // Moves fill the frames strictly between press and release. A drag from (0, 0) to
            // (100, 0) over 4 frames presses at offset 0, moves to x = 25, 50 and 75 at offsets 1
            // to 3, and releases at x = 100 at offset 4. Over 1 frame there are no moves.
            for (int k = 1; k < frames; ++k) {
                float t = static_cast<float>(k) / static_cast<float>(frames);
                add(Event(Kind::PointerMove, lineNumber, kPrimaryPointer, from + (to - from) * t),
                    k);
            }
            add(Event(Kind::PointerUp, lineNumber, kPrimaryPointer, to), frames);
        } else if (action == "touch") {
            // Id 0 is the primary pointer, so "touch 0" drives the mouse position and button 0 as
            // "press" does.
            auto id = static_cast<int>(p.Integer(3, "the touch id", 0));
            std::string_view what = p.Word(4, "down, move, up or cancel");
            if (what == "down" || what == "move") {
                Vec2 point = p.Point(5);
                p.ExpectCount(7);
                add(Event(what == "down" ? Kind::PointerDown : Kind::PointerMove, lineNumber, id,
                          point));
            } else if (what == "up") {
                std::optional<Vec2> at2 = p.OptionalPoint(5);
                add(Event(Kind::PointerUp, lineNumber, id, at2.value_or(Vec2{}), at2.has_value()));
            } else if (what == "cancel") {
                p.ExpectCount(5);
                add(Event(Kind::PointerCancel, lineNumber, id, {}, false));
            } else {
                p.Fail("a touch goes down, move, up or cancel, not " + Quoted(what));
            }
        } else if (action == "key") {
            std::string_view what = p.Word(3, "down, up or press");
            std::string_view keyName = p.Word(4, "a key name");
            p.ExpectCount(5);
            std::optional<Key> key = KeyFromName(keyName);
            if (!key) {
                p.Fail("unknown key " + Quoted(keyName));
            }
            InputEvent down = InputEvent::KeyEvent(*key, true);
            InputEvent up = InputEvent::KeyEvent(*key, false);
            if (what == "down") {
                add(down);
            } else if (what == "up") {
                add(up);
            } else if (what == "press") {
                add(down);
                add(up, 1);
            } else {
                p.Fail("a key goes down, up or press, not " + Quoted(what));
            }
        } else if (action == "button") {
            // Starts at 1 because button 0 is the primary touch, which press and release handle.
            auto button = static_cast<int>(p.Integer(3, "the mouse button", 1));
            if (button >= kMouseButtonCount) {
                p.Fail("mouse buttons are 1 (right) and 2 (middle)");
            }
            std::string_view what = p.Word(4, "down or up");
            if (what != "down" && what != "up") {
                p.Fail("a button goes down or up, not " + Quoted(what));
            }
            Vec2 point = p.Point(5);
            p.ExpectCount(7);
            InputEvent event = Event(what == "down" ? Kind::PointerDown : Kind::PointerUp,
                                     lineNumber, kPrimaryPointer, point);
            event.button = button;
            add(event);
        } else if (action == "screen") {
            auto width = p.Integer(3, "the screen width", 1);
            // The minimum of 1 agrees with what InputState::Apply accepts as a screen size.
            auto height = p.Integer(4, "the screen height", 1);
            p.ExpectCount(5);
            add(Event(Kind::ScreenSize, lineNumber, kPrimaryPointer,
                      {static_cast<float>(width), static_cast<float>(height)}));
        } else {
            p.Fail("unknown action " + Quoted(action));
        }
    }
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
    FileRead read = ReadWholeFile(path, kScriptLimit);
    if (!read.ok()) {
        throw ScriptError("cannot read the input script: " + read.problem, 0);
    }
    // The entries hold no views into the text, so the buffer may go once Parse returns.
    return Parse(read.text, path.string());
}

ScriptedInputSource::ScriptedInputSource(InputScript script) {
    pending_.reserve(script.entries().size());
    for (const InputScript::Entry& entry : script.entries()) {
        pending_.push_back({entry});
    }
}

// Looks at all unsent entries instead of stopping at the first that is not due, since a later line
// may have an earlier moment. Arming fixes the frame from which offsets count; sending waits for
// the offset. If the time of a tap comes in frame 31, its press goes out in that frame and its
// release in frame 32.
void ScriptedInputSource::Poll(const InputClock& now, std::vector<InputEvent>& out) {
    for (std::size_t i = next_; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        if (p.sent) {
            continue;
        }
        if (!p.armed) {
            bool reached = p.entry.timing == InputScript::Timing::Frame
                               ? static_cast<double>(now.frame) >= p.entry.at
                               : now.time + kTimeEpsilon >= p.entry.at;
            if (!reached) {
                continue;
            }
            p.armed = true;
            // A frame line's steps count from its own frame, a time line's from the frame in
            // which its time came.
            p.armedAt = p.entry.timing == InputScript::Timing::Frame
                            ? static_cast<std::int64_t>(p.entry.at)
                            : now.frame;
        }
        // At or past the frame, not exactly on it, so entries are still sent when frame numbers
        // are skipped. Several may then come due in one poll, and they go out in script order.
        if (now.frame >= p.armedAt + p.entry.frameOffset) {
            out.push_back(p.entry.event);
            p.sent = true;
        }
    }
    // Moves past the sent entries at the front only, to shorten later scans. Those sent beyond the
    // first unsent one stay in range, and their sent flag keeps them from going out twice.
    while (next_ < pending_.size() && pending_[next_].sent) {
        ++next_;
    }
}

}  // namespace engine
