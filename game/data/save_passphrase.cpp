/*
 * Returns the build macro's text as a view; compilation stops when the macro is undefined.
 */
#include "game/data/save_passphrase.h"

#ifndef NOUGHTS_SAVE_PASSPHRASE
#error "NOUGHTS_SAVE_PASSPHRASE comes from the build (game/data/CMakeLists.txt)"
#endif

namespace Corvane {

std::string_view SavePassphrase() {
    return NOUGHTS_SAVE_PASSPHRASE;
}

}  // namespace Corvane
