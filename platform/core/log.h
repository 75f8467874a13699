// The engine's log: plain messages, warnings and errors, with a capture for tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Thread-safe: the analytics callbacks log from worker threads.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Where lines go when no capture is active. The default writes "[warning] text" to stderr, so
    // that stdout stays free for the headless runner's event stream. An empty function restores the
    // default.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetSink(Sink sink);
};

// While alive, collects every line instead of printing it (nested captures: the innermost
// collects).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Lines of `level` whose text contains `fragment`.
    std::size_t Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view fragment) const {
        return Count(level, fragment) > 0;
    }
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);

    bool echo_;
    LogCapture* outer_;
    std::vector<LogLine> lines_;
};

std::string_view ToString(LogLevel level);

}  // namespace engine
