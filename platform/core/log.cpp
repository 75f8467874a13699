/*
 * Routes each line under one mutex: to the innermost live LogCapture if there is one, and to the
 * installed sink or stderr when there is none or that capture echoes. Captures are linked through
 * outer_, so they must be destroyed in the reverse order of their creation. Sinks run while the
 * mutex is held, so a sink must not log or touch a capture.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

#include "platform/core/text.h"

namespace engine {
namespace {
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogCapture*& InnermostCapture() {
    static LogCapture* capture = nullptr;
    return capture;
}
void DefaultSink(LogLevel level, std::string_view text) {
    // One line each, whatever a message echoes of the files it names.
    const std::string line = OneLine(text);
    // A string_view need not end in a null character, so each text is printed with its length as
    // precision.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()),
                 ToString(level).data(), static_cast<int>(line.size()), line.data());
}
}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "log";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    if (LogCapture* capture = InnermostCapture()) {
        capture->Add(level, text);
        if (!capture->echo_) {
            return;
        }
    }
    if (CurrentSink()) {
        CurrentSink()(level, text);
    } else {
        DefaultSink(level, text);
    }
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    CurrentSink() = std::move(sink);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(LogMutex());
    outer_ = InnermostCapture();
    InnermostCapture() = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    InnermostCapture() = outer_;
}

// Log::Write calls this with the mutex already held; locking again here would deadlock.
void LogCapture::Add(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(LogMutex());
    return lines_;
}

std::size_t LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    std::size_t count = 0;
    for (const auto& line : lines_) {
        // An empty fragment is found at position 0 of any text, so Count then counts by level
        // alone.
        if (line.level == level && line.text.find(fragment) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    lines_.clear();
}

}  // namespace engine
