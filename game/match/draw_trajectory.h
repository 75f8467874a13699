// The dotted arc drawn from the ball while the player drags: where the launch that the drag would
// give sends the ball, up to the first thing the ball would meet there. One class per match
// variant; each level holds the one its shooter calls.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/gravity.h"

namespace engine {
class LineRenderer;
class Rigidbody;
}  // namespace engine

// The arc follows the flight as the physics world steps it (no closed form of a smooth flight,
// which it would miss by a few centimetres a second), and sweeps the ball's sphere along each
// step as the physics world does for its contacts. It ends where the ball first meets a solid
// collider or the volume of a cell that is not marked yet; other volumes (removal volumes, the
// characters, marked cells) do not stop the ball, and the arc goes on through them.
class TrajectoryPreview : public engine::Behaviour {
public:
    // Below this the flight back to the launch height is too short a measure: a flat or downward
    // throw is followed for as long as a short lob.
    static constexpr float kShortestFlight = 0.5f;

    engine::Ref<engine::LineRenderer> _lineRenderer;
    // Equal time steps of the flight back to the launch height.
    int _lineSegmentCount = 20;
    // How much of that flight the arc may cover, in per cent. Above 100 it follows the ball on
    // below its launch height, as far as a throw's board or the ground.
    int _showPrecentage = 50;
    // Worked out before the first frame; a value stored in a file is overwritten.
    int _linePointCount = 0;
    // The current arc; refilled by every call.
    std::vector<engine::Vec3> _linePoints;

    void Start() override;

    // `forceVector` is the force the shooter will apply for the drag, `rigidbody` the ball (its
    // mass, and its sphere collider for the sweep), `startingPoint` where the force will find the
    // ball's centre.
    void UpdateTrajectory(engine::Vec3 forceVector, engine::Rigidbody& rigidbody,
                          engine::Vec3 startingPoint);
    void HideLine();

    // What the last UpdateTrajectory found: the ball's centre where the arc ends, and the board
    // index of the cell it ends in (-1 when it ends anywhere else).
    engine::Vec3 endPoint() const { return endPoint_; }
    int endCell() const { return endCell_; }

protected:
    TrajectoryPreview() = default;

private:
    engine::Vec3 endPoint_{0.0f};
    int endCell_ = -1;
};

// Football.
class DrawTrajectoryG2 : public TrajectoryPreview {
public:
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectoryG2> Ins;

    void Awake() override;
};

// Soccer.
class DrawTrajectory : public TrajectoryPreview {
public:
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectory> Ins;

    void Awake() override;
};

// Throw.
class DrawTrajectoryG3 : public TrajectoryPreview {
public:
    // The preview created last; empty once it is destroyed.
    static inline engine::Ref<DrawTrajectoryG3> Ins;

    void Awake() override;
};

namespace match {

// Where the preview of a drag ends: the ball's centre there and the cell (-1 for none).
struct PreviewEnd {
    engine::Vec3 point{0.0f};
    int cell = -1;
};

// Draws the arc of the launch `force` of the ball `body` from `start`, or hides the arc when the
// drag launches nothing (no force): an arc is drawn only for a drag that will send the ball.
PreviewEnd ShowLaunch(TrajectoryPreview& preview, const std::optional<engine::Vec3>& force,
                      engine::Rigidbody& body, engine::Vec3 start);

void RegisterTrajectoryTypes();

}  // namespace match
