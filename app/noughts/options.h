// The command line of the game: what a run should do, parsed and checked before anything starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace noughts {

struct Options {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames; run until quit when absent
    std::string scene = "GameManager";
    std::string dataDir;    // empty: the platform's default data folder
    std::string resources;  // the folder of scenes/, Levels/, Levels.csv; empty: the build's
    std::uint64_t seed = 0;
    // The profile's level, set before the boot as the level selector would (values below 1 are
    // stored as 1); absent: the saved level.
    std::optional<int> level;
    // Print the frame's event stream on standard output, one JSON object per line.
    bool events = false;
    // A match script (docs/headless.md) to play once the level is built; the run ends with it.
    std::string script;
    // The computer opponent's skill ("off", "easy", "normal", "hard"); empty: the player's choice
    // kept in the settings store (off when never made).
    std::string opponent;
    // Where to write the session's input as a match script; empty: nowhere.
    std::string record;
    // The arguments as given, for the header of a recording.
    std::vector<std::string> given;
    // Sound on the sound card in a headless run too (a window always plays it); the fixed clock
    // then keeps pace with the wall clock, so that what is heard lines up with what happens.
    bool audio = false;

    // What the player sees (see presentation.h).
    std::string screenshot;  // PNG of the last frame, written when the run ends; empty: none
    bool showFrameRate = false;
    // The title, pause and settings popups also in a scripted window run (screenshots of them).
    bool menus = false;
    int windowWidth = 540;
    int windowHeight = 960;
};

// What parsing asks the program to do: run with options, or exit at once with a code after the
// text (help and version go to standard output with 0; a bad flag gives one line and 2).
struct EarlyExit {
    int code = 0;
    std::string text;
};

std::variant<Options, EarlyExit> ParseOptions(const std::vector<std::string>& args);

}  // namespace noughts
