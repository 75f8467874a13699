/*
 * Turns the argument list into an Options value, or into an EarlyExit when help, the version or a
 * bad argument ends the program first. ParseOptions binds the options to one local Options, so
 * CLI11 writes the values straight into it, and the checks refuse a bad value during the parse.
 * CLI11 reports help, version and errors as exceptions, which the catch clauses turn into an exit
 * code and a text for main to print.
 */
#include "app/noughts/options.h"

#include <exception>
#include <limits>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/core/application.h"

#include "game/match/opponent.h"

namespace noughts {

namespace {

// CLI11 reports several lines for some errors; a player or a script wants the first, reason only.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Accepts decimal whole numbers of at least `minimum`, with a message that says what was expected.
CLI::Validator WholeNumber(long long minimum, const std::string& what,
                           long long maximum = std::numeric_limits<long long>::max()) {
    // CLI11 takes an empty string from the lambda as acceptance and other text as the reason for
    // refusal. The last argument is the description that the help shows.
    return CLI::Validator(
        [minimum, maximum, what](std::string& text) -> std::string {
            std::size_t used = 0;
            long long value = 0;
            try {
                // stoll stops at the first character it cannot use and puts the count it read in
                // `used`: 12x gives 2 of 3 characters and is refused below, and so is 0x10, where
                // just the 0 is read.
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || value < minimum || value > maximum) {
                return "expects " + what + ", not '" + text + "'";
            }
            return {};
        },
        what);
}

// "WIDTHxHEIGHT" in window points, each from 1 to 16384.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) {
        return false;
    }
    // Digits alone pass, so a sign, a space or a second x is refused: 5x6x7 leaves 6x7 as the
    // height. The limit of five digits also keeps stoi from overflowing.
    const auto part = [](const std::string& digits, int& out) {
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        out = std::stoi(digits);
        // `out` is already written when the range test fails: 540x20000 returns false with the
        // height at 20000, so a caller must not use the numbers then.
        return out >= 1 && out <= 16384;
    };
    return part(text.substr(0, x), width) && part(text.substr(x + 1), height);
}

}  // namespace

std::variant<Options, EarlyExit> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    CLI::App app{"Noughts & Shots: noughts and crosses played with a ball.", "noughts"};
    app.set_version_flag("--version", "noughts " + std::string(engine::Application::version()));
    app.add_flag("--headless", options.headless, "Run without a window, on the null renderer");
    // RunGame tests the limit before each frame, so 0 would end the run without a single one.
    app.add_option("--frames", options.frames, "Stop after N frames")
        ->check(WholeNumber(1, "a whole number of frames of 1 or more"));
    app.add_option("--scene", options.scene, "Boot scene (default GameManager)")
        ->check([](const std::string& name) {
            return name.empty() ? std::string("the scene name is empty") : std::string();
        });
    app.add_option("--data-dir", options.dataDir, "Folder of the save file and settings")
        ->check([](const std::string& folder) {
            // An unset variable in a bot's command line must not reach the player's real save.
            return folder.empty() ? std::string("the data folder is empty") : std::string();
        });
    app.add_option("--resources", options.resources,
                   "Folder of the game's scenes, level catalogue and templates (default: the "
                   "build's resources/)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--seed", options.seed, "Seed of the random source (default 0)")
        ->check(WholeNumber(0, "a whole number of 0 or more"));
    app.add_option("--level", options.level,
                   "Play level N: sets the profile's level before the boot (below 1 plays 1)")
        ->check(WholeNumber(std::numeric_limits<int>::min(), "a whole number",
                            std::numeric_limits<int>::max()));
    app.add_flag("--events", options.events,
                 "Print the frame's events on standard output, one JSON object per line");
    app.add_option("--script", options.script,
                   "Play a match script once the level is built; the run ends with it")
        ->check(CLI::ExistingFile);
    app.add_option("--opponent", options.opponent,
                   "Let the computer shoot the opponent's turns: off, easy, normal or hard "
                   "(default: as chosen in the settings, else off)")
        ->check([](const std::string& name) {
            // RunGame dereferences the result of this same lookup without testing it, so an
            // unknown name has to be stopped here.
            return match::OpponentSkillFromName(name)
                       ? std::string()
                       : "expects off, easy, normal or hard, not '" + name + "'";
        });
    app.add_option("--record", options.record,
                   "Write the session's input to FILE as a match script that replays it "
                   "(on the fixed clock, in a window too)")
        ->check([](const std::string& path) {
            // RunGame takes an empty path as no recording, so an empty value let through here
            // would run the game and write nothing.
            return path.empty() ? std::string("the recording's path is empty") : std::string();
        });
    app.add_flag("--audio", options.audio,
                 "Play sound on the sound card in a headless run too; the run then keeps to the "
                 "wall clock");

    app.add_option(
           "--screenshot", options.screenshot,
           "Write what the window shows as a PNG file when the run ends (after --frames N); "
           "headless runs draw it offscreen")
        ->check([](const std::string& path) {
            return path.empty() ? std::string("the screenshot path is empty") : std::string();
        });
    app.add_flag("--fps", options.showFrameRate, "Show the frame rate in the bottom right corner");
    app.add_flag("--menus", options.menus,
                 "Show the title, pause and settings popups in a scripted window run too (they "
                 "always show in a player's window, never headless)");
    // One option fills two fields, so its text is kept here and split after the parse; the check
    // below uses throwaway numbers just to judge it.
    std::string windowSize;
    app.add_option("--window-size", windowSize, "Window size in points (default 540x960)")
        ->type_name("WxH")
        ->check([](const std::string& text) {
            int width = 0, height = 0;
            return ParseWindowSize(text, width, height)
                       ? std::string()
                       : "expects WIDTHxHEIGHT such as 540x960, not '" + text + "'";
        });

    // CLI11 wants the program name first and argv-style storage.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // This overload takes the arguments from the back of the vector, so --level 3 has to be
        // stored as 3, --level. It also changes the vector, while `args` stays whole for `given`.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives the help and version exceptions from ParseError, so their clauses must
        // come before that one, or --help would end with code 2.
        return EarlyExit{0, app.help()};
    } catch (const CLI::CallForVersion&) {
        return EarlyExit{0, "noughts " + std::string(engine::Application::version()) + "\n"};
    } catch (const CLI::ParseError& error) {
        return EarlyExit{2, "noughts: " + FirstLine(error.what()) + " (try --help)\n"};
    }
    options.given = args;
    if (!windowSize.empty()) {
        ParseWindowSize(windowSize, options.windowWidth, options.windowHeight);
    }
    return options;
}

}  // namespace noughts
