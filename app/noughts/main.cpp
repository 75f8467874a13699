// The game's entry point: parse the command line, then boot the game headless or in a window.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/noughts/game_run.h"
#include "app/noughts/options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = noughts::ParseOptions(args);
    if (const auto* early = std::get_if<noughts::EarlyExit>(&parsed)) {
        (early->code == 0 ? std::cout : std::cerr) << early->text;
        return early->code;
    }
    return noughts::RunGame(std::get<noughts::Options>(parsed));
}
