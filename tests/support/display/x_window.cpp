/*
 * Finds a program's window by its title and sends it input through a separate connection to the X
 * server. Find opens the connection, checks for XTest and searches the window tree until the title
 * appears or time runs out; the resulting XWindow owns the connection. Pointer and key events are
 * faked at server level and go wherever the server routes them, while the close request is sent
 * straight to the window. Each action ends in a flush with a short pause, so that steps reach the
 * program one after another.
 */
#include "tests/support/display/x_window.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testing_support {

// Keeps the Xlib types out of the header. It owns the connection, so the early returns in Find
// close it too.
struct XWindow::State {
    Display* display = nullptr;
    Window window = 0;

    ~State() {
        if (display) {
            XCloseDisplay(display);
        }
    }

    // XSync waits until the server has handled the requests, but says nothing about the program,
    // which reads its events on its own connection.
    void Flush() const {
        XSync(display, False);
        // Give the program a moment to read the events before the next step.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

namespace {

// Xlib's default handler ends the process on any protocol error, and the program's windows come
// and go while the tree is walked (SDL makes and destroys windows as it starts): a window gone
// between listing and asking is an error to ignore, the failed call returning 0.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The title must match as a whole. Xlib allocates the property's value, so it is freed here.
bool HasTitle(Display* display, Window window, const std::string& title) {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value) {
        return false;
    }
    const bool same =
        std::string(reinterpret_cast<const char*>(property.value), property.nitems) == title;
    XFree(property.value);
    return same;
}

// Searches depth first, because a window manager may put the program's window inside a frame of
// its own. The first viewable match ends the search; a child that does not match is still searched
// for matches below it.
Window FindMapped(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && HasTitle(display, children[i], title)) {
            found = children[i];
        } else {
            found = FindMapped(display, children[i], title);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

}  // namespace

std::unique_ptr<XWindow> XWindow::Find(const std::string& title, double seconds, std::string& why) {
    // The handler applies to the whole process and stays installed after Find returns.
    XSetErrorHandler(IgnoreError);
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(nullptr);
    if (!state->display) {
        why = "cannot connect to the X display";
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(state->display, &event, &error, &major, &minor)) {
        why = "the X server has no XTest extension";
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Looks again every 50 ms, as the program may still be starting.
    while (!state->window && std::chrono::steady_clock::now() < deadline) {
        state->window = FindMapped(state->display, DefaultRootWindow(state->display), title);
        if (!state->window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (!state->window) {
        why = "no window titled '" + title + "' appeared";
        return nullptr;
    }
    return std::unique_ptr<XWindow>(new XWindow(std::move(state)));
}

XWindow::XWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State.
XWindow::~XWindow() = default;

// Asks the server each time, so the answer follows a resize.
int XWindow::width() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(state_->display, state_->window, &attributes);
    return attributes.width;
}

int XWindow::height() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(state_->display, state_->window, &attributes);
    return attributes.height;
}

void XWindow::MoveTo(int x, int y) {
    // XTest moves in root coordinates; without a window manager the window may sit anywhere.
    Window child = 0;
    int rootX = 0, rootY = 0;
    // For a window whose corner is at (100, 50) on the root, the point (10, 20) becomes (110, 70).
    XTranslateCoordinates(state_->display, state_->window, DefaultRootWindow(state_->display), x, y,
                          &rootX, &rootY, &child);
    XTestFakeMotionEvent(state_->display, DefaultScreen(state_->display), rootX, rootY, 0);
    state_->Flush();
}

void XWindow::Press() {
    // Button 1 is the left one. It acts where the pointer is, so MoveTo comes first; moving again
    // before Release makes a drag.
    XTestFakeButtonEvent(state_->display, 1, True, 0);
    state_->Flush();
}

void XWindow::Release() {
    XTestFakeButtonEvent(state_->display, 1, False, 0);
    state_->Flush();
}

void XWindow::Tap(const std::string& keyName) {
    // Keys go to the focused window; a bare X server gives focus to the pointer's window.
    XSetInputFocus(state_->display, state_->window, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(state_->display, XStringToKeysym(keyName.c_str()));
    XTestFakeKeyEvent(state_->display, code, True, 0);
    // The pause between the two events lets the program see the key held down.
    state_->Flush();
    XTestFakeKeyEvent(state_->display, code, False, 0);
    state_->Flush();
}

void XWindow::Close() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = state_->window;
    event.xclient.message_type = XInternAtom(state_->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 data is passed to Xlib as longs, even where a long has 64 bits.
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(state_->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, so no window
    // manager is needed.
    XSendEvent(state_->display, state_->window, False, NoEventMask, &event);
    state_->Flush();
}

}  // namespace testing_support
