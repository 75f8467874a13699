/*
 * Drives the match's visual feedback from two sources: the shown or hidden state of scene objects,
 * and the match's event stream. The scale-in effects remember their size once, shrink when enabled
 * and tween back to it. The burst polls its watched object and moves the pieces itself. The miss
 * label and the drag hint subscribe in Start, let the handler set their state and act on it in
 * Update; both unsubscribe in OnDestroy, since the handlers hold a pointer to the component.
 */
#include "game/match/feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/graphic.h"

#include "game/frame/event_stream.h"

namespace match {

namespace {

// The index of the largest of the three.
int LongestAxis(engine::Vec3 v) {
    // Magnitudes are compared, so a mirrored (negative) scale counts by its length. Ties go to the
    // earlier axis: (2, 2, 1) gives 0.
    v = glm::abs(v);
    return v.x >= v.y && v.x >= v.z ? 0 : (v.y >= v.z ? 1 : 2);
}

}  // namespace

void PopIn::Awake() {
    // Has to be read before OnEnable shrinks the object; otherwise a hundredth of the size would
    // become the tween's target.
    size_ = transform().localScale();
}

void PopIn::OnEnable() {
    tween_.Kill();
    transform().SetLocalScale(size_ * 0.01f);
    tween_ = engine::Tween::Scale(transform(), size_, duration).SetEase(engine::Ease::OutBack);
}

void PopIn::OnDisable() {
    tween_.Kill();
    // An object hidden halfway through its growth gets its full size back rather than keeping a
    // partial scale.
    transform().SetLocalScale(size_);
}

void SweepIn::Awake() {
    size_ = transform().localScale();
}

void SweepIn::OnEnable() {
    tween_.Kill();
    engine::Vec3 start = size_;
    // A size of (0.1, 4, 0.1) starts at (0.1, 0.04, 0.1), so the line has its full thickness from
    // the first frame.
    start[LongestAxis(size_)] *= 0.01f;
    transform().SetLocalScale(start);
    tween_ = engine::Tween::Scale(transform(), size_, duration).SetEase(engine::Ease::OutCubic);
}

void SweepIn::OnDisable() {
    tween_.Kill();
    transform().SetLocalScale(size_);
}

void Burst::Start() {
    wasShown_ = watched && watched->activeInHierarchy();
    if (pieces) {
        pieces->SetActive(false);
    }
}

void Burst::Update() {
    const bool shown = watched && watched->activeInHierarchy();
    engine::SceneObject* burst = pieces.get();
    // Fires on the change from shown to hidden, and not while pieces are still flying. A watched
    // object that no longer exists counts as hidden.
    if (wasShown_ && !shown && burst && age_ < 0) {
        burst->SetActive(true);
        velocities_.clear();
        sizes_.clear();
        for (engine::Transform* piece : burst->transform().children()) {
            // Outwards from the middle, a little up and towards the viewer, each its own way.
            engine::Vec3 away = piece->localPosition();
            // A piece at the very middle has no direction, and normalizing a zero vector divides
            // by zero; it is sent up instead.
            if (glm::length(away) < 1e-4f) {
                away = {0, 1, 0};
            }
            away = glm::normalize(away);
            velocities_.push_back((away + engine::Vec3(0, 0.5f, -0.6f)) * speed);
            sizes_.push_back(piece->localScale());
        }
        age_ = 0;
    }
    wasShown_ = shown;
    burst = pieces.get();
    if (age_ < 0 || !burst) {
        return;
    }
    const float dt = engine::Time::deltaTime();
    age_ += dt;
    const float left = std::max(0.0f, 1 - age_ / lifetime);
    std::size_t i = 0;
    for (engine::Transform* piece : burst->transform().children()) {
        // Velocities and sizes are matched to the children by position in the list; children
        // beyond the recorded ones have no entry.
        if (i >= velocities_.size()) {
            break;
        }
        velocities_[i].y -= 9.0f * dt;
        // The pieces are children of a cell that may be scaled: move them in its units.
        piece->SetPosition(piece->position() + velocities_[i] * dt);
        piece->SetLocalEulerAngles(piece->localEulerAngles() + engine::Vec3(0, 0, 360) * dt);
        // Scaled from the recorded size, since shrinking the current scale would compound from
        // frame to frame.
        piece->SetLocalScale(sizes_[i] * left);
        ++i;
    }
    if (age_ >= lifetime) {
        burst->SetActive(false);
        age_ = -1;
        wasShown_ = false;
        watched = {};  // a cell bursts once
    }
}

void MatchFeedback::Start() {
    if (missLabel) {
        engine::Color c = missLabel->color();
        c.a = 0;
        missLabel->SetColor(c);
    }
    // A miss is a launch still open when the next ball is created, so the mark's event has to come
    // before that ball's. Once a result has come, decided_ stays set and no further miss is shown.
    subscription_ = Corvane::EventStream::Subscribe([this](const Corvane::FrameEvent& event) {
        if (event.name == Corvane::events::kLaunch) {
            launched_ = true;
        } else if (event.name == Corvane::events::kCellMarked) {
            launched_ = false;
        } else if (event.name == Corvane::events::kResult) {
            decided_ = true;
        } else if (event.name == Corvane::events::kBallCreated) {
            if (launched_ && !decided_) {
                Show();
            }
            launched_ = false;
        }
    });
}

void MatchFeedback::OnDestroy() {
    Corvane::EventStream::Unsubscribe(subscription_);
}

void MatchFeedback::Show() {
    shownFor_ = 0;
}

void MatchFeedback::Update() {
    engine::Text* label = missLabel.get();
    if (shownFor_ < 0 || !label) {
        return;
    }
    shownFor_ += engine::Time::deltaTime();
    // In over a fifth of a second, out over the last half second.
    const float in = std::min(1.0f, shownFor_ / 0.2f);
    // With showSeconds at 1.6 the label is at half strength after 0.1 s and again at 1.35 s; the
    // smaller of the two ramps counts.
    const float out = std::clamp((showSeconds - shownFor_) / 0.5f, 0.0f, 1.0f);
    engine::Color c = label->color();
    c.a = std::min(in, out);
    label->SetColor(c);
    if (shownFor_ >= showSeconds) {
        shownFor_ = -1;
    }
}

void DragHint::Start() {
    learnt_ = engine::storage::Settings().GetInt(kSeenKey, 0) != 0;
    if (hand) {
        handStart_ = hand->localPosition();
    }
    SetShown(!learnt_);
    if (learnt_) {
        return;
    }
    subscription_ = Corvane::EventStream::Subscribe([this](const Corvane::FrameEvent& event) {
        if (learnt_) {
            return;
        }
        if (event.name == Corvane::events::kPress) {
            held_ = true;
        } else if (event.name == Corvane::events::kRelease) {
            held_ = false;
        } else if (event.name == Corvane::events::kLaunch ||
                   event.name == Corvane::events::kResult) {
            learnt_ = true;
            engine::storage::Settings().SetInt(kSeenKey, 1);
        }
    });
}

void DragHint::OnDestroy() {
    Corvane::EventStream::Unsubscribe(subscription_);
}

void DragHint::SetShown(bool shown) {
    if (label) {
        label->SetActive(shown);
    }
    if (hand) {
        hand->object().SetActive(shown);
    }
}

void DragHint::Update() {
    // The event handler sets flags and the objects follow here. While the pointer is down time_
    // stands still, so the stroke resumes where it stopped.
    SetShown(!learnt_ && !held_);
    if (learnt_ || held_ || !hand) {
        return;
    }
    // One stroke: the hand presses on the ball, draws the drag, lifts and comes back.
    time_ = std::fmod(time_ + engine::Time::deltaTime(), strokeSeconds);
    const float t = time_ / strokeSeconds;
    // The hand rests for the first 15% of the stroke, moves for the next 60%, then holds at the
    // far end until time_ wraps and it jumps back. At t = 0.3, along is 0.25 and eased about
    // 0.156.
    const float along = t < 0.15f ? 0 : (t < 0.75f ? (t - 0.15f) / 0.6f : 1);
    const float eased = along * along * (3 - 2 * along);
    hand->SetLocalPosition(handStart_ + stroke * eased);
}

void RegisterFeedbackTypes() {
    engine::TypeRegistry::Register<PopIn>("PopIn").Field("duration", &PopIn::duration);
    engine::TypeRegistry::Register<SweepIn>("SweepIn").Field("duration", &SweepIn::duration);
    engine::TypeRegistry::Register<Burst>("Burst")
        .Field("watched", &Burst::watched)
        .Field("pieces", &Burst::pieces)
        .Field("speed", &Burst::speed)
        .Field("lifetime", &Burst::lifetime);
    engine::TypeRegistry::Register<MatchFeedback>("MatchFeedback")
        .Field("missLabel", &MatchFeedback::missLabel)
        .Field("showSeconds", &MatchFeedback::showSeconds);
    engine::TypeRegistry::Register<DragHint>("DragHint")
        .Field("label", &DragHint::label)
        .Field("hand", &DragHint::hand)
        .Field("stroke", &DragHint::stroke)
        .Field("strokeSeconds", &DragHint::strokeSeconds);
}

}  // namespace match
