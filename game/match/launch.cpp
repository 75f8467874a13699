#include "game/match/launch.h"

float CommitThreshold(ShotVariant variant) {
    switch (variant) {
        case ShotVariant::Football:
            return 150.0f;
        case ShotVariant::Soccer:
            return 50.0f;
        case ShotVariant::Throw:
            // A drag that does not go up would throw the ball backwards, at the camera.
            return 0.0f;
    }
    return 0.0f;
}

bool CommitsKick(ShotVariant variant, float verticalDrag) {
    return verticalDrag > CommitThreshold(variant);
}

std::optional<engine::Vec3> LaunchForce(ShotVariant variant, engine::Vec3 drag, float multiplier) {
    const float m = multiplier;
    switch (variant) {
        case ShotVariant::Football:
            // The vertical drag gives both the height and the depth of the shot.
            if (drag.y <= 150.0f) {
                return std::nullopt;
            }
            return engine::Vec3(m * drag.x, m * drag.y, m * drag.y);
        case ShotVariant::Soccer:
            // Exactly 130 joins the lower range, whose depth factor the preview also draws.
            if (drag.y <= 50.0f) {
                return std::nullopt;
            }
            return engine::Vec3(m * drag.x, m * (drag.y - 15.0f),
                                m * (drag.y > 130.0f ? 2.0f : 3.5f) * drag.y);
        case ShotVariant::Throw: {
            // Short and downward throws still go (weakly), so that the turn passes; exactly 110
            // joins the lower range.
            const float k = drag.y > 110.0f ? 3.0f : 5.0f;
            return engine::Vec3(m * (drag.x - 3.0f), m * (drag.y - 40.0f), m * k * drag.y);
        }
    }
    return std::nullopt;
}
