/*
 * Finds the drag that sends a ball through a target by inverting the launch in two stages. A scan
 * over vertical drags with the smooth parabola collects starting guesses; SolveDrag then refines
 * them in turn with Newton steps on the stepped flight, whose path differs slightly from the
 * parabola. LaunchVelocity turns a drag into a velocity for both stages, and CrossingAtDepth
 * measures where the stepped ball passes the target's depth. A missing launch or crossing travels
 * up as an empty optional or NaN, and SolveDrag turns a final failure into an exception.
 */
#include "game/match/flight.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

std::string Show(engine::Vec3 p) {
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// Vertical drags where the launch formula jumps or starts: roots too close to these are not
// trusted, and the refinement stays between them.
std::vector<float> Breaks(ShotVariant variant) {
    // Listed in rising order with at least one entry: FirstGuesses takes the first as the bottom
    // of its scan.
    switch (variant) {
        case ShotVariant::Football:
            return {150.0f};
        case ShotVariant::Soccer:
            return {50.0f, 130.0f};
        case ShotVariant::Throw:
            return {50.0f, 110.0f};
    }
    return {};
}

struct Candidate {
    float dy = 0.0f;
    float low = 0.0f;  // the range of vertical drags it may be refined within
    float high = 0.0f;
    float margin = 0.0f;  // distance from the nearest break
};

// The height the closed-form (unstepped) flight has gained when it reaches the target's depth,
// minus the height wanted; NaN where the drag does not carry the ball forwards.
float HeightMiss(const LaunchSetup& setup, float dy, engine::Vec3 target) {
    const std::optional<engine::Vec3> v = LaunchVelocity(setup, {0.0f, dy});
    if (!v || !(v->z > 0.0f)) {
        return std::nanf("");
    }
    // With 10 m to go at 10 m/s forwards, t is 1; 6 m/s upwards and gravity of -9.81 then give a
    // height of 1.095 m.
    const float t = (target.z - setup.start.z) / v->z;
    const float height = v->y * t + 0.5f * setup.gravity.y * t * t;
    return height - (target.y - setup.start.y);
}

std::vector<Candidate> FirstGuesses(const LaunchSetup& setup, engine::Vec3 target, float maxDy) {
    const std::vector<float> breaks = Breaks(setup.variant);
    const float lowest = breaks.front();
    std::vector<Candidate> found;
    constexpr float kScan = 1.0f;
    float previous = std::nanf("");
    for (float dy = lowest + kScan; dy <= maxDy; dy += kScan) {
        const float miss = HeightMiss(setup, dy, target);
        // A change of sign between neighbouring one-pixel steps brackets a root. NaN on either
        // side, as on the first pass, brackets nothing.
        if (std::isfinite(previous) && std::isfinite(miss) && (previous < 0.0f) != (miss < 0.0f)) {
            float a = dy - kScan;
            float b = dy;
            for (int i = 0; i < 40; ++i) {
                const float mid = 0.5f * (a + b);
                const float m = HeightMiss(setup, mid, target);
                ((m < 0.0f) == (previous < 0.0f) ? a : b) = mid;
            }
            const float root = 0.5f * (a + b);
            // A jump of the formula across zero is no root.
            if (std::fabs(HeightMiss(setup, root, target)) < 0.05f) {
                Candidate c;
                c.dy = root;
                c.low = lowest;
                c.high = maxDy;
                // The upper limit counts as a break here. For Soccer with maxDy at 1920, a root at
                // 100 gets low 50, high 130 and margin 30.
                c.margin = maxDy - root;
                for (float at : breaks) {
                    if (at < root) {
                        c.low = std::max(c.low, at);
                    } else {
                        c.high = std::min(c.high, at);
                    }
                    c.margin = std::min(c.margin, std::fabs(root - at));
                }
                found.push_back(c);
            }
        }
        previous = miss;
    }
    // The surest first: far from a break, then the flatter drag.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        // For Football a root at 152 lies 2 pixels from the break at 150, so it sorts after a sure
        // one at 400.
        const bool aSure = a.margin > 5.0f;
        const bool bSure = b.margin > 5.0f;
        return aSure != bSure ? aSure : a.dy < b.dy;
    });
    return found;
}

// The sideways drag that the closed-form flight needs for a vertical drag.
float SidewaysGuess(const LaunchSetup& setup, float dy, engine::Vec3 target) {
    // dy has to be a root from FirstGuesses, where a launch with forward speed is known to exist.
    // The sideways speed is taken as linear in the drag: if one pixel adds 0.02 m/s and 1 m/s is
    // wanted, the guess is 50 pixels.
    const engine::Vec3 v0 = *LaunchVelocity(setup, {0.0f, dy});
    const engine::Vec3 v1 = *LaunchVelocity(setup, {1.0f, dy});
    const float t = (target.z - setup.start.z) / v0.z;
    const float wanted = (target.x - setup.start.x) / t;
    return (wanted - v0.x) / (v1.x - v0.x);
}

std::optional<engine::Vec2> Miss(const LaunchSetup& setup, engine::Vec2 drag, engine::Vec3 target,
                                 engine::Vec3* crossing = nullptr) {
    const std::optional<engine::Vec3> v = LaunchVelocity(setup, drag);
    if (!v) {
        return std::nullopt;
    }
    const std::optional<engine::Vec3> at = CrossingAtDepth(setup, *v, target.z);
    if (!at) {
        return std::nullopt;
    }
    if (crossing != nullptr) {
        *crossing = *at;
    }
    // The crossing lies at the target's depth, so x and y are the whole miss.
    return engine::Vec2(at->x - target.x, at->y - target.y);
}

}  // namespace

std::optional<engine::Vec3> LaunchVelocity(const LaunchSetup& setup, engine::Vec2 drag) {
    const std::optional<engine::Vec3> force =
        LaunchForce(setup.variant, engine::Vec3(drag, 0.0f), setup.multiplier);
    if (!force) {
        return std::nullopt;
    }
    // The force acts for one step: 500 N on 1 kg over 0.02 s gives 10 m/s.
    return *force / setup.mass * setup.fixedStep;
}

void StepFlight(const LaunchSetup& setup, engine::Vec3 velocity, int steps,
                std::vector<engine::Vec3>& points) {
    points.clear();
    engine::Vec3 position = setup.start;
    engine::Vec3 v = velocity;
    points.push_back(position);
    for (int i = 0; i < steps; ++i) {
        // Velocity first, then position, as in CrossingAtDepth; the two must agree. With gravity
        // of -9.81 and steps of 0.02 s the ball has dropped about 5.003 m after 50 steps, where
        // the smooth formula says 4.905 m.
        v += setup.gravity * setup.fixedStep;
        position += v * setup.fixedStep;
        points.push_back(position);
    }
}

std::optional<engine::Vec3> CrossingAtDepth(const LaunchSetup& setup, engine::Vec3 velocity,
                                            float z, int maxSteps) {
    engine::Vec3 position = setup.start;
    engine::Vec3 v = velocity;
    if (position.z >= z) {
        return std::nullopt;
    }
    for (int i = 0; i < maxSteps; ++i) {
        v += setup.gravity * setup.fixedStep;
        const engine::Vec3 next = position + v * setup.fixedStep;
        if (next.z >= z) {
            // The divisor is positive, since position.z is below z and next.z is not. From 9.9 to
            // 10.1 with z at 10 the share is 0.5.
            const float share = (z - position.z) / (next.z - position.z);
            return position + (next - position) * share;
        }
        if (!(next.z > position.z)) {
            return std::nullopt;
        }
        position = next;
    }
    return std::nullopt;
}

AimResult SolveDrag(const LaunchSetup& setup, engine::Vec3 target, float tolerance,
                    engine::Vec2 maxDrag) {
    if (!(target.z > setup.start.z)) {
        throw engine::Error("the target " + Show(target) + " is not in front of the ball at " +
                            Show(setup.start));
    }
    const std::vector<Candidate> guesses = FirstGuesses(setup, target, maxDrag.y);
    if (guesses.empty()) {
        throw engine::Error("no drag of up to " + std::to_string(int(maxDrag.y)) +
                            " pixels lifts the ball at " + Show(setup.start) + " to " +
                            Show(target));
    }
    AimResult best;
    best.error = INFINITY;
    for (const Candidate& guess : guesses) {
        engine::Vec2 drag(SidewaysGuess(setup, guess.dy, target), guess.dy);
        for (int iteration = 0; iteration < 30; ++iteration) {
            engine::Vec3 crossing;
            const std::optional<engine::Vec2> miss = Miss(setup, drag, target, &crossing);
            if (!miss) {
                break;
            }
            const float error = glm::length(*miss);
            // The best drag is kept across iterations and guesses, since a Newton step can also
            // make the miss larger.
            if (error < best.error) {
                best = {drag, crossing, error};
            }
            if (error <= tolerance) {
                break;
            }
            // Newton on the stepped flight, with a Jacobian by differences.
            constexpr float h = 0.01f;
            const std::optional<engine::Vec2> mx = Miss(setup, drag + engine::Vec2(h, 0), target);
            const std::optional<engine::Vec2> my = Miss(setup, drag + engine::Vec2(0, h), target);
            if (!mx || !my) {
                break;
            }
            const engine::Vec2 cx = (*mx - *miss) / h;
            const engine::Vec2 cy = (*my - *miss) / h;
            const float det = cx.x * cy.y - cy.x * cx.y;
            // Near-parallel columns give no usable step, and a NaN determinant fails the negated
            // test as well.
            if (!(std::fabs(det) > 1e-12f)) {
                break;
            }
            // Solves the 2x2 system for the change that would cancel the miss. With cx (0.02, 0),
            // cy (0, 0.05) and a miss of (0.1, -0.1), step is (5, -2), so the drag loses 5 pixels
            // sideways and gains 2 vertically.
            const engine::Vec2 step((cy.y * miss->x - cy.x * miss->y) / det,
                                    (-cx.y * miss->x + cx.x * miss->y) / det);
            drag -= step;
            drag.y = std::clamp(drag.y, guess.low + 0.01f, guess.high - 0.01f);
        }
        if (best.error <= tolerance) {
            break;
        }
    }
    if (!(best.error <= tolerance)) {
        throw engine::Error("no drag sends the ball at " + Show(setup.start) + " through " +
                            Show(target) + " (the nearest misses by " + std::to_string(best.error) +
                            " m)");
    }
    // The vertical drag needs no such test: the range it is clamped to does not go above
    // maxDrag.y.
    if (std::fabs(best.drag.x) > maxDrag.x) {
        throw engine::Error("the ball at " + Show(setup.start) + " reaches " + Show(target) +
                            " only with a sideways drag of " + std::to_string(int(best.drag.x)) +
                            " pixels");
    }
    return best;
}
