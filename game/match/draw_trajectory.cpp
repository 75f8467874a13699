#include "game/match/draw_trajectory.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

#include "game/match/cells.h"

namespace {

// The instances keep their values from level to level; a test starts clean.
const engine::StaticReset resetPreviews([] {
    DrawTrajectoryG2::Ins = {};
    DrawTrajectory::Ins = {};
    DrawTrajectoryG3::Ins = {};
});

// How far a cast goes on past a volume that does not stop the ball before it looks again.
constexpr float kPast = 1e-3f;

// The radius of the ball's sphere, as the physics world sweeps it; 0 without one (a ray).
float BallRadius(const engine::Rigidbody& body) {
    const engine::SphereCollider* sphere = body.GetComponent<engine::SphereCollider>();
    if (sphere == nullptr) {
        return 0.0f;
    }
    return sphere->WorldShape(body.transform().lossyScale()).radius;
}

struct Meeting {
    bool met = false;
    engine::Vec3 centre{0.0f};  // of the ball when it meets the collider
    int cell = -1;
};

// What the ball meets as its centre moves straight from `from` to `to`.
Meeting Sweep(engine::Vec3 from, engine::Vec3 to, float radius) {
    Meeting meeting;
    engine::Vec3 origin = from;
    for (;;) {
        const engine::Vec3 path = to - origin;
        const float length = std::sqrt(glm::dot(path, path));
        if (!(length > 0.0f)) {
            return meeting;
        }
        const engine::Vec3 direction = path / length;
        engine::RaycastHit hit;
        const bool found = radius > 0.0f
                               ? engine::Physics::SphereCast(origin, radius, direction, hit, length)
                               : engine::Physics::Raycast(origin, direction, hit, length);
        if (!found) {
            return meeting;
        }
        const engine::Vec3 centre = origin + direction * hit.distance;
        const engine::SceneObject& other = hit.collider->object();
        const bool cell = match::IsOpenCell(other);
        if (cell || !hit.collider->isTrigger()) {
            return {true, centre, cell ? match::CellIndex(other) : -1};
        }
        origin = centre + direction * kPast;
        if (glm::dot(to - origin, direction) <= 0.0f) {
            return meeting;
        }
    }
}

struct ArcBounds {
    engine::Vec3 low{0.0f};
    engine::Vec3 high{0.0f};
};

// The box that holds a ball of `radius` whose centre follows start + v·t + g·t²/2 for t from 0
// to `last`: along each axis the ends of the arc and its turning point, when it turns on the way.
// Every segment between points of the arc lies in it too.
ArcBounds BoundsOfArc(engine::Vec3 start, engine::Vec3 v, engine::Vec3 g, float last,
                      float radius) {
    auto at = [&](float t) { return start + v * t + 0.5f * g * t * t; };
    ArcBounds bounds{glm::min(start, at(last)), glm::max(start, at(last))};
    for (int axis = 0; axis < 3; ++axis) {
        if (g[axis] == 0.0f) {
            continue;
        }
        const float turn = -v[axis] / g[axis];
        if (turn > 0.0f && turn < last) {
            const float value = at(turn)[axis];
            bounds.low[axis] = std::min(bounds.low[axis], value);
            bounds.high[axis] = std::max(bounds.high[axis], value);
        }
    }
    // Room for the rounding of the points the casts go between.
    const engine::Vec3 room(radius + 0.01f);
    return {bounds.low - room, bounds.high + room};
}

}  // namespace

void TrajectoryPreview::Start() {
    _linePointCount = _lineSegmentCount * _showPrecentage / 100;
}

void TrajectoryPreview::UpdateTrajectory(engine::Vec3 forceVector, engine::Rigidbody& rigidbody,
                                         engine::Vec3 startingPoint) {
    const float dt = engine::Time::fixedDeltaTime();
    const engine::Vec3 g = engine::Physics::gravity();
    // The change of velocity that one fixed step of the force gives the body.
    const engine::Vec3 launch = forceVector / rigidbody.mass() * dt;
    // The physics world adds the step's gravity before it moves the body (v += g·dt, then
    // x += v·dt), so the centre at step n lies on the parabola that starts half a step of
    // gravity slower: x(t) = start + (launch + g·dt/2)·t + g·t²/2 at t = n·dt.
    const engine::Vec3 v0 = launch + 0.5f * dt * g;
    auto at = [&](float t) { return startingPoint + v0 * t + 0.5f * g * t * t; };
    const float fall = -g.y;
    const float flight = fall > 0.0f ? std::max(2.0f * v0.y / fall, kShortestFlight) : 0.0f;
    const float step = flight / static_cast<float>(std::max(_lineSegmentCount, 1));
    const float last = step * static_cast<float>(std::max(_linePointCount - 1, 0));
    const float radius = BallRadius(rigidbody);

    _linePoints.clear();
    _linePoints.push_back(startingPoint);
    endPoint_ = startingPoint;
    endCell_ = -1;
    // Nothing moves while the arc is worked out: the physics world is brought up to date once,
    // and what the ball may meet along the whole arc is looked up once.
    const ArcBounds bounds = BoundsOfArc(startingPoint, v0, g, last, radius);
    const engine::RayBurst burst(bounds.low, bounds.high);
    int drawn = 1;  // the next drawn point
    engine::Vec3 previous = startingPoint;
    for (int n = 1; static_cast<float>(n - 1) * dt < last; ++n) {
        const float t = std::min(static_cast<float>(n) * dt, last);
        const engine::Vec3 next = at(t);
        const Meeting meeting = Sweep(previous, next, radius);
        // The drawn points up to where the ball is now, or up to where it meets something.
        const float reached = meeting.met ? static_cast<float>(n - 1) * dt : t;
        for (; drawn < _linePointCount && step * static_cast<float>(drawn) <= reached; ++drawn) {
            _linePoints.push_back(at(step * static_cast<float>(drawn)));
        }
        if (meeting.met) {
            _linePoints.push_back(meeting.centre);
            endPoint_ = meeting.centre;
            endCell_ = meeting.cell;
            break;
        }
        previous = next;
        endPoint_ = next;
    }
    engine::LineRenderer& line = *_lineRenderer;
    line.SetPositions(_linePoints);
}

void TrajectoryPreview::HideLine() {
    _lineRenderer->SetPositionCount(0);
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

PreviewEnd ShowLaunch(TrajectoryPreview& preview, const std::optional<engine::Vec3>& force,
                      engine::Rigidbody& body, engine::Vec3 start) {
    if (!force) {
        preview.HideLine();
        return {start, -1};
    }
    preview.UpdateTrajectory(*force, body, start);
    return {preview.endPoint(), preview.endCell()};
}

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
