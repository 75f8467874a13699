// Drives a program's window on an X display the way a user does: the mouse through the XTest
// extension (as if from the device), keys, and the window manager's close request.
#pragma once

#include <memory>
#include <string>

namespace testing_support {

class XWindow {
public:
    // Waits up to `seconds` for a mapped top-level window with this title on the display named by
    // DISPLAY. Empty with the reason in `why` when there is none, or no XTest.
    static std::unique_ptr<XWindow> Find(const std::string& title, double seconds,
                                         std::string& why);
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    // Its size in points.
    int width() const;
    int height() const;

    // Pointer position in window points (origin top left), then the left button.
    void MoveTo(int x, int y);
    void Press();
    void Release();
    // Presses and releases a key by its X name ("Escape", "r").
    void Tap(const std::string& keyName);
    // What a window manager's close button sends (WM_DELETE_WINDOW).
    void Close();

private:
    struct State;
    explicit XWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
