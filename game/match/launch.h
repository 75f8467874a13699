// How each variant's shooter turns a drag on the screen into the force that launches the ball, and
// which drags commit a kick. The shooters apply these; the aim solver inverts them.
#pragma once

#include <optional>

#include "platform/core/math.h"

enum class ShotVariant { Football, Soccer, Throw };

// A release commits a kick or a throw when its vertical drag (pixels, y up) is above this. A throw
// commits on any upward drag: one that does not go up would send the ball backwards.
float CommitThreshold(ShotVariant variant);
bool CommitsKick(ShotVariant variant, float verticalDrag);

// The force of the launch for a drag (screen pixels) and a force multiplier, or none where the
// variant launches nothing for that drag.
//   Football: drag.y above 150: (m·x, m·y, m·y).
//   Soccer: drag.y above 130: (m·x, m·(y − 15), m·2·y); above 50 up to 130:
//   (m·x, m·(y − 15), m·3.5·y).
//   Throw: (m·(x − 3), m·(y − 40), m·k·y) with k 3 above 110 and 5 otherwise.
std::optional<engine::Vec3> LaunchForce(ShotVariant variant, engine::Vec3 drag, float multiplier);
