// Where a level's pieces land on the reference screen, worked out from the shipped level template
// and gameplay scene with the camera and the widget layout the game uses, so that screenshot
// checks follow the data instead of hard-coded pixels.
#pragma once

#include <array>
#include <string>

#include "platform/core/math.h"
#include "platform/render/screen.h"

namespace noughts_test {

struct LevelView {
    std::array<engine::Vec2, 9> cells{};  // centres of the cells' volumes, in cell order
    engine::Vec2 ball{};                  // the first ball, once its shooter is ready
    float readySeconds = 0;               // game time from the level's start to that moment
    engine::Rect winPanel;                // the win panel, its title and its button
    engine::Rect winTitle;
    engine::Rect winButton;
    engine::Rect levelLabel;   // the gameplay scene's "Level N"
    engine::Rect playerImage;  // the user's side in the corner (ImgPlayer)
};

// Builds Levels/<name> in a world of its own and plays it until the first ball is ready.
LevelView ViewOf(const std::string& name);

}  // namespace noughts_test
