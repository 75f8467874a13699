// Components and behaviours: the pieces of game code that the engine calls at fixed moments.
// The lifecycle contract (which hook runs when) is written in docs/architecture.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hook_lists.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Behaviour;
class World;
// Defined by platform/physics.
class Collider;
class Collision;

// A component lives on one scene object and dies with it. Its constructor runs before it is
// attached: reach the object from Awake on, not from the constructor.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Destroy() has been called on this component or its object; it goes at the end of the frame.
    bool IsDestroyed() const;
    // Awake has run.
    bool awoken() const { return flags_ & kAwoken; }
    // This component as a behaviour, or nullptr (no dynamic_cast).
    Behaviour* AsBehaviour();
    detail::Handle handle() const { return handle_; }

    // Lifecycle hooks, all optional. Awake once, when the object is first active in the hierarchy
    // (at once for a component added to an active object); OnEnable/OnDisable each time the
    // component becomes/stops being active and enabled; OnDestroy once before it is freed, if Awake
    // ran.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Sent to every live component.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    // Behaviour sets this in its constructor, so AsBehaviour() needs no dynamic_cast.
    void MarkBehaviour() { flags_ |= kIsBehaviour; }

private:
    friend class World;
    friend class SceneObject;
    friend class Behaviour;

    enum Flag : std::uint16_t {
        kAwoken = 1 << 0,
        kOn = 1 << 1,  // OnEnable has run and OnDisable has not
        kStarted = 1 << 2,
        kDestroyRequested = 1 << 3,
        kIsBehaviour = 1 << 4,
        kInStartQueue = 1 << 5,
        kFreed = 1 << 6,
    };

    SceneObject* object_ = nullptr;
    detail::Handle handle_;
    std::uint16_t flags_ = 0;
};

// A component with an enabled flag and per-frame hooks. A disabled behaviour gets no per-frame
// calls. Start runs once, before the first FixedUpdate/Update/LateUpdate, in the first frame in
// which the behaviour is active and enabled.
class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return flags_ & kOn; }

    virtual void Start() {}
    // Overriding one of these three is what puts a behaviour in the frame's lists: the base
    // versions take the behaviour out of their list the first time they run, so a behaviour without
    // them costs nothing per frame. Never call the base version from an override.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();

    // Physics contacts (called by platform/physics) and pointer presses on this object's collider
    // (called by platform/input).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(Collision& collision) { (void)collision; }
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}

    // Starts a routine owned by this behaviour (it runs at once to its first co_await). On an
    // object that is not active in the hierarchy it logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls the operation registered under `operation` for this behaviour's type (see reflection.h)
    // after `seconds` of game time; repeating every `repeatRate` seconds for InvokeRepeating.
    // Delayed calls go on while the behaviour is disabled or its object inactive; they end with
    // CancelInvoke or when the behaviour is destroyed. An unknown operation logs an error.
    void Invoke(std::string_view operation, float seconds);
    void InvokeRepeating(std::string_view operation, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

private:
    friend class World;
    friend class HookLists;

    bool enabled_ = true;
    HookMembership hooks_;
};

}  // namespace engine

#include "platform/core/scene_object.h"
