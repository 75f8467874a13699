// The world: the one engine instance. It owns the scenes, their objects, the systems, and runs the
// frame in the order written in docs/architecture.md.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/hook_lists.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/scene_operations.h"
#include "platform/core/scheduler.h"
#include "platform/core/signal.h"
#include "platform/core/system.h"
#include "platform/core/time.h"

namespace engine {

class Template;
namespace detail {
struct TemplateData;
}  // namespace detail

class World {
public:
    // Runs on the headless clock unless given another.
    World();
    explicit World(std::unique_ptr<Clock> clock);
    // Destroys every object (OnDisable, OnDestroy) and the systems.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The live world; there is one at a time. Without one, Current() throws std::logic_error: an
    // engine front-end was used before the program made its world.
    static World& Current();
    static World* CurrentOrNull();

    // One frame, in the documented order.
    void RunFrame();
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    bool inFrame() const { return inFrame_; }

    // Objects ---------------------------------------------------------------------------------
    // A new empty active object in the parent's scene, or at the root of the active scene.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // At the end of this frame, or of the first frame `delay` seconds of game time from now.
    // Children go with their parent. Destroying an already destroyed object does nothing.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    // Copies of a template or a live object (named "<name>(Clone)"); references inside the copied
    // tree point into the copy, references outside it are kept. Only registered component types are
    // copied from a live object, and only their registered fields.
    SceneObject& Instantiate(const Template& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const Template& original, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    // Moves a root object (and its tree) to the scene that survives scene loads. On a child it logs
    // a warning and does nothing.
    void DontDestroyOnLoad(SceneObject& object);
    void MoveObjectToScene(SceneObject& root, Scene& scene);

    // Look-up ----------------------------------------------------------------------------------
    // An active object of a loaded scene by name, or by path from a root ("Board/Cell4").
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return dynamic_cast<T*>(
            FindComponent([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
                          includeInactive));
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> result;
        for (Component* found :
             FindComponents([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
                            includeInactive)) {
            result.push_back(dynamic_cast<T*>(found));
        }
        return result;
    }
    // Every live object of every scene, in creation order.
    const std::vector<SceneObject*>& objects() const { return objects_; }
    // Moves on whenever what a look-up sees may have changed: an object made, destroyed, renamed,
    // retagged, activated or deactivated, moved in the hierarchy or to another scene, a component
    // added or removed, a scene loaded or unloaded. A look-up kept from a frame (a Find, a
    // subtree's components) holds while this stands still. No two worlds of a process share a
    // value.
    std::uint64_t structureVersion() const { return structureVersion_; }

    // Scenes -----------------------------------------------------------------------------------
    AsyncOperation LoadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Single);
    AsyncOperation UnloadSceneAsync(Scene& scene);
    AsyncOperation UnloadSceneAsync(std::string_view name);
    // The requests not yet carried out.
    const SceneOperationQueue& sceneOperations() const { return sceneOperations_; }
    // The scenes the world keeps: the loaded ones, the survivors', and unloaded ones that still
    // hold objects (an OnDestroy that made one in them).
    std::size_t keptSceneCount() const { return allScenes_.size(); }
    // After the objects of a loaded scene had Awake/OnEnable, before any Start.
    Signal<Scene&, LoadMode> sceneLoaded;
    Signal<Scene&> sceneUnloaded;
    // Loaded scenes in load order, without the survivors' scene.
    std::vector<Scene*> scenes() const;
    Scene* GetSceneByName(std::string_view name) const;
    Scene& activeScene() const { return *activeScene_; }
    void SetActiveScene(Scene& scene);
    // Created on first use.
    Scene& dontDestroyOnLoadScene();
    // A new empty loaded scene.
    Scene& CreateScene(std::string name);

    // Systems ----------------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *system;
        systems_.push_back({typeid(T), std::move(system)});
        return result;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& entry : systems_) {
            if (entry.type == typeid(T)) {
                return static_cast<T*>(entry.system.get());
            }
        }
        return nullptr;
    }

    // Application hooks (Application:: forwards here) ----------------------------------------
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    // Every live component has had OnApplicationQuit.
    bool quitDone() const { return quitDone_; }
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // The routines and delayed calls of every behaviour (Behaviour::StartRoutine, Invoke, ...).
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    // The behaviours each per-frame hook goes to.
    const HookLists& hookLists() const { return hookLists_; }

private:
    // By index: a system may be added from inside another system's hook (the first tween or
    // animator made in a contact callback), which would invalidate iterators over the list.
    // Each call is guarded like a component's hook, so that game code a system calls cannot end
    // the frame half-way (systems guard their own calls of game code too, more precisely).
    template <class F>
    void ForEachSystem(std::string_view hook, F&& visit) {
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            try {
                visit(*systems_[i].system);
            } catch (const std::exception& error) {
                ReportSystemFailure(systems_[i].type, hook, error.what());
            } catch (...) {
                ReportSystemFailure(systems_[i].type, hook, "an exception of unknown type");
            }
        }
    }
    static void ReportSystemFailure(std::type_index system, std::string_view hook,
                                    std::string_view what);

    friend class SceneObject;
    friend class Transform;
    friend class Behaviour;

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<System> system;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double due;
    };
    // Lifecycle plumbing.
    void StructureChanged();
    void Register(SceneObject& object);
    void LinkRoot(SceneObject& root, Scene& scene, Transform* parent);
    void ActivateLinked(SceneObject& root);
    void CompactObjects();
    void OnComponentAttached(Component& component);
    void SetActiveInHierarchy(SceneObject& root, bool active);
    void ActivateComponents(SceneObject& object);
    void DeactivateComponents(SceneObject& object);
    void TurnOn(Component& component);
    void TurnOff(Component& component, bool objectGoingInactive);
    void ForgetStart(Behaviour& behaviour);
    void ParentChanged(SceneObject& object, bool wasActive);

    // Frame steps.
    void FixedUpdatePass();
    void StartPass();
    void UpdatePass(Hook hook);
    void EndOfFrame();
    bool ProcessDestroys();
    bool ProcessSceneRequests();

    // Destruction.
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void CallDestroyHooks(SceneObject& object);
    void RetireComponent(Component& component);
    void DispatchQuit();
    std::vector<Ref<Component>> LiveComponents() const;
    void FreeTree(SceneObject& object);
    void DestroyAll();

    // Building from data.
    std::vector<SceneObject*> Build(const detail::TemplateData& data);
    void DiscardBuilt(std::vector<SceneObject*>& built);
    void AttachRoot(SceneObject& root, Scene& scene, Transform* parent);
    SceneObject& InstantiateData(const detail::TemplateData& data, Transform* parent,
                                 const Vec3* position, const Quat* rotation);
    void UnloadNow(Scene& scene, bool ensureActiveScene = true);
    void LoadNow(SceneOperationQueue::Request& request);
    Scene& NewScene(std::string name, std::string path);
    void LetGoOfUnloadedScenes();
    void SetSceneOfTree(SceneObject& object, Scene* scene);

    Component* FindComponent(bool (*match)(const Component*), bool includeInactive) const;
    std::vector<Component*> FindComponents(bool (*match)(const Component*),
                                           bool includeInactive) const;

    std::unique_ptr<Clock> clock_;
    std::vector<SceneObject*> objects_;  // attached, live
    std::size_t deadObjects_ = 0;  // entries of objects_ already freed (nullptr), until compaction
    std::uint64_t structureVersion_ = 0;
    std::vector<std::shared_ptr<Scene>> allScenes_;
    std::vector<Scene*> loadedScenes_;
    Scene* activeScene_ = nullptr;
    Scene* survivors_ = nullptr;
    int nextSceneHandle_ = 1;

    HookLists hookLists_;
    std::vector<Behaviour*> startQueue_;
    std::vector<SystemEntry> systems_;
    std::vector<PendingDestroy> destroys_;
    Scheduler scheduler_;
    SceneOperationQueue sceneOperations_;

    double previousClock_ = 0;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    bool paused_ = false;
    bool tearingDown_ = false;
    World* previous_ = nullptr;
};

// The world's operations as free functions, on World::Current().
SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(SceneObject& object, float delay = 0);
void Destroy(Component& component, float delay = 0);
SceneObject& Instantiate(const Template& original, Transform* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
void DontDestroyOnLoad(SceneObject& object);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
