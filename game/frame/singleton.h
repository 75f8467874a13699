// The two singleton component bases. Corvane::Singleton<T> finds or creates the one live manager of
// type T; the global Singleton<T> only remembers the component of type T that was created last.
#pragma once

#include <atomic>
#include <mutex>
#include <typeinfo>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

#include "game/frame/type_name.h"

namespace Corvane {

// Base of the framework's long-lived managers (class SceneManager : public
// Singleton<SceneManager>).
//
// Instance finds the live T, or creates one on an object of its own that survives scene loads. Once
// the application quits, or once any component of type T has been destroyed, it answers none for
// the rest of the process (with a warning): a manager that went away is not silently brought back.
//
// The destroy and quit hooks are final so that no derived manager can lose the shutting-down rule
// by overriding them; derived classes hook in through OnInstanceDestroy and OnInstanceQuit instead.
template <class T>
class Singleton : public engine::Behaviour {
public:
    void OnDestroy() final {
        shuttingDown_.store(true, std::memory_order_relaxed);
        OnInstanceDestroy();
    }
    void OnApplicationQuit() final {
        shuttingDown_.store(true, std::memory_order_relaxed);
        OnInstanceQuit();
    }

protected:
    Singleton() { RegisterReset(); }

    virtual void OnInstanceDestroy() {}
    virtual void OnInstanceQuit() {}

    static T* Instance() {
        RegisterReset();
        if (shuttingDown_.load(std::memory_order_relaxed)) {
            engine::Log::Warning("[Singleton] Instance '" + FullTypeName<T>() +
                                 "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard guard(lock_);
        if (T* live = instance_.get())
            return live;
        instance_ = engine::Ref<T>(engine::World::Current().template FindObjectOfType<T>());
        if (T* found = instance_.get())
            return found;
        engine::SceneObject& holder =
            engine::World::Current().CreateObject(FullTypeName<T>() + " (Singleton)");
        T& created = holder.AddComponent<T>();
        instance_ = engine::Ref<T>(&created);
        engine::DontDestroyOnLoad(holder);
        return &created;
    }

private:
    // A test starts from a process in which no T was ever looked up or destroyed.
    static void RegisterReset() {
        static const bool registered = (engine::Statics::Register([] {
                                            shuttingDown_.store(false, std::memory_order_relaxed);
                                            instance_ = {};
                                        }),
                                        true);
        (void)registered;
    }

    // Read before the lock is taken; atomic so that this unsynchronised read is well defined.
    static inline std::atomic<bool> shuttingDown_{false};
    // Recursive: a T whose Awake reaches Instance does so while its creation holds the lock.
    static inline std::recursive_mutex lock_;
    static inline engine::Ref<T> instance_;
};

}  // namespace Corvane

// Base of match components placed in a level (class UIManager : public Singleton<UIManager>). Ins
// is the component of type T created last, or none; it never creates and never logs.
template <class T>
class Singleton : public engine::Behaviour {
public:
    // Set on each placed component: when true, its object survives scene loads.
    bool needDontDestroy = false;

    static T* Ins() { return instance_.get(); }

    // Registration happens when the component is first created. A derived class that overrides
    // Awake calls Singleton<T>::Awake() first.
    void Awake() override {
        RegisterReset();
        T* self = dynamic_cast<T*>(this);
        if (self == nullptr)
            throw std::bad_cast();
        instance_ = engine::Ref<T>(self);
        if (needDontDestroy)
            engine::DontDestroyOnLoad(object());
    }

    void OnDestroy() final {
        if (instance_.get() == static_cast<engine::Component*>(this))
            instance_ = {};
        OnInstanceDestroy();
    }

protected:
    Singleton() = default;
    virtual void OnInstanceDestroy() {}

private:
    static void RegisterReset() {
        static const bool registered = (engine::Statics::Register([] { instance_ = {}; }), true);
        (void)registered;
    }

    static inline engine::Ref<T> instance_;
};
