// The bridge's null twin: a device that vibrates and shows nothing, but keeps the latest of what
// it was asked (kKept of each), for tests and headless runs; a headless run of hours keeps no more.
// Its answers are settable.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"

namespace engine::bridge {

class NullDevice final : public Device {
public:
    struct Vibration {
        int milliseconds = 0;
        int amplitude = 0;
    };
    struct Toast {
        std::string text;
        ToastLength length = ToastLength::Short;
    };

    static constexpr std::size_t kKept = 256;

    void Vibrate(int milliseconds, int amplitude) override;
    void ShowToast(std::string_view text, ToastLength length) override;
    bool CanLaunch(std::string_view applicationId) override;
    int SdkLevel() override { return sdkLevel_; }

    void SetSdkLevel(int level) { sdkLevel_ = level; }
    // Application ids that CanLaunch answers true for; none at first.
    void AddInstalled(std::string applicationId) { installed_.insert(std::move(applicationId)); }

    // Oldest first.
    const std::vector<Vibration>& vibrations() const { return vibrations_; }
    const std::vector<Toast>& toasts() const { return toasts_; }

private:
    int sdkLevel_ = BuildSdkLevel();
    std::set<std::string, std::less<>> installed_;
    std::vector<Vibration> vibrations_;
    std::vector<Toast> toasts_;
};

}  // namespace engine::bridge
