#include "game/match/draw_trajectory.h"

#include <cmath>

#include "platform/core/reflection.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

namespace {
// The depth factors and the instances keep their values from level to level; a test starts clean.
const engine::StaticReset resetPreviews([] {
    DrawTrajectory::v = 0.0f;
    DrawTrajectoryG3::v = 0.0f;
    DrawTrajectoryG2::Ins = {};
    DrawTrajectory::Ins = {};
    DrawTrajectoryG3::Ins = {};
});
}  // namespace

void TrajectoryPreview::Start() {
    _linePointCount = _lineSegmentCount * _showPrecentage / 100;
}

void TrajectoryPreview::UpdateTrajectory(engine::Vec3 forceVector, engine::Rigidbody& rigidbody,
                                         engine::Vec3 startingPoint) {
    const float mass = rigidbody.mass();
    const float dt = engine::Time::fixedDeltaTime();
    // The change of velocity that one fixed step of the force gives the body.
    const float vx = forceVector.x / mass * dt;
    const float vy = forceVector.y / mass * dt;
    const float g = Gravity();
    // Negative for an upward drag: the displacement is subtracted, so the arc still goes forwards.
    const float flightTime = 2.0f * vy / g;
    const float step = flightTime / static_cast<float>(_lineSegmentCount);

    _linePoints.clear();
    _linePoints.push_back(startingPoint);
    // Nothing moves while the arc is worked out: the physics world is brought up to date once.
    const engine::RayBurst burst;
    for (int i = 1; i < _linePointCount; ++i) {
        const float t = step * static_cast<float>(i);
        const engine::Vec3 displacement(vx * t, vy * t - 0.5f * g * t * t, Depth(vy, t));
        const engine::Vec3 point = startingPoint - displacement;
        const engine::Vec3 previous = _linePoints.back();
        const engine::Vec3 towards = point - previous;
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(previous, towards, hit,
                                     std::sqrt(glm::dot(towards, towards)))) {
            _linePoints.push_back(hit.point);
            break;
        }
        _linePoints.push_back(point);
    }
    engine::LineRenderer& line = *_lineRenderer;
    line.SetPositions(_linePoints);
}

void TrajectoryPreview::HideLine() {
    _lineRenderer->SetPositionCount(0);
}

float DrawTrajectoryG2::Gravity() const {
    return engine::Physics::gravity().y;
}

void DrawTrajectoryG2::Awake() {
    Ins = engine::Ref<DrawTrajectoryG2>(this);
}

void DrawTrajectory::Awake() {
    Ins = engine::Ref<DrawTrajectory>(this);
}

void DrawTrajectoryG3::Awake() {
    Ins = engine::Ref<DrawTrajectoryG3>(this);
}

namespace match {

void RegisterTrajectoryTypes() {
    engine::TypeRegistry::Register<TrajectoryPreview>("TrajectoryPreview")
        .Field("_lineRenderer", &TrajectoryPreview::_lineRenderer)
        .Field("_lineSegmentCount", &TrajectoryPreview::_lineSegmentCount)
        .Field("_showPrecentage", &TrajectoryPreview::_showPrecentage)
        .Field("_linePointCount", &TrajectoryPreview::_linePointCount)
        .Operation("HideLine", &TrajectoryPreview::HideLine);
    engine::TypeRegistry::Register<DrawTrajectoryG2>("DrawTrajectoryG2").Base<TrajectoryPreview>();
    engine::TypeRegistry::Register<DrawTrajectory>("DrawTrajectory").Base<TrajectoryPreview>();
    engine::TypeRegistry::Register<DrawTrajectoryG3>("DrawTrajectoryG3").Base<TrajectoryPreview>();
}

}  // namespace match
