// The bridge's desktop backend: vibration rumbles the first connected game controller (and is
// logged when there is none), toasts are drawn at the bottom of every rendered frame for as long as
// Android would show them, one after the other, and an application counts as installed when an XDG
// desktop entry of that id exists.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"

namespace engine {
struct RenderFrame;
}

namespace engine::bridge {

class DesktopDevice final : public Device {
public:
    // Seconds a toast stays on screen, as on Android.
    static constexpr double kShortToastSeconds = 2.0;
    static constexpr double kLongToastSeconds = 3.5;

    // `applicationFolders`: where desktop entries are looked for; empty means the XDG data folders
    // ($XDG_DATA_HOME, else ~/.local/share, then $XDG_DATA_DIRS, else /usr/local/share:/usr/share),
    // each with "applications" appended.
    explicit DesktopDevice(std::vector<std::filesystem::path> applicationFolders = {});
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    void Vibrate(int milliseconds, int amplitude) override;
    void ShowToast(std::string_view text, ToastLength length) override;
    bool CanLaunch(std::string_view applicationId) override;
    int SdkLevel() override { return BuildSdkLevel(); }

    // The toast on screen at `now` (seconds of real time since start-up), or "" when none is.
    std::string ToastAt(double now);

private:
    struct PendingToast {
        std::string text;
        double seconds = 0;
        double shownAt = -1;  // not yet shown
    };

    void Draw(RenderFrame& frame);

    std::vector<std::filesystem::path> applicationFolders_;
    std::deque<PendingToast> toasts_;
    int frameSource_ = -1;
    struct Rumble;
    std::unique_ptr<Rumble> rumble_;
};

// The XDG data folders' "applications" subfolders, in lookup order.
std::vector<std::filesystem::path> DesktopApplicationFolders();

}  // namespace engine::bridge
