/*
 * Turns bridge calls into desktop effects: a rumble or a log line for a vibration, a queue of
 * timed messages for toasts, a file lookup for a launch query. The constructor registers Draw as a
 * frame source and the destructor removes it, because the callback captures this. ShowToast only
 * appends to the queue; Draw passes the real time to ToastAt, and that call starts, expires and
 * removes entries. The open controller is kept in Rumble between vibrations.
 */
#include "platform/bridge/desktop/desktop_device.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/frame_sources.h"
#include "platform/render/render_frame.h"

namespace engine::bridge {

namespace {

// Over the game's panels, under the frame-rate label.
constexpr int kToastOrder = 900;
constexpr float kToastFontSize = 44.0f;
constexpr float kToastWidth = 860.0f;
constexpr float kToastHeight = 120.0f;
constexpr float kToastBottom = 220.0f;

// Empty pieces are skipped, so "/a::/b:" gives just /a and /b.
std::vector<std::filesystem::path> SplitFolders(const char* list) {
    std::vector<std::filesystem::path> folders;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view one = rest.substr(0, colon);
        if (!one.empty())
            folders.emplace_back(std::string(one));
        // The last piece has no colon after it. Without this exit npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

}  // namespace

// A variable set to an empty string counts as unset. With only HOME=/h and
// XDG_DATA_DIRS=/opt/share set, the result is /h/.local/share/applications, then
// /opt/share/applications.
std::vector<std::filesystem::path> DesktopApplicationFolders() {
    std::vector<std::filesystem::path> data;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        data.emplace_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        data.push_back(std::filesystem::path(user) / ".local" / "share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (auto& folder : SplitFolders(dirs && *dirs ? dirs : "/usr/local/share:/usr/share"))
        data.push_back(std::move(folder));
    for (auto& folder : data)
        folder /= "applications";
    return data;
}

// The game controller that rumbles, opened on the first vibration. SDL's controller subsystem is
// started only then, so that a run that never vibrates never touches it.
struct DesktopDevice::Rumble {
    // Set only after SDL_InitSubSystem succeeded, so the destructor quits the subsystem only if
    // this object started it.
    bool started = false;
    SDL_GameController* controller = nullptr;

    ~Rumble() {
        if (controller)
            SDL_GameControllerClose(controller);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Reuses the open controller while it is still attached, otherwise closes it and scans again,
    // so unplugging and replugging works between vibrations. Gives null when SDL cannot start or
    // no controller opens; a failed start leaves started false, so the next call tries again.
    SDL_GameController* Find() {
        if (!started) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
                return nullptr;
            started = true;
        }
        if (controller && SDL_GameControllerGetAttached(controller))
            return controller;
        if (controller) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // A failed open stores null and the scan moves on to the next index.
            if (SDL_IsGameController(i) && (controller = SDL_GameControllerOpen(i)))
                break;
        }
        return controller;
    }
};

DesktopDevice::DesktopDevice(std::vector<std::filesystem::path> applicationFolders)
    : applicationFolders_(applicationFolders.empty() ? DesktopApplicationFolders()
                                                     : std::move(applicationFolders)),
      rumble_(std::make_unique<Rumble>()) {
    frameSource_ = FrameSources::Add(kToastOrder, [this](RenderFrame& frame) { Draw(frame); });
}

DesktopDevice::~DesktopDevice() {
    FrameSources::Remove(frameSource_);
}

void DesktopDevice::Vibrate(int milliseconds, int amplitude) {
    const int strength = amplitude == kDefaultAmplitude ? 255 : amplitude;
    if (SDL_GameController* controller = rumble_->Find()) {
        // 65535 / 255 is exactly 257, so strength 128 becomes 32896 and 255 becomes 65535, the top
        // of the 16-bit motor range.
        const auto motor = static_cast<Uint16>(strength * 0xFFFF / 255);
        // A non-zero result means SDL did not rumble, and the request is logged instead.
        if (SDL_GameControllerRumble(controller, motor, motor, static_cast<Uint32>(milliseconds)) ==
            0)
            return;
    }
    Log::Info("vibration: " + std::to_string(milliseconds) + " ms at " + std::to_string(strength) +
              " (no game controller to rumble)");
}

void DesktopDevice::ShowToast(std::string_view text, ToastLength length) {
    toasts_.push_back(
        {std::string(text), length == ToastLength::Long ? kLongToastSeconds : kShortToastSeconds});
}

// Changes the queue as it answers. Two short toasts first seen at 10: the first shows from 10
// until just before 12, the second counts from 12 even if the next call comes at 12.5, and a call
// at 15 removes both.
std::string DesktopDevice::ToastAt(double now) {
    while (!toasts_.empty()) {
        PendingToast& front = toasts_.front();
        if (front.shownAt < 0)
            front.shownAt = now;
        if (now < front.shownAt + front.seconds)
            return front.text;
        // The next one starts when this one ends, not when it was asked for.
        const double ended = front.shownAt + front.seconds;
        // front dangles after this, so the end time has to be computed before it.
        toasts_.pop_front();
        if (!toasts_.empty())
            toasts_.front().shownAt = ended;
    }
    return {};
}

bool DesktopDevice::CanLaunch(std::string_view applicationId) {
    const std::string file = std::string(applicationId) + ".desktop";
    for (const auto& folder : applicationFolders_) {
        std::error_code error;
        // The error_code overload makes a missing or unreadable folder count as no match instead
        // of throwing.
        if (std::filesystem::is_regular_file(folder / file, error))
            return true;
    }
    return false;
}

void DesktopDevice::Draw(RenderFrame& frame) {
    const std::string text = ToastAt(Time::realtimeAsDouble());
    if (text.empty())
        return;
    const Rect box{(float(kReferenceWidth) - kToastWidth) / 2, kToastBottom, kToastWidth,
                   kToastHeight};
    frame.overlay.push_back(OverlayItem::Quad(box, Color{0.1f, 0.1f, 0.1f, 0.85f}));
    frame.overlay.push_back(OverlayItem::Text(text, box, kToastFontSize, Color{1, 1, 1, 1},
                                              HorizontalAlign::Center, VerticalAlign::Middle));
}

}  // namespace engine::bridge
