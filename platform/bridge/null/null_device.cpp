#include "platform/bridge/null/null_device.h"

namespace engine::bridge {

void NullDevice::Vibrate(int milliseconds, int amplitude) {
    vibrations_.push_back({milliseconds, amplitude});
}

void NullDevice::ShowToast(std::string_view text, ToastLength length) {
    toasts_.push_back({std::string(text), length});
}

bool NullDevice::CanLaunch(std::string_view applicationId) {
    return installed_.find(applicationId) != installed_.end();
}

}  // namespace engine::bridge
