/*
 * Forwards fullscreen requests to the installed window controls, which live in one function-local
 * static; a control that is not set is not called.
 */
#include "platform/render/display.h"

#include <utility>

#include "platform/core/statics.h"

namespace engine {

namespace {
Display::Controls& Installed() {
    static Display::Controls controls;
    return controls;
}
// Empties the controls on a statics reset, so none from an earlier run stay callable.
const StaticReset resetDisplay([] { Installed() = {}; });
}  // namespace

void Display::Install(Controls controls) {
    Installed() = std::move(controls);
}

bool Display::available() {
    return bool(Installed().setFullscreen);
}

bool Display::fullscreen() {
    return Installed().fullscreen && Installed().fullscreen();
}

void Display::SetFullscreen(bool on) {
    if (Installed().setFullscreen) {
        Installed().setFullscreen(on);
    }
}

}  // namespace engine
