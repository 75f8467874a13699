// The pass phrase the game's save file is enciphered under.
#pragma once

#include <string_view>

namespace Corvane {

// Set at build time (CMake cache variable NOUGHTS_SAVE_PASSPHRASE, default "Tovi5086"). A save file
// opens only under the phrase it was written with, so changing it orphans existing saves.
std::string_view SavePassphrase();

}  // namespace Corvane
