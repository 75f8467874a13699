#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace engine::testing {

// A private X server (Xvfb) for tests that need a window, so that they run the same on a desktop,
// a build machine without a display and in CI. Sets DISPLAY for this process while it lives.
class VirtualDisplay {
public:
    // Empty with the reason in why when Xvfb is not installed or does not start. `screen` is
    // WIDTHxHEIGHTxDEPTH; windows larger than it are drawn but not all shown.
    static std::unique_ptr<VirtualDisplay> Start(std::string& why,
                                                 const std::string& screen = "1280x1024x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }

private:
    VirtualDisplay(pid_t pid, std::string name, std::string previous, bool hadPrevious);
    pid_t pid_;
    std::string name_;
    std::string previous_;
    bool hadPrevious_;
};

}  // namespace engine::testing
