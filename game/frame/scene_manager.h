// The scene manager owns every screen of the game. Each view is authored as a platform scene of its
// own; to show one the manager loads that scene additively, takes the view into its own object tree
// (under the "scenes", "popups" or "pool" node) and unloads the emptied platform scene.
//
// Callers post requests, which the manager carries out one at a time in its per-frame step: a
// request that needs a load or an animation stays current until the load is placed or the view
// reports the end of its animation. The back key, the loading shield and the splash act at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/widgets/graphic.h"

#include "game/frame/scene_base.h"
#include "game/frame/scene_id.h"
#include "game/frame/scene_shield.h"
#include "game/frame/singleton.h"

namespace Corvane {

class SceneManager : public Singleton<SceneManager> {
public:
    enum class ActionType : std::int32_t {
        OpenScene = 0,
        CloseScene = 1,
        CloseScenes = 2,
        PreloadScene = 3,
        ReloadScene = 4,
        ReloadScenes = 5,
        OpenPopup = 6,
        ClosePopup = 7,
        ClosePopups = 8,
    };

    // The queued requests. The manager reads each record as the class its type names, so the
    // type must match the class: a plain Action is one of the requests without a scene
    // (CloseScenes, ReloadScenes, ClosePopup, ClosePopups), a plain SceneAction one with only a
    // scene (CloseScene, PreloadScene); the other types have classes of their own, whose
    // constructors set them. Any other type throws std::invalid_argument naming it.
    class Action {
    public:
        explicit Action(ActionType type);
        virtual ~Action() = default;
        const ActionType Type;

    protected:
        struct Checked {};
        Action(ActionType type, Checked) : Type(type) {}
    };
    class SceneAction : public Action {
    public:
        SceneAction(ActionType type, SceneID sceneId);
        // END as the target of a close: the top visible scene.
        const SceneID SceneId;

    protected:
        SceneAction(ActionType type, SceneID sceneId, Checked)
            : Action(type, Checked{}), SceneId(sceneId) {}
    };
    class SceneOpenAction : public SceneAction {
    public:
        SceneOpenAction(SceneID sceneId, SceneOpenType openType, SceneData data)
            : SceneAction(ActionType::OpenScene, sceneId, Checked{}),
              OpenType(openType),
              Data(std::move(data)) {}
        const SceneOpenType OpenType;
        const SceneData Data;
    };
    class SceneReloadAction : public SceneAction {
    public:
        SceneReloadAction(SceneID sceneId, SceneData data)
            : SceneAction(ActionType::ReloadScene, sceneId, Checked{}), Data(std::move(data)) {}
        const SceneData Data;
        // Where the reloaded scene stood, so that its new view takes the old one's place.
        std::int32_t Index = 0;
    };
    class PopupOpenAction : public Action {
    public:
        PopupOpenAction(SceneID sceneId, SceneData data)
            : Action(ActionType::OpenPopup, Checked{}), SceneId(sceneId), Data(std::move(data)) {}
        const SceneID SceneId;
        const SceneData Data;
    };

    // Set in the editor. The splash image's parent object is the splash's root.
    engine::Ref<engine::UiImage> loadingScreen;
    engine::Ref<SceneShield> popupShield;
    engine::Ref<LoadingShield> loadingShield;

    // Requests: each only queues a record; nothing changes on screen before the next step.
    static void OpenScene(SceneID sceneId, SceneData data = {},
                          SceneOpenType openType = SceneOpenType::Additive);
    static void PreloadScene(SceneID sceneId);
    static void CloseScene();
    static void CloseScene(SceneID sceneId);
    static void CloseScenes();
    static void OpenPopup(SceneID sceneId, SceneData data = {});
    static void ClosePopup();
    static void ClosePopups();
    static void ReloadScenes();
    static void ReloadScene(SceneID sceneId, SceneData data = {});

    // Immediate.
    static void ShowLoading(bool loadingAnimationEnabled = true, float opacity = 0.7f,
                            std::function<void()> onComplete = {});
    static void HideLoading();
    static void HideSplash();

    // Reports of the views.
    static void OnSceneAnimatedIn(SceneBase* scene);
    static void OnSceneAnimatedOut(SceneBase* scene);

    static constexpr float kSplashFadeSeconds = 0.2f;
    static constexpr float kPopupShieldOpacity = 0.8f;

    void Awake() override;
    void Update() override;

protected:
    void OnInstanceDestroy() override;

private:
    friend class Singleton<SceneManager>;
    friend struct SceneManagerTestAccess;

    static void Post(std::shared_ptr<Action> action);
    void Enqueue(std::shared_ptr<Action> action);
    void StartAction();
    void Finish();

    SceneBase* GetLoadedScene(SceneID id);
    SceneBase* Held(const std::string& name);
    void LoadScene(SceneID id);
    void ReloadSceneWorker(SceneID id);
    void ConsumeScene(SceneBase& view);
    static SceneBase* GetScene(const engine::Scene& scene);
    static SceneID GetSceneID(std::string_view sceneId);
    void OnSceneLoaded(engine::Scene& scene, engine::LoadMode mode);
    void OnSceneLoaded(engine::Scene& scene);
    void OnSceneLoaded(SceneBase& view);
    void StartLoad(const std::string& name);
    void OnLoadCompleted(engine::AsyncOperation& operation, const std::shared_ptr<Action>& action);
    void Show(SceneBase& view, engine::Transform& node, SceneID id, const SceneData& data,
              std::size_t index);
    void PruneDead();

    engine::Ref<engine::Transform> _sceneNode;
    engine::Ref<engine::Transform> _popupNode;
    std::shared_ptr<Action> _action;
    engine::Ref<engine::Transform> _pool;
    std::vector<engine::Ref<Scene>> _visibleScenes;
    std::vector<engine::Ref<Popup>> _visiblePopups;
    std::deque<std::shared_ptr<Action>> _actions;
    std::unordered_map<std::string, engine::Ref<SceneBase>> _scenes;

    // The current action's load that has not yet placed a view (empty when none is pending).
    std::string pendingLoad_;
    engine::TweenHandle splashTween_;
    engine::World* world_ = nullptr;  // the world whose loads it follows (set in Awake)
    std::uint64_t sceneLoadedSubscription_ = 0;
};

std::string_view ToString(SceneManager::ActionType type);

}  // namespace Corvane
