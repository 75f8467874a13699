// One run of the game from boot to exit, on the backends the options choose.
#pragma once

#include "app/noughts/options.h"

namespace noughts {

// Exit codes: 0 after a normal end (quit, or the frame count reached); 2 when the window, the
// boot or the screenshot fails, after one line on standard error that says what failed.
int RunGame(const Options& options);

}  // namespace noughts
