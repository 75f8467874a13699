/*
 * Records vibrations and toasts in bounded lists and answers launch queries from a settable set of
 * ids, with no device involved.
 */
#include "platform/bridge/null/null_device.h"

#include <utility>

namespace engine::bridge {
namespace {

template <class T>
void Keep(std::vector<T>& kept, T item) {
    // At 256 entries the oldest is erased first, so a list never grows past kKept.
    if (kept.size() == NullDevice::kKept)
        kept.erase(kept.begin());
    kept.push_back(std::move(item));
}

}  // namespace

void NullDevice::Vibrate(int milliseconds, int amplitude) {
    Keep(vibrations_, {milliseconds, amplitude});
}

void NullDevice::ShowToast(std::string_view text, ToastLength length) {
    Keep(toasts_, {std::string(text), length});
}

bool NullDevice::CanLaunch(std::string_view applicationId) {
    return installed_.find(applicationId) != installed_.end();
}

}  // namespace engine::bridge
