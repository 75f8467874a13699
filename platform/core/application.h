// The application as the game sees it: quitting, pausing, its version and frame rate, its data
// folder.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    // Asks the world to quit. Every live component gets OnApplicationQuit once, at the end of the
    // current frame (at once when no frame is running); then isQuitting() is true and the program's
    // loop stops.
    static void Quit();
    static bool isQuitting();
    // The program's loop asks this after each frame.
    static bool quitRequested();

    // Pausing and resuming (the window losing focus, the phone's home button): every live component
    // gets OnApplicationPause(paused), once per change.
    static void SetPaused(bool paused);
    static bool isPaused();

    // The version text of the build, e.g. "0.1.0".
    static std::string_view version();

    // Frames per second the real clock holds; <= 0 means as fast as possible.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Whether the device can reach the internet. Reachable unless a backend that knows better (the
    // desktop's simulated ad network) says otherwise.
    static bool internetReachable();
    static void SetInternetReachable(bool reachable);

    // The folder for the player's files; the program sets it at start-up.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
};

}  // namespace engine
