// How the match leaves its level: through the frame's scene manager, which reloads the gameplay
// scene (and with it the level of the profile's number) while the boot scene and its managers stay.
#pragma once

namespace match {

// Asks for the gameplay scene again, at the same level.
void ReloadGameplay();
// Raises the profile's level by one (the largest level stays as it is), then asks for the
// gameplay scene again.
void AdvanceLevel();

}  // namespace match
