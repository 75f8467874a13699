#include "platform/sdk/desktop/desktop_sdk.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/sdk/desktop/desktop_ads.h"
#include "platform/sdk/desktop/detail/event_log.h"
#include "platform/storage/files.h"
#include "platform/storage/json.h"
#include "platform/storage/settings_store.h"

namespace engine::sdk {

namespace detail {

// Appends one JSON object on a line of its own, with the service and the call ahead of the given
// fields. An empty path turns the log off. The file is opened anew for each line, so one that was
// removed in the meantime is created again.
void EventLog::Write(std::string_view service, std::string_view call,
                     storage::JsonValue::Object fields) {
    if (path_.empty())
        return;
    using storage::JsonValue;
    JsonValue::Object line{{"service", JsonValue(service)}, {"call", JsonValue(call)}};
    for (auto& field : fields)
        line.push_back(std::move(field));
    const std::string text = storage::ToJson(JsonValue(std::move(line))) + "\n";
    // Lines may come from several threads, such as the dependency check's. The lock keeps a line
    // whole even when it takes more than one write, and it guards `warned_`.
    std::lock_guard guard(mutex_);
    // Without blocking: a FIFO that nobody reads (or a reader that stopped) costs lines, not the
    // frame.
    const int fd = ::open(path_.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    bool written = fd >= 0;
    // Saved at once, because later calls may change errno. It covers a failed open only; the
    // warning gives no reason when a write fails.
    const int error = fd >= 0 ? 0 : errno;
    if (fd >= 0) {
        std::string_view rest = text;
        while (!rest.empty()) {
            const ssize_t wrote = ::write(fd, rest.data(), rest.size());
            if (wrote < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure too, otherwise the loop could spin without
            // end. The rest of the line is given up.
            if (wrote <= 0) {
                written = false;
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(wrote));
        }
        ::close(fd);
    }
    if (!written && !warned_) {
        // One warning for the life of the log, so a path that cannot be written does not flood the
        // output with a message for each call.
        warned_ = true;
        Log::Warning("cannot write the event log " + path_.string() +
                     (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
    }
}

}  // namespace detail

namespace {

using detail::EventLog;
using storage::JsonValue;

JsonValue ToJson(const Parameters& parameters) {
    JsonValue::Object object;
    for (const auto& [name, value] : parameters)
        object.emplace_back(name, JsonValue(value));
    return JsonValue(std::move(object));
}

class DesktopAnalyticsBackend final : public AnalyticsBackend {
public:
    explicit DesktopAnalyticsBackend(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    ~DesktopAnalyticsBackend() override {
        // The thread uses `this` and its members, so it has to finish before they are destroyed;
        // destroying a joinable std::thread would also end the program.
        if (check_.joinable())
            check_.join();
    }

    // `done` is called on the check's own thread, not the caller's, and so must be fit to run
    // there. A second call waits for the first check to end, because assigning to a thread that is
    // still joinable terminates the program.
    void CheckDependencies(std::function<void(std::string status)> done) override {
        if (check_.joinable())
            check_.join();
        check_ = std::thread([this, done = std::move(done)] {
            log_->Write("analytics", "dependencies", {{"status", JsonValue("available")}});
            done("available");
        });
    }
    void SetCollectionEnabled(bool enabled) override {
        collecting_ = enabled;
        log_->Write("analytics", "collection", {{"enabled", JsonValue(enabled)}});
    }
    void LogEvent(std::string_view name, const Parameters& parameters) override {
        // A backend with collection off drops what it is given, as the real one does.
        if (!collecting_)
            return;
        log_->Write("analytics", "event",
                    {{"name", JsonValue(name)}, {"parameters", ToJson(parameters)}});
    }
    void SetUserId(std::string_view userId) override {
        log_->Write("analytics", "user", {{"id", JsonValue(userId)}});
    }

private:
    std::shared_ptr<EventLog> log_;
    // Starts off, so events logged before SetCollectionEnabled(true) are dropped. User ids and the
    // switch itself are logged either way.
    std::atomic<bool> collecting_{false};
    std::thread check_;
};

class DesktopDesignAnalytics final : public DesignAnalytics {
public:
    DesktopDesignAnalytics(std::shared_ptr<EventLog> log, std::filesystem::path remotePath)
        : log_(std::move(log)), remotePath_(std::move(remotePath)) {}

    void Initialize() override {
        log_->Write("design", "initialize");
        // Until this has run, GetRemoteConfigValue has only fallbacks to give. Initialising again
        // reads the file afresh and forgets the earlier values.
        ReadRemoteStore();
    }
    void DesignEvent(std::string_view name) override {
        log_->Write("design", "design", {{"name", JsonValue(name)}});
    }
    void AdEvent(AdAction action, AdType type, std::string_view sdkName,
                 std::string_view placement) override {
        log_->Write("design", "ad",
                    {{"action", JsonValue(ToString(action))},
                     {"type", JsonValue(ToString(type))},
                     {"sdk", JsonValue(sdkName)},
                     {"placement", JsonValue(placement)}});
    }
    // The fallback also covers a missing or unreadable file, since the store is then simply empty.
    std::string GetRemoteConfigValue(std::string_view key, std::string_view fallback) override {
        for (const auto& [name, text] : remote_) {
            if (name == key)
                return text;
        }
        return std::string(fallback);
    }

private:
    // Keys to texts. A tester may also write numbers and booleans; they are taken as their JSON
    // text.
    void ReadRemoteStore() {
        remote_.clear();
        if (remotePath_.empty())
            return;
        std::optional<std::string> text;
        try {
            text = storage::ReadTextFileIfExists(remotePath_, kRemoteConfigLimit);
        } catch (const std::exception& error) {
            Log::Error(error.what());
            return;
        }
        if (!text)
            return;
        try {
            // The text is parsed as a whole before any entry is stored, so malformed JSON leaves
            // the store empty, while a single value of the wrong kind costs only its own key.
            const JsonValue document = storage::ParseJson(*text);
            if (document.kind() != JsonValue::Kind::Object) {
                Log::Error(remotePath_.string() + " is not a JSON object of keys to texts");
                return;
            }
            for (const auto& [key, value] : document.AsObject()) {
                switch (value.kind()) {
                    case JsonValue::Kind::String:
                        remote_.emplace_back(key, value.AsString());
                        break;
                    case JsonValue::Kind::Bool:
                    case JsonValue::Kind::Integer:
                    case JsonValue::Kind::Number:
                        // A number 3 becomes the text "3" and true becomes "true", so callers get
                        // texts whatever the tester wrote.
                        remote_.emplace_back(key, storage::ToJson(value));
                        break;
                    default:
                        Log::Error(remotePath_.string() + ": the value of " +
                                   Quoted(key, 80, '\'') + " is not a text; it is ignored");
                }
            }
        } catch (const storage::JsonError& error) {
            Log::Error(remotePath_.string() + " is not valid JSON: " + error.what());
        }
    }

    std::shared_ptr<EventLog> log_;
    std::filesystem::path remotePath_;
    std::vector<std::pair<std::string, std::string>> remote_;
};

// A random identifier, drawn once and kept in the settings store as four 32-bit parts.
std::string AdvertisingId() {
    storage::SettingsStore& settings = storage::Settings();
    constexpr const char* kKeys[] = {"AdvertisingId0", "AdvertisingId1", "AdvertisingId2",
                                     "AdvertisingId3"};
    std::uint32_t parts[4];
    for (int i = 0; i < 4; ++i) {
        // Each part is checked separately: a missing one is drawn anew while those already stored
        // keep their values.
        if (!settings.HasKey(kKeys[i])) {
            // Not the game's seeded random source: the identifier must differ between installs.
            std::random_device device;
            settings.SetInt(kKeys[i], static_cast<int>(device()));
        }
        // The store holds signed ints; converting back to unsigned restores the same 32 bits,
        // which the hexadecimal format and the shifts below rely on.
        parts[i] = static_cast<std::uint32_t>(settings.GetInt(kKeys[i]));
    }
    // The text has 36 characters and a terminator, which fit in 40. The parts 12345678, 9abcdef0,
    // 01234567 and 89abcdef (in hexadecimal) give 12345678-9abc-def0-0123-456789abcdef.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", parts[0], parts[1] >> 16,
                  parts[1] & 0xffffu, parts[2] >> 16, parts[2] & 0xffffu, parts[3]);
    return text;
}

class DesktopAttributionSdk final : public AttributionSdk {
public:
    explicit DesktopAttributionSdk(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}

    void Start(const AttributionConfig& config) override {
        log_->Write("attribution", "start",
                    {{"environment", JsonValue(ToString(config.environment))},
                     {"logLevel", JsonValue(ToString(config.logLevel))},
                     {"allowSuppressLogLevel", JsonValue(config.allowSuppressLogLevel)},
                     {"sendInBackground", JsonValue(config.sendInBackground)},
                     {"eventBuffering", JsonValue(config.eventBuffering)},
                     {"launchDeferredDeepLink", JsonValue(config.launchDeferredDeepLink)}});
    }
    void TrackEvent(std::string_view token, const Parameters& callbackParameters) override {
        log_->Write("attribution", "event",
                    {{"token", JsonValue(token)}, {"parameters", ToJson(callbackParameters)}});
    }
    // Calls `done` before returning, on the caller's thread, so the caller must be ready for the
    // answer when it asks.
    void RequestAdvertisingId(std::function<void(std::string id)> done) override {
        done(AdvertisingId());
    }

private:
    std::shared_ptr<EventLog> log_;
};

class DesktopSocialSdk final : public SocialSdk {
public:
    explicit DesktopSocialSdk(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void Initialize() override { log_->Write("social", "initialize"); }

private:
    std::shared_ptr<EventLog> log_;
};

}  // namespace

Services CreateDesktopServices(const std::filesystem::path& dataFolder, AdViewer viewer) {
    // An empty folder must give an empty path, as joining would yield a bare file name in the
    // working directory. With empty paths nothing is logged, remote values fall back and the ad
    // network keeps its defaults.
    const auto in = [&](const char* name) {
        return dataFolder.empty() ? std::filesystem::path() : dataFolder / name;
    };
    // The services share this one object, so its lock and its single warning cover them all.
    auto log = std::make_shared<EventLog>(in(kEventLogFileName));
    return Services{std::make_shared<DesktopAnalyticsBackend>(log),
                    std::make_shared<DesktopDesignAnalytics>(log, in(kRemoteConfigFileName)),
                    std::make_shared<DesktopAttributionSdk>(log),
                    std::make_shared<DesktopSocialSdk>(log),
                    CreateDesktopAdNetwork(log, in(kAdNetworkFileName), viewer, AdvertisingId)};
}

}  // namespace engine::sdk
