// The input of one frame as the game reads it, built from the raw events of that frame.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/math.h"
#include "platform/input/input_event.h"
#include "platform/input/key.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f, 0.0f};
    // Movement since the previous frame; zero in the frame the touch began.
    Vec2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
    // Where the finger went down. A press is aimed there: the finger may have moved on before
    // the frame that reads it.
    Vec2 pressPosition{0.0f, 0.0f};
};

class InputState {
public:
    // What Apply did with an event it took. An event that makes no sense in the current state (a
    // release of a pointer that is not down) fails instead, saying why; the state is unchanged.
    enum class Outcome {
        Applied,
        // The event would undo a change already made this frame (a release in the frame of its
        // press): it and everything after it wait for the next frame, so that every press is
        // seen as "down" in one frame and every release as "up" in a later one.
        Deferred,
    };

    // Starts a new frame: drops the touches that ended in the last one, turns the others
    // stationary and clears the "this frame" flags.
    void BeginFrame();

    // Applies `events` in order. Events that must wait are moved back into `events` (in order)
    // for the next frame; every ignored event is reported to `onIgnored`.
    template <typename OnIgnored>
    void ApplyAll(std::vector<InputEvent>& events, OnIgnored&& onIgnored) {
        std::size_t i = 0;
        for (; i < events.size(); ++i) {
            const Result<Outcome> outcome = Apply(events[i]);
            if (!outcome) {
                onIgnored(events[i], outcome.error());
            } else if (*outcome == Outcome::Deferred) {
                break;
            }
        }
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i));
    }

    Result<Outcome> Apply(const InputEvent& event);

    // The primary pointer's position in pixels (origin bottom left, y up). It keeps its last
    // value while nothing presses or hovers.
    Vec2 mousePosition() const { return mousePosition_; }
    // Where the primary pointer last went down (button 0, the touch), even if it has moved on
    // within the same frame.
    Vec2 mousePressPosition() const { return mousePressPosition_; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // Touches in the order their fingers went down; a touch that ended or was cancelled stays
    // in the list, in that phase, for the frame in which it did.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;

    bool GetKey(Key key) const { return keysHeld_.test(Index(key)); }
    bool GetKeyDown(Key key) const { return keysDown_.test(Index(key)); }
    bool GetKeyUp(Key key) const { return keysUp_.test(Index(key)); }

    // Screen size in pixels; the reference portrait screen until a source reports its own.
    Vec2 screenSize() const { return screenSize_; }

private:
    struct Button {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    int FindIndex(int fingerId) const;
    Result<Outcome> PointerDown(const InputEvent& event);
    Result<Outcome> PointerMove(const InputEvent& event);
    Result<Outcome> PointerEnd(const InputEvent& event);
    Result<Outcome> KeyChange(const InputEvent& event);

    Vec2 mousePosition_{0.0f, 0.0f};
    Vec2 mousePressPosition_{0.0f, 0.0f};
    Button buttons_[kMouseButtonCount];
    std::vector<Touch> touches_;
    // Where each touch of touches_ stood when the frame began, for its delta and phase.
    std::vector<Vec2> frameStarts_;
    std::bitset<static_cast<std::size_t>(Key::Count)> keysHeld_, keysDown_, keysUp_;
    Vec2 screenSize_{1080.0f, 1920.0f};
};

}  // namespace engine
