/*
 * Carries out requests to open, close, preload and reload views one at a time. The static request
 * calls queue a record, Update takes the next one when none is in progress, and StartAction begins
 * it. A view that is not held is loaded additively; once it arrives, OnSceneLoaded takes it over
 * and Show initialises and animates it. The request stays in _action until Finish, which often
 * comes from an animation report, so nothing queued behind it starts earlier. Views are held by
 * name in _scenes, while _visibleScenes and _visiblePopups list the open ones from bottom to top,
 * covered popups included.
 */
#include "game/frame/scene_manager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

#include "game/frame/event_stream.h"
#include "game/frame/required.h"
#include "game/frame/scene_events.h"

namespace Corvane {

namespace {

constexpr std::string_view kOwner = "SceneManager";

template <class T>
bool IsDead(const engine::Ref<T>& ref) {
    return ref.get() == nullptr;
}

// A null item matches only dead entries, so a caller whose view turned out not to be a Scene takes
// no live view off the list.
template <class T>
void Remove(std::vector<engine::Ref<T>>& list, const T* item) {
    std::erase_if(list, [item](const engine::Ref<T>& entry) { return entry.get() == item; });
}

// The scene a request names, as events show it.
std::string SceneOf(const SceneManager::Action& action) {
    // END is written out because GetSceneName would turn it into INVALID_SCENE, and closing the
    // top scene would read like a request for an unknown one.
    if (const auto* scene = dynamic_cast<const SceneManager::SceneAction*>(&action))
        return scene->SceneId == SceneID::END ? std::string("END")
                                              : SceneNames::GetSceneName(scene->SceneId);
    if (const auto* popup = dynamic_cast<const SceneManager::PopupOpenAction*>(&action))
        return SceneNames::GetSceneName(popup->SceneId);
    // Plain records such as CloseScenes or ClosePopup carry no scene, so their events show an
    // empty name.
    return "";
}

}  // namespace

std::string_view ToString(SceneManager::ActionType type) {
    using T = SceneManager::ActionType;
    switch (type) {
        case T::OpenScene:
            return "OpenScene";
        case T::CloseScene:
            return "CloseScene";
        case T::CloseScenes:
            return "CloseScenes";
        case T::PreloadScene:
            return "PreloadScene";
        case T::ReloadScene:
            return "ReloadScene";
        case T::ReloadScenes:
            return "ReloadScenes";
        case T::OpenPopup:
            return "OpenPopup";
        case T::ClosePopup:
            return "ClosePopup";
        case T::ClosePopups:
            return "ClosePopups";
    }
    // Reached only by a value that none of the cases names. Enqueue and WrongRecord name the type
    // through this function, so they throw this error too.
    throw std::out_of_range("SceneManager::ActionType " +
                            std::to_string(static_cast<std::int32_t>(type)));
}

// Requests ---------------------------------------------------------------------------------------

namespace {

[[noreturn]] void WrongRecord(SceneManager::ActionType type, std::string_view record) {
    throw std::invalid_argument("a " + std::string(ToString(type)) +
                                " request cannot be made as a " + std::string(record));
}

}  // namespace

// A plain record may be made only for the types that need no further data. StartAction casts a
// record by its Type without a check, so a CloseScene made as a plain Action would be read as a
// SceneAction that it is not. SceneAction passes Checked to get past this test and makes its own.
SceneManager::Action::Action(ActionType type) : Type(type) {
    switch (type) {
        case ActionType::CloseScenes:
        case ActionType::ReloadScenes:
        case ActionType::ClosePopup:
        case ActionType::ClosePopups:
            return;
        default:
            WrongRecord(type, "plain Action");
    }
}

// Opens and reloads are refused here because their handlers cast to SceneOpenAction and
// SceneReloadAction, which also hold a payload.
SceneManager::SceneAction::SceneAction(ActionType type, SceneID sceneId)
    : Action(type, Checked{}), SceneId(sceneId) {
    if (type != ActionType::CloseScene && type != ActionType::PreloadScene)
        WrongRecord(type, "SceneAction");
}

// Without a live manager the request is dropped silently; nothing is kept for a manager created
// later.
void SceneManager::Post(std::shared_ptr<Action> action) {
    if (SceneManager* manager = Instance())
        manager->Enqueue(std::move(action));
}

// The event is sent before the push because the move leaves `action` empty. ReloadScenes also
// queues through here, so the opens it makes are reported like a caller's.
void SceneManager::Enqueue(std::shared_ptr<Action> action) {
    EventStream::Emit(events::kSceneLoadRequested,
                      {{"action", ToString(action->Type)}, {"scene", SceneOf(*action)}});
    _actions.push_back(std::move(action));
}

void SceneManager::OpenScene(SceneID sceneId, SceneData data, SceneOpenType openType) {
    Post(std::make_shared<SceneOpenAction>(sceneId, openType, std::move(data)));
}

void SceneManager::PreloadScene(SceneID sceneId) {
    Post(std::make_shared<SceneAction>(ActionType::PreloadScene, sceneId));
}

// END is resolved when the request starts, so this closes the scene that is on top then, which
// need not be the one on top at the time of the call.
void SceneManager::CloseScene() {
    Post(std::make_shared<SceneAction>(ActionType::CloseScene, SceneID::END));
}

void SceneManager::CloseScene(SceneID sceneId) {
    Post(std::make_shared<SceneAction>(ActionType::CloseScene, sceneId));
}

void SceneManager::CloseScenes() {
    Post(std::make_shared<Action>(ActionType::CloseScenes));
}

void SceneManager::OpenPopup(SceneID sceneId, SceneData data) {
    Post(std::make_shared<PopupOpenAction>(sceneId, std::move(data)));
}

void SceneManager::ClosePopup() {
    Post(std::make_shared<Action>(ActionType::ClosePopup));
}

void SceneManager::ClosePopups() {
    Post(std::make_shared<Action>(ActionType::ClosePopups));
}

// Takes no payload: a scene that comes back is initialised with an empty one.
void SceneManager::ReloadScenes() {
    Post(std::make_shared<Action>(ActionType::ReloadScenes));
}

void SceneManager::ReloadScene(SceneID sceneId, SceneData data) {
    Post(std::make_shared<SceneReloadAction>(sceneId, std::move(data)));
}

// Immediate operations -----------------------------------------------------------------------

void SceneManager::ShowLoading(bool loadingAnimationEnabled, float opacity,
                               std::function<void()> onComplete) {
    // Acts at once instead of joining the queue. Without a manager onComplete is not called; with
    // a manager but no shield set, Required throws MissingReferenceError.
    if (SceneManager* manager = Instance()) {
        Required(manager->loadingShield, kOwner, "loadingShield")
            .Show(loadingAnimationEnabled, opacity, std::move(onComplete));
    }
}

void SceneManager::HideLoading() {
    if (SceneManager* manager = Instance())
        Required(manager->loadingShield, kOwner, "loadingShield").Hide();
}

// Fades the splash image out and then switches off its parent, or the image's own object when it
// has no parent. Unlike the loading shield, a missing image is tolerated and the call does
// nothing.
void SceneManager::HideSplash() {
    SceneManager* manager = Instance();
    if (manager == nullptr)
        return;
    engine::UiImage* image = manager->loadingScreen.get();
    if (image == nullptr)
        return;
    engine::Transform* parent = image->transform().parent();
    engine::SceneObject& root = parent ? parent->object() : image->object();
    if (!root.activeSelf())
        return;
    // The root stays active while a fade runs, so a second call gets this far; ending the earlier
    // tween keeps two fades from working on one image.
    manager->splashTween_.Kill();
    // The completion holds a Ref because the splash may be destroyed before the fade ends.
    manager->splashTween_ = engine::Tween::Fade(*image, 0.0f, kSplashFadeSeconds)
                                .OnComplete([splash = engine::Ref<engine::SceneObject>(&root)] {
                                    if (splash)
                                        splash->SetActive(false);
                                });
    // Sent as the fade starts, not when the object is switched off.
    EventStream::Emit(events::kShieldHidden, {{"shield", root.name()}});
}

// Reports ------------------------------------------------------------------------------------

void SceneManager::OnSceneAnimatedIn(SceneBase*) {
    // The entry report ends the current request, whichever view it names.
    if (SceneManager* manager = Instance())
        manager->Finish();
}

// Continues the current request once a view has left the screen. The type of the request, not the
// view, decides what follows, and a report with no request in progress is ignored.
void SceneManager::OnSceneAnimatedOut(SceneBase* scene) {
    SceneManager* manager = Instance();
    if (manager == nullptr || scene == nullptr)
        return;
    // A local hold, because the calls below can release _action while this function is still using
    // the record.
    const std::shared_ptr<Action> action = manager->_action;
    if (!action)
        return;
    switch (action->Type) {
        case ActionType::CloseScene:
            manager->ConsumeScene(*scene);
            manager->Finish();
            return;
        case ActionType::OpenPopup:
            // The covered popup stays in the stack, inactive, under the popups node.
            scene->object().SetActive(false);
            // StartAction put the load off until the covered popup had gone, so it begins here.
            manager->LoadScene(static_cast<const PopupOpenAction&>(*action).SceneId);
            return;
        case ActionType::ClosePopup: {
            manager->ConsumeScene(*scene);
            // StartAction already took the closing popup off the stack, so the back entry is now
            // the one beneath it. That popup is shown again, and its entry report, not this exit,
            // ends the request.
            manager->PruneDead();
            if (manager->_visiblePopups.empty()) {
                manager->Finish();
                return;
            }
            if (Popup* below = manager->_visiblePopups.back().get()) {
                below->object().SetActive(true);
                below->AnimateIn();
            }
            return;
        }
        case ActionType::ClosePopups: {
            manager->ConsumeScene(*scene);
            // Only the top popup plays its exit; the covered ones are already inactive and are
            // pooled or destroyed without an animation. StartAction leaves the shield up while
            // covered popups remain, so it is hidden here.
            const auto rest = manager->_visiblePopups;
            manager->_visiblePopups.clear();
            for (const auto& popup : rest) {
                if (Popup* live = popup.get())
                    manager->ConsumeScene(*live);
            }
            Required(manager->popupShield, kOwner, "popupShield").Hide();
            manager->Finish();
            return;
        }
        // The other requests wait for no exit report, so one that arrives during them changes
        // nothing.
        default:
            return;
    }
}

// Lifecycle ----------------------------------------------------------------------------------

void SceneManager::Awake() {
    world_ = &object().world();
    // The notification comes from inside the engine's end of frame: a view's Init or AnimateIn
    // that throws is reported as a failing hook would be, instead of leaving the frame half done.
    sceneLoadedSubscription_ =
        world_->sceneLoaded.Subscribe([this](engine::Scene& scene, engine::LoadMode mode) {
            engine::GuardedCall(*this, "OnSceneLoaded", [&] { OnSceneLoaded(scene, mode); });
        });

    // Views are moved under one of these nodes, which lets the platform scene they came in be
    // unloaded without them.
    _pool = &world_->CreateObject("pool", &transform()).transform();
    _sceneNode = &world_->CreateObject("scenes", &transform()).transform();
    _popupNode = &world_->CreateObject("popups", &transform()).transform();
    _visibleScenes.reserve(4);
    _visiblePopups.reserve(4);
    _scenes.reserve(10);

    // Views already loaded (the boot scene holds none) are taken over as they stand: no Init, no
    // animation, no shield.
    const std::vector<engine::Scene*> loaded = world_->scenes();
    for (engine::Scene* scene : loaded) {
        SceneBase* view = scene == object().scene() ? nullptr : GetScene(*scene);
        if (view == nullptr)
            continue;
        // A platform scene whose name is not in the table gives END; its view is still held and
        // listed under that name.
        view->SetID(GetSceneID(scene->name()));
        view->object().SetName(scene->name());
        _scenes[scene->name()] = engine::Ref<SceneBase>(view);
        if (auto* full = dynamic_cast<Scene*>(view)) {
            _visibleScenes.emplace_back(full);
            view->transform().SetParent(_sceneNode.get(), false);
        } else {
            _visiblePopups.emplace_back(dynamic_cast<Popup*>(view));
            view->transform().SetParent(_popupNode.get(), false);
        }
        world_->UnloadSceneAsync(*scene);
        // The shield stands between the scenes node and the popups node.
        if (SceneShield* shield = popupShield.get())
            shield->transform().SetSiblingIndex(_sceneNode->siblingIndex());
    }
}

void SceneManager::OnInstanceDestroy() {
    // world_ is set in Awake, so null means that there is no subscription to end.
    if (world_ != nullptr)
        world_->sceneLoaded.Unsubscribe(sceneLoadedSubscription_);
}

// The back key is served before the queue and even while a request runs, so a close posted by
// OnBackButtonPressed can start in this same call if nothing is ahead of it. At most one request
// starts per call, even when it finishes at once.
void SceneManager::Update() {
    if (engine::Input::GetKeyDown(engine::kBackKey)) {
        // Without this a destroyed view could be last in its list, and the key press would reach
        // nobody.
        PruneDead();
        SceneBase* top = !_visiblePopups.empty() ? _visiblePopups.back().get()
                         : !_visibleScenes.empty()
                             ? static_cast<SceneBase*>(_visibleScenes.back().get())
                             : nullptr;
        if (top)
            top->OnBackButtonPressed();
    }
    if (_action || _actions.empty())
        return;
    _action = _actions.front();
    _actions.pop_front();
    StartAction();
}

// Lets a later Update start the next request. With both fields cleared, a load completion that
// arrives afterwards does nothing in OnLoadCompleted.
void SceneManager::Finish() {
    _action.reset();
    pendingLoad_.clear();
}

void SceneManager::PruneDead() {
    std::erase_if(_visibleScenes, IsDead<Scene>);
    std::erase_if(_visiblePopups, IsDead<Popup>);
}

// Carrying out the requests --------------------------------------------------------------------

void SceneManager::StartAction() {
    // Held here: a report inside the calls below may finish the action and drop the manager's hold.
    const std::shared_ptr<Action> action = _action;
    // Later steps rely on this: the back entry of a non-empty list is then a live view, which the
    // popup close below uses without a null test.
    PruneDead();
    switch (action->Type) {
        case ActionType::OpenScene:
        case ActionType::PreloadScene:
            LoadScene(static_cast<const SceneAction&>(*action).SceneId);
            return;
        case ActionType::CloseScene: {
            const SceneID id = static_cast<const SceneAction&>(*action).SceneId;
            Scene* closing = nullptr;
            if (id == SceneID::END) {
                if (!_visibleScenes.empty()) {
                    closing = _visibleScenes.back().get();
                    _visibleScenes.pop_back();
                }
            } else if (SceneBase* held = GetLoadedScene(id)) {
                // When the held view's object has no Scene component, as with a popup, closing
                // stays null and the request ends with nothing closed.
                closing = held->GetComponent<Scene>();
                Remove(_visibleScenes, closing);
            }
            if (closing == nullptr) {
                Finish();
                return;
            }
            // The scene is already off the list. Its exit report leads to OnSceneAnimatedOut,
            // which pools or destroys it and ends the request, possibly within this call.
            closing->AnimateOut();
            return;
        }
        case ActionType::CloseScenes: {
            // Unlike CloseScene, this plays no exit animation, so the request ends within the
            // call.
            const auto scenes = _visibleScenes;
            _visibleScenes.clear();
            for (const auto& scene : scenes) {
                if (Scene* live = scene.get())
                    ConsumeScene(*live);
            }
            Finish();
            return;
        }
        case ActionType::ReloadScene:
            ReloadSceneWorker(static_cast<const SceneAction&>(*action).SceneId);
            return;
        case ActionType::ReloadScenes: {
            // They come back as ordinary opens, in their old order, behind what is queued.
            const auto scenes = _visibleScenes;
            _visibleScenes.clear();
            for (const auto& scene : scenes) {
                if (Scene* live = scene.get()) {
                    // The id is read and the open queued before ConsumeScene, which may destroy
                    // the view. With scene A below scene B and a request X already waiting, the
                    // queue becomes X, A, B, and the additive opens rebuild the same order.
                    Enqueue(std::make_shared<SceneOpenAction>(live->ID(), SceneOpenType::Additive,
                                                              SceneData{}));
                    ConsumeScene(*live);
                }
            }
            Finish();
            return;
        }
        case ActionType::OpenPopup: {
            const SceneID id = static_cast<const PopupOpenAction&>(*action).SceneId;
            if (SceneBase* held = GetLoadedScene(id)) {
                // Showing, or covered in the stack: a second entry for one view would leave a
                // disposed view listed below the top, so both count as already showing.
                const bool stacked = std::any_of(
                    _visiblePopups.begin(), _visiblePopups.end(),
                    [held](const engine::Ref<Popup>& popup) { return popup.get() == held; });
                if (held->object().activeSelf() || stacked) {
                    Finish();
                    return;
                }
            }
            if (_visiblePopups.empty()) {
                // The shield goes up before the load, so it already stands while the popup's scene
                // is loading; OnLoadCompleted hides it again if no view arrives.
                Required(popupShield, kOwner, "popupShield").Show(kPopupShieldOpacity);
                LoadScene(id);
            } else {
                // The popup on top leaves first, and OnSceneAnimatedOut starts the load when it
                // has gone.
                if (Popup* covered = _visiblePopups.back().get())
                    covered->AnimateOut();
            }
            return;
        }
        case ActionType::ClosePopup:
        case ActionType::ClosePopups: {
            if (_visiblePopups.empty()) {
                Finish();
                return;
            }
            // Both closes begin with the top popup; OnSceneAnimatedOut then either brings back the
            // one beneath or clears the rest.
            Popup* closing = _visiblePopups.back().get();
            _visiblePopups.pop_back();
            closing->AnimateOut();
            // With no popup left, the shield is told to hide without waiting for an exit animation
            // that is still running.
            if (_visiblePopups.empty())
                Required(popupShield, kOwner, "popupShield").Hide();
            return;
        }
    }
    throw std::out_of_range("SceneManager::ActionType " +
                            std::to_string(static_cast<std::int32_t>(action->Type)));
}

// Finds a view by its platform scene name. A dead entry is dropped on the way, so null also means
// that the name is free for a new load.
SceneBase* SceneManager::Held(const std::string& name) {
    const auto found = _scenes.find(name);
    if (found == _scenes.end())
        return nullptr;
    if (SceneBase* view = found->second.get())
        return view;
    // Destroyed behind the manager's back (a single-mode load, say): no longer held.
    _scenes.erase(found);
    return nullptr;
}

SceneBase* SceneManager::GetLoadedScene(SceneID id) {
    return Held(SceneNames::GetSceneName(id));
}

// Gets the view for the current request: it is loaded if not held, and the request ends if it is
// already active. Otherwise the inactive view is switched on and passed along as though it had
// just loaded, which is how a preloaded or pooled view opens without another load.
void SceneManager::LoadScene(SceneID id) {
    const std::string name = SceneNames::GetSceneName(id);
    SceneBase* held = Held(name);
    if (held == nullptr) {
        StartLoad(name);
        return;
    }
    if (held->object().activeSelf()) {
        // Already showing: the payload is not delivered.
        Finish();
        return;
    }
    held->object().SetActive(true);
    OnSceneLoaded(*held);
}

void SceneManager::StartLoad(const std::string& name) {
    // Must be set before the load is asked for: OnLoadCompleted takes an empty value to mean that
    // the view has arrived, and would ignore a failure.
    pendingLoad_ = name;
    const std::shared_ptr<Action> action = _action;
    // Additive even for an open of type Single, which OnSceneLoaded carries out itself by
    // consuming the visible scenes.
    engine::AsyncOperation operation = LoadSceneReported(name, engine::LoadMode::Additive);
    // The load may complete after the manager has gone or the request has ended. The Ref covers
    // the first case, and the captured action, compared with the current one, covers the second.
    operation.OnCompleted(
        [self = engine::Ref<SceneManager>(this), action](engine::AsyncOperation& done) {
            if (SceneManager* manager = self.get()) {
                engine::GuardedCall(*manager, "OnLoadCompleted",
                                    [&] { manager->OnLoadCompleted(done, action); });
            }
        });
}

// A load that fails, or brings no view, must not hold up every later request: the request ends
// with an error naming the scene, and what the request itself showed (the popup shield) goes.
// The loading shield stays as it is: the manager never shows it, and whoever did (a rewarded
// video being opened, the boot waiting for its level) hides it when its own wait is over.
void SceneManager::OnLoadCompleted(engine::AsyncOperation& operation,
                                   const std::shared_ptr<Action>& action) {
    // Nothing is left to do when the request is over or OnSceneLoaded has taken the view and
    // cleared pendingLoad_. A load that succeeded but left the name set brought no view that could
    // be taken, and counts as a failure.
    if (_action != action || pendingLoad_.empty())
        return;
    const std::string why = operation.failed() ? operation.error() : "it holds no view";
    engine::Log::Error("SceneManager: " + std::string(ToString(action->Type)) + " of scene '" +
                       operation.sceneName() + "' ended: the scene did not load (" + why + ")");
    pendingLoad_.clear();
    if (action->Type == ActionType::OpenPopup) {
        PruneDead();
        if (!_visiblePopups.empty()) {
            // The covered popup comes back; its entry report ends the request.
            if (Popup* below = _visiblePopups.back().get()) {
                below->object().SetActive(true);
                below->AnimateIn();
                return;
            }
        }
        if (SceneShield* shield = popupShield.get())
            shield->Hide();
    }
    Finish();
}

void SceneManager::ReloadSceneWorker(SceneID id) {
    const std::string name = SceneNames::GetSceneName(id);
    SceneBase* held = Held(name);
    if (held == nullptr || !held->object().activeSelf()) {
        Finish();
        return;
    }
    auto& reload = static_cast<SceneReloadAction&>(*_action);
    // A view that is pooled on closing is not rebuilt: it receives the new payload in place, keeps
    // its position and plays no animation.
    if (held->AliveAfterClose()) {
        held->Init(reload.Data);
        Finish();
        return;
    }
    // The position is noted before the view goes, so that the replacement can be listed there.
    // With three scenes at 0, 1 and 2, reloading the middle one leaves two entries, and index 1
    // puts the new view between them.
    reload.Index = static_cast<std::int32_t>(held->transform().siblingIndex());
    Remove(_visibleScenes, dynamic_cast<Scene*>(held));
    // The entry goes before the new view arrives; otherwise Held could still find the old one and
    // the replacement would be refused as a duplicate.
    _scenes.erase(held->object().name());
    EventStream::Emit(events::kViewClosed, {{"scene", held->object().name()}, {"pooled", false}});
    world_->Destroy(held->object());
    StartLoad(name);
}

// Pools or destroys a view that is done with. The visible lists are not touched here, so callers
// have to see to those themselves.
void SceneManager::ConsumeScene(SceneBase& view) {
    EventStream::Emit(events::kViewClosed,
                      {{"scene", view.object().name()}, {"pooled", view.AliveAfterClose()}});
    if (view.AliveAfterClose()) {
        view.object().SetActive(false);
        // The _scenes entry stays, which is how a later open finds the pooled view instead of
        // loading it again.
        view.transform().SetParent(_pool.get(), false);
        return;
    }
    _scenes.erase(view.object().name());
    world_->Destroy(view.object());
}

// Returns the first view in root order, looking at a root itself before its children; further
// views in the scene go unnoticed.
SceneBase* SceneManager::GetScene(const engine::Scene& scene) {
    for (engine::SceneObject* root : scene.GetRootObjects()) {
        if (auto* view = root->GetComponent<SceneBase>())
            return view;
        if (auto* view = root->GetComponentInChildren<SceneBase>())
            return view;
    }
    return nullptr;
}

// Reverses the name table and, unlike GetSceneName, does not hide the boot scene: "GameManager"
// gives 0, "Pause" gives 3 and an unknown name gives END.
SceneID SceneManager::GetSceneID(std::string_view sceneId) {
    const auto& names = SceneNames::ScenesNameArray();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == sceneId)
            return static_cast<SceneID>(i);
    }
    return SceneID::END;
}

void SceneManager::OnSceneLoaded(engine::Scene& scene, engine::LoadMode) {
    OnSceneLoaded(scene);
}

void SceneManager::OnSceneLoaded(engine::Scene& scene) {
    // The manager's own scene is never a view's: the views under its nodes would be found there,
    // and unloading it would take the manager away.
    if (&scene == object().scene())
        return;
    // A scene without a view is left loaded. If the current request asked for it, pendingLoad_
    // stays set and OnLoadCompleted ends the request.
    SceneBase* view = GetScene(scene);
    if (view == nullptr)
        return;
    const std::string name = scene.name();
    if (Held(name) != nullptr) {
        // A second view under one name cannot be told apart from the first: it stays where the
        // platform put it.
        engine::Log::Error("SceneManager: a view of scene '" + name +
                           "' is already held; the one just loaded is left in its scene");
        return;
    }
    // The object takes the scene's name because ConsumeScene and ReloadSceneWorker use the
    // object's name as the key when they erase from _scenes.
    view->object().SetName(name);
    _scenes[name] = engine::Ref<SceneBase>(view);
    // Tells OnLoadCompleted that the view has arrived, so that it does not end a request still
    // waiting for its entry animation.
    if (_action)
        pendingLoad_.clear();
    // The unload completes at a later end of frame, when the view has left the platform scene:
    // only the emptied scene goes. Asked for first, it goes even if the view's Init throws.
    world_->UnloadSceneAsync(scene);
    OnSceneLoaded(*view);
}

void SceneManager::OnSceneLoaded(SceneBase& view) {
    // Keeps the record alive, with the payload that Show reads by reference, even when an entry
    // report inside the call makes Finish release _action.
    const std::shared_ptr<Action> action = _action;
    if (!action)
        return;
    switch (action->Type) {
        case ActionType::OpenScene: {
            const auto& open = static_cast<const SceneOpenAction&>(*action);
            if (open.OpenType == SceneOpenType::Single) {
                // The old scenes go only now that the new view is here, so they stay up during the
                // load and survive one that fails.
                const auto scenes = _visibleScenes;
                _visibleScenes.clear();
                for (const auto& scene : scenes) {
                    if (Scene* live = scene.get())
                        ConsumeScene(*live);
                }
            }
            // An index equal to the list's size puts the view on top; after a Single open that is
            // 0.
            Show(view, *_sceneNode, open.SceneId, open.Data, _visibleScenes.size());
            return;
        }
        case ActionType::PreloadScene:
            // A preloaded view waits inactive in the pool, without Init and without an entry in
            // the visible lists, until an open request finds it through Held.
            view.transform().SetParent(_pool.get(), false);
            view.object().SetActive(false);
            view.SetID(static_cast<const SceneAction&>(*action).SceneId);
            Finish();
            return;
        case ActionType::ReloadScene: {
            const auto& reload = static_cast<const SceneReloadAction&>(*action);
            // The old view may have stood after views that are gone by now.
            const std::size_t index = std::min<std::size_t>(
                static_cast<std::size_t>(std::max(reload.Index, 0)), _visibleScenes.size());
            // An old index of 2 with one scene left becomes 1, the end of the list, and a negative
            // one becomes 0, so the insert stays in range.
            Show(view, *_sceneNode, reload.SceneId, reload.Data, index);
            return;
        }
        case ActionType::OpenPopup: {
            const auto& open = static_cast<const PopupOpenAction&>(*action);
            Show(view, *_popupNode, open.SceneId, open.Data, _visiblePopups.size());
            return;
        }
        default:
            return;
    }
}

// Places a view for an open or a reload: under its node, listed at `index`, initialised with the
// payload and animated in. A view of the other kind than the request wants is refused.
void SceneManager::Show(SceneBase& view, engine::Transform& node, SceneID id, const SceneData& data,
                        std::size_t index) {
    // The node tells which kind of view the request wants; a view of the other kind leaves both
    // pointers below null.
    const bool asPopup = &node == _popupNode.get();
    Scene* scene = asPopup ? nullptr : dynamic_cast<Scene*>(&view);
    Popup* popup = asPopup ? dynamic_cast<Popup*>(&view) : nullptr;
    if (scene == nullptr && popup == nullptr) {
        engine::Log::Error("SceneManager: scene '" + view.object().name() + "' holds a " +
                           (asPopup ? "scene" : "popup") + " where a " +
                           (asPopup ? "popup" : "scene") + " was asked for; it is not shown");
        ConsumeScene(view);
        Finish();
        return;
    }
    view.transform().SetParent(&node, false);
    // Set before Init so that the view can already read its own ID there. ReloadScenes later uses
    // this id to open the scene again.
    view.SetID(id);
    if (scene)
        _visibleScenes.insert(_visibleScenes.begin() + static_cast<std::ptrdiff_t>(index),
                              engine::Ref<Scene>(scene));
    else
        _visiblePopups.insert(_visiblePopups.begin() + static_cast<std::ptrdiff_t>(index),
                              engine::Ref<Popup>(popup));
    EventStream::Emit(events::kViewOpened, {{"scene", view.object().name()},
                                            {"view", asPopup ? "popup" : "scene"},
                                            {"id", ToString(id)}});
    // Init comes first so that the entry starts with the payload in place. AnimateIn comes last
    // because its report may arrive within the call and end the request.
    view.Init(data);
    view.AnimateIn();
}

}  // namespace Corvane
