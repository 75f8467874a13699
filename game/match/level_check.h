// What a level template must hold for its match, checked before any of it plays, so that an
// incomplete level fails to build with a message that names what is missing instead of failing
// mid-match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"

namespace engine {
class SceneObject;
class Template;
class Transform;
}  // namespace engine

namespace match {

// One line per missing or faulty piece of the level below `root` (which may be inactive): the
// objects the match looks up by name with their components, the referee's board (9 cells with
// their marks, 8 line highlights, emoji), the result panels, the spawner and its ball template,
// the characters with their spots, feet and animator controllers, the removal and goal volumes,
// the turn display and the trajectory preview (its segments and share within range); every
// body's mass and every collider's size within sane bounds; no cell of a kind that no spawner of
// the level gives a sign. Empty when the level is complete.
std::vector<std::string> CheckLevel(const engine::SceneObject& root);

// A copy of `level` below `parent` (keeping the template's local placement), made below an
// inactive holder first so that nothing of it wakes before CheckLevel has passed it; never null.
// On a fault nothing is left in the world and the failure reads "<source>: <first problem>;
// <second>; ...".
engine::Result<engine::SceneObject*> BuildLevel(const engine::Template& level,
                                                engine::Transform* parent);

}  // namespace match
