// The views the scene manager shows: full-screen scenes and popups. The manager calls Init with the
// request's payload, AnimateIn when the view comes on screen, AnimateOut when it leaves and
// OnBackButtonPressed when the back key is pressed while it is on top. Every AnimateIn and every
// AnimateOut is answered by exactly one report (SceneManager::OnSceneAnimatedIn/Out), at once or
// when the animation ends: the manager's queue waits for it.
#pragma once

#include <any>

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include "game/frame/scene_id.h"

namespace Corvane {

class PopupAnimation;

// The payload of a request, handed to the view unchanged; empty when the caller gave none.
using SceneData = std::any;

class SceneBase : public engine::Behaviour {
public:
    // Set in the editor: when true the manager pools the view instead of destroying it when it
    // leaves the screen.
    bool aliveAfterClose = false;

    bool AliveAfterClose() const { return aliveAfterClose; }
    SceneID ID() const { return id_; }
    void SetID(SceneID id) { id_ = id; }

    virtual void Init(const SceneData& data);
    virtual void OnBackButtonPressed();
    // The base versions report at once, within the call.
    virtual void AnimateIn();
    virtual void AnimateOut();

private:
    SceneID id_ = SceneID::GameManager;
};

// A full-screen view.
class Scene : public SceneBase {};

class Popup : public SceneBase {
public:
    // Set in the editor: the component that animates this popup; without one it comes and goes
    // at once.
    engine::Ref<PopupAnimation> animation;

    void AnimateIn() override;
    void AnimateOut() override;
};

}  // namespace Corvane
