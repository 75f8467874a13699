// The world: object lifetimes, activation, and the frame loop. Scene and template loading is in
// world_scenes.cpp; the hook lists, the scheduler of routines and delayed calls and the queue of
// scene operations are classes of their own (hook_lists.h, scheduler.h, scene_operations.h).
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <cxxabi.h>

#include "platform/core/application.h"
#include "platform/core/detail/template_data.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace engine {

namespace detail {
// Entry i is the current generation of handle index i, and a handle is live only while its own
// generation equals it. Index 0 is taken from the start, with generation 0, so no object is given
// it.
std::vector<std::uint32_t> gHandleGenerations(1, 0);
namespace {
std::vector<std::uint32_t>& FreeHandles() {
    static std::vector<std::uint32_t> free;
    return free;
}
}  // namespace

// Reuses the slot released last, whose generation ReleaseHandle has already raised. If slot 5 was
// held as {5, 1}, the next owner gets {5, 2}, and old handles to slot 5 do not match the newcomer.
Handle AcquireHandle() {
    auto& free = FreeHandles();
    if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        return {index, gHandleGenerations[index]};
    }
    gHandleGenerations.push_back(1);
    return {static_cast<std::uint32_t>(gHandleGenerations.size() - 1), 1};
}

// Releasing a handle twice does nothing the second time, since the generation has moved on.
// Otherwise the slot would be in the free list twice and two objects would share it.
void ReleaseHandle(Handle handle) {
    if (handle.index == 0 || gHandleGenerations[handle.index] != handle.generation) {
        return;
    }
    ++gHandleGenerations[handle.index];
    FreeHandles().push_back(handle.index);
}
}  // namespace detail

namespace {
World* gCurrent = nullptr;
// Guards the end-of-frame loops against a callback that keeps asking for more of the same work.
constexpr int kMaxSettleRounds = 64;
}  // namespace

// Construction -------------------------------------------------------------------------------

World::World() : World(std::make_unique<HeadlessClock>()) {}

World::World(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    StructureChanged();
    // Worlds nest: the new one becomes current and remembers the one it displaced, which the
    // destructor puts back.
    previous_ = gCurrent;
    gCurrent = this;
    // The time record belongs to the process, so a new world has to clear what an earlier one left
    // in it.
    detail::MutableTime() = detail::TimeState{};
    activeScene_ = &CreateScene("Untitled");
}

// Objects go first, while the scheduler and the systems still work, because their hooks may use
// both. Whatever those hooks scheduled is then cleared.
World::~World() {
    tearingDown_ = true;
    DestroyAll();
    scheduler_.Clear();
    // Systems go last, so that components can leave them in OnDisable/OnDestroy.
    while (!systems_.empty()) {
        // Removed one at a time from the back, so a system goes before those that stand ahead of
        // it in the list.
        systems_.pop_back();
    }
    if (gCurrent == this) {
        gCurrent = previous_;
    }
}

World& World::Current() {
    // Checked in every build: a service front-end used before the program made its world would
    // otherwise go on with a null world.
    if (gCurrent == nullptr) {
        throw std::logic_error("no engine::World exists: make the world before using the engine");
    }
    return *gCurrent;
}

World* World::CurrentOrNull() {
    return gCurrent;
}

// Objects ------------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto* object = new SceneObject(*this, std::move(name));
    // The parent's scene wins; the active scene serves objects without a parent, or whose parent
    // has no scene.
    Scene* scene = parent && parent->object().scene() ? parent->object().scene() : activeScene_;
    AttachRoot(*object, *scene, parent);
    return *object;
}

void World::StructureChanged() {
    // One count for every world of the process, never reset, so that a look-up kept from one world
    // never matches another; atomic, since tests run worlds on several threads at once.
    static std::atomic<std::uint64_t> changes{0};
    // fetch_add returns the count before the addition, so the + 1 makes each version new and the
    // first one 1.
    structureVersion_ = changes.fetch_add(1, std::memory_order_relaxed) + 1;
}

void World::Register(SceneObject& object) {
    StructureChanged();
    // Remembers the object's slot in objects_, so that FreeTree can clear it without a search.
    // CompactObjects must rewrite it whenever it moves an object.
    object.worldIndex_ = objects_.size();
    objects_.push_back(&object);
}

void World::SetSceneOfTree(SceneObject& object, Scene* scene) {
    StructureChanged();
    object.scene_ = scene;
    for (Transform* child : object.transform_.children_) {
        SetSceneOfTree(child->object(), scene);
    }
}

void World::AttachRoot(SceneObject& root, Scene& scene, Transform* parent) {
    // The whole tree is linked before any hook runs, so an Awake can already find every object of
    // it, its parent and its scene.
    LinkRoot(root, scene, parent);
    ActivateLinked(root);
}

// Children go on the stack in reverse, so they come off in sibling order: R with children A and B,
// where A holds C, registers as R, A, C, B. The look-ups search objects_ in this order, so it
// decides which of several matches is found first.
void World::LinkRoot(SceneObject& root, Scene& scene, Transform* parent) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        object->attached_ = true;
        object->scene_ = &scene;
        Register(*object);
        for (auto it = object->transform_.children_.rbegin();
             it != object->transform_.children_.rend(); ++it) {
            stack.push_back(&(*it)->object());
        }
    }
    if (parent) {
        root.transform_.parent_ = parent;
        parent->children_.push_back(&root.transform_);
        // A parent in another scene overrides the scene passed in, since a child lives in its
        // parent's scene.
        if (parent->object().scene_ != &scene) {
            SetSceneOfTree(root, parent->object().scene_);
        }
    } else {
        scene.roots_.push_back(&root);
    }
    StructureChanged();
    root.transform_.Touch();
}

void World::ActivateLinked(SceneObject& root) {
    // Systems hear of the components of the whole tree, inactive objects included, before any of
    // them gets Awake.
    if (!systems_.empty()) {
        std::vector<SceneObject*> stack{&root};
        while (!stack.empty()) {
            SceneObject* object = stack.back();
            stack.pop_back();
            for (Component* component : object->components_) {
                ForEachSystem("OnComponentAdded",
                              [&](System& system) { system.OnComponentAdded(*component); });
            }
            for (Transform* child : object->transform_.children_) {
                stack.push_back(&child->object());
            }
        }
    }
    const Transform* parent = root.transform_.parent_;
    const bool parentActive = parent ? parent->object().activeInHierarchy_ : true;
    // An inactive root, or one under an inactive parent, gets no Awake now; it comes when
    // SetActiveInHierarchy first turns the object on.
    if (root.activeSelf_ && parentActive) {
        SetActiveInHierarchy(root, true);
    }
}

void World::OnComponentAttached(Component& component) {
    StructureChanged();
    ForEachSystem("OnComponentAdded", [&](System& system) { system.OnComponentAdded(component); });
    // On an inactive object the component just waits; activating the object turns it on later.
    if (component.object_->activeInHierarchy_) {
        TurnOn(component);
    }
}

// Activation ---------------------------------------------------------------------------------

void World::SetActiveInHierarchy(SceneObject& root, bool active) {
    StructureChanged();
    // Settle every flag of the affected subtree first, so that callbacks see the final state.
    std::vector<SceneObject*> changed;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        // An object already in the wanted state has its branch settled too, so the walk does not
        // go below it.
        if (object->activeInHierarchy_ == active) {
            continue;
        }
        object->activeInHierarchy_ = active;
        changed.push_back(object);
        const auto& children = object->transform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // A child switched off by itself is inactive either way and shields its branch. With A
            // above B above C and B switched off, activating A changes A alone.
            if ((*it)->object().activeSelf_) {
                stack.push_back(&(*it)->object());
            }
        }
    }
    for (SceneObject* object : changed) {
        // A callback further up may have flipped it back; then its own call did the work.
        if (object->activeInHierarchy_ != active) {
            continue;
        }
        if (active) {
            ActivateComponents(*object);
        } else {
            DeactivateComponents(*object);
        }
    }
}

void World::ActivateComponents(SceneObject& object) {
    // By index: a hook may add components to this object.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy_) {
            return;
        }
        TurnOn(*object.components_[i]);
    }
}

void World::DeactivateComponents(SceneObject& object) {
    // The size is read anew on each turn, as hooks may add components, and the loop gives up if a
    // hook has made the object active again.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (object.activeInHierarchy_) {
            return;
        }
        TurnOff(*object.components_[i], true);
    }
}

// Awake comes once in a component's life, OnEnable each time it goes from off to on. Each flag is
// set before its hook runs, so a hook that leads back here does not set off the same call again.
void World::TurnOn(Component& component) {
    if (component.flags_ & Component::kFreed) {
        return;
    }
    if (!(component.flags_ & Component::kAwoken)) {
        component.flags_ |= Component::kAwoken;
        GuardedCall(component, "Awake", [&] { component.Awake(); });
        // Awake may have deactivated its own object; OnEnable then waits for the next activation.
        if (!component.object_->activeInHierarchy_) {
            return;
        }
    }
    Behaviour* behaviour = component.AsBehaviour();
    // Checked after Awake on purpose: a behaviour that disables itself there gets no OnEnable, and
    // one that was already turned on during Awake does not get a second.
    if ((behaviour && !behaviour->enabled_) || (component.flags_ & Component::kOn)) {
        return;
    }
    component.flags_ |= Component::kOn;
    if (behaviour) {
        hookLists_.Add(*behaviour);
        // Start is queued once. A behaviour switched off and on again before its Start is still
        // marked as queued and is not added twice.
        if (!(component.flags_ & (Component::kStarted | Component::kInStartQueue))) {
            component.flags_ |= Component::kInStartQueue;
            startQueue_.push_back(behaviour);
        }
    }
    GuardedCall(component, "OnEnable", [&] { component.OnEnable(); });
}

// Only a component that is on gets OnDisable, so the call always pairs with an earlier turn-on.
// Clearing kOn first stops a nested call from repeating it.
void World::TurnOff(Component& component, bool objectGoingInactive) {
    if (!(component.flags_ & Component::kOn)) {
        return;
    }
    component.flags_ &= ~Component::kOn;
    if (Behaviour* behaviour = component.AsBehaviour()) {
        hookLists_.Remove(*behaviour);
        // Routines stop when the object goes inactive, but go on when just the behaviour is
        // disabled.
        if (objectGoingInactive) {
            scheduler_.StopAll(*behaviour);
        }
    }
    GuardedCall(component, "OnDisable", [&] { component.OnDisable(); });
}

// `wasActive` must be the state from before the links changed, since the new parent alone may
// switch the object on or off. A tree not yet attached is left to ActivateLinked.
void World::ParentChanged(SceneObject& object, bool wasActive) {
    if (!object.attached_) {
        return;
    }
    const Transform* parent = object.transform_.parent_;
    const bool now = object.activeSelf_ && (parent ? parent->object().activeInHierarchy_ : true);
    if (now != wasActive) {
        SetActiveInHierarchy(object, now);
    }
}

void World::ForgetStart(Behaviour& behaviour) {
    if (!(behaviour.flags_ & Component::kInStartQueue)) {
        return;
    }
    behaviour.flags_ &= ~Component::kInStartQueue;
    // StartPass would otherwise follow a pointer to a deleted behaviour. The entry is blanked
    // instead of erased, and StartPass skips blanks.
    std::replace(startQueue_.begin(), startQueue_.end(), &behaviour,
                 static_cast<Behaviour*>(nullptr));
}

// The frame ----------------------------------------------------------------------------------

void World::RunFrame() {
    assert(!inFrame_ && "RunFrame is not re-entrant");
    inFrame_ = true;

    auto& time = detail::MutableTime();
    const double now = clock_->BeginFrame(Application::targetFrameRate());
    // With the default maximum of 1/3 s, a pause of 5 s counts as 1/3 s, and a clock that steps
    // back counts as 0.
    const double raw = std::clamp(now - previousClock_, 0.0, clock_->maximumDeltaTime());
    // Keeps the unclamped time, so the part cut off above is dropped and not made up in later
    // frames.
    previousClock_ = now;
    const double scaled = raw * time.timeScale;
    ++time.frameCount;
    time.unscaledDeltaTime = static_cast<float>(raw);
    time.deltaTime = static_cast<float>(scaled);
    // The first frame has nothing to smooth from. After that the value moves a fifth of the way to
    // the new delta: from 0.016 with a delta of 0.026 it becomes 0.018.
    time.smoothDeltaTime =
        time.frameCount == 1
            ? time.deltaTime
            : time.smoothDeltaTime + (time.deltaTime - time.smoothDeltaTime) * 0.2f;
    time.unscaledTime += raw;
    time.time += scaled;
    // Taken straight from the clock, so it runs ahead of unscaledTime once a frame has been
    // clamped.
    time.realtime = now;

    ForEachSystem("PollInput", [&](System& system) { system.PollInput(); });

    fixedAccumulator_ += scaled;
    // Runs as many whole steps as the scaled time covers and carries the rest over. At 1/60 s a
    // frame, starting from nothing, frame 1 has no step and frames 2 to 6 have one each: five
    // steps of 0.02 in six frames. The epsilon lets the step of frame 6 through when the sum falls
    // just short.
    while (fixedAccumulator_ + Time::kEpsilon >= Time::kFixedDeltaTime) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        FixedUpdatePass();
    }
    ForEachSystem("AfterFixedSteps", [&](System& system) { system.AfterFixedSteps(); });

    // Start comes before Update, so what was turned on earlier in this frame gets both now. The
    // fixed steps are already over by then, so a behaviour's FixedUpdate begins in a later frame
    // than its Start.
    StartPass();
    UpdatePass(Hook::Update);
    ForEachSystem("AfterUpdate", [&](System& system) { system.AfterUpdate(); });
    // Routines and delayed calls run between Update and LateUpdate, so LateUpdate sees what they
    // and the tweens moved. Those tied to the fixed step are resumed in FixedUpdatePass.
    scheduler_.ResumeRoutines(false);
    scheduler_.CallDueInvokes();
    ForEachSystem("Tweens", [&](System& system) { system.Tweens(time.deltaTime); });
    UpdatePass(Hook::LateUpdate);

    // Destroys and scene changes are carried out before Render, so what was destroyed in this
    // frame is not drawn any more.
    EndOfFrame();
    ForEachSystem("Render", [&](System& system) { system.Render(); });
    inFrame_ = false;
}

void World::FixedUpdatePass() {
    auto& time = detail::MutableTime();
    time.fixedTime += Time::kFixedDeltaTime;
    // Until this is cleared, Time::deltaTime and Time::time give the fixed values, so hooks,
    // systems and routines in this pass all see the step's own time.
    time.inFixedStep = true;
    UpdatePass(Hook::FixedUpdate);
    ForEachSystem("FixedStep", [&](System& system) { system.FixedStep(Time::kFixedDeltaTime); });
    scheduler_.ResumeRoutines(true);
    time.inFixedStep = false;
}

void World::StartPass() {
    std::vector<Behaviour*> queue;
    // Works on its own copy: a behaviour turned on by a Start lands in the fresh queue and starts
    // in the next frame.
    queue.swap(startQueue_);
    for (Behaviour* behaviour : queue) {
        if (!behaviour) {
            continue;
        }
        behaviour->flags_ &= ~Component::kInStartQueue;
        // A behaviour disabled before its Start goes back in the queue when it is enabled again.
        if (!(behaviour->flags_ & Component::kOn) || (behaviour->flags_ & Component::kStarted)) {
            continue;
        }
        // Set before the call, so a Start that disables and enables its own behaviour does not
        // queue it again.
        behaviour->flags_ |= Component::kStarted;
        GuardedCall(*behaviour, "Start", [&] { behaviour->Start(); });
    }
}

void World::UpdatePass(Hook hook) {
    // Entries appended during the pass (objects made or enabled by a hook) wait for the next pass.
    hookLists_.Pass(hook, [&](Behaviour& behaviour) {
        // A behaviour made during this frame's Update is in the lists already but has had no
        // Start, so LateUpdate passes it over as well.
        if (!(behaviour.flags_ & Component::kStarted)) {
            return;
        }
        switch (hook) {
            case Hook::FixedUpdate:
                GuardedCall(behaviour, "FixedUpdate", [&] { behaviour.FixedUpdate(); });
                break;
            case Hook::Update:
                GuardedCall(behaviour, "Update", [&] { behaviour.Update(); });
                break;
            case Hook::LateUpdate:
                GuardedCall(behaviour, "LateUpdate", [&] { behaviour.LateUpdate(); });
                break;
        }
    });
}

void World::EndOfFrame() {
    // Destroy hooks may ask for scene changes, and scene changes may destroy objects, so both
    // repeat until a round finds neither. Anything left after the last round waits for the next
    // frame.
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        const bool destroyed = ProcessDestroys();
        const bool scenes = ProcessSceneRequests();
        if (!destroyed && !scenes) {
            break;
        }
    }
    // Runs after the destroys, so components that died in this frame get no OnApplicationQuit.
    if (quitRequested_ && !quitDone_) {
        DispatchQuit();
    }
    ForEachSystem("EndOfFrame", [&](System& system) { system.EndOfFrame(); });
    CompactObjects();
}

// Closes the gaps FreeTree left, keeping the order: [A, null, B] becomes [A, B], and B's index
// drops from 2 to 1. Writing in place works because `out` never gets ahead of the entry being
// read.
void World::CompactObjects() {
    if (deadObjects_ == 0) {
        return;
    }
    std::size_t out = 0;
    for (SceneObject* object : objects_) {
        if (object) {
            object->worldIndex_ = out;
            objects_[out++] = object;
        }
    }
    objects_.resize(out);
    deadObjects_ = 0;
}

// Destruction --------------------------------------------------------------------------------

void World::Destroy(SceneObject& object, float delay) {
    // Due in scaled game time, so a time scale of 0 holds delayed destroys back; a negative delay
    // counts as none.
    const double due = Time::timeAsDouble() + std::max(0.0f, delay);
    if (delay <= 0) {
        std::vector<SceneObject*> stack{&object};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            // Marks the whole tree at once, though hooks and deletion wait for ProcessDestroys. A
            // destroy with a delay leaves the flags alone until its hooks run.
            o->destroyRequested_ = true;
            for (Transform* child : o->transform_.children_) {
                stack.push_back(&child->object());
            }
        }
    }
    // Held as a Ref, not a pointer, because the object may be gone by other means before the delay
    // is over.
    destroys_.push_back({Ref<SceneObject>(object), Ref<Component>(), due});
}

void World::Destroy(Component& component, float delay) {
    if (delay <= 0) {
        component.flags_ |= Component::kDestroyRequested;
    }
    destroys_.push_back({Ref<SceneObject>(), Ref<Component>(component),
                         Time::timeAsDouble() + std::max(0.0f, delay)});
}

bool World::ProcessDestroys() {
    bool any = false;
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        const double now = Time::timeAsDouble() + Time::kEpsilon;
        std::vector<PendingDestroy> due;
        // Due entries are taken out of the list before any hook runs, since a hook may call
        // Destroy and grow destroys_ during the loop. The next round picks those up if they are
        // due.
        std::erase_if(destroys_, [&](const PendingDestroy& entry) {
            if (entry.due <= now) {
                due.push_back(entry);
                return true;
            }
            return false;
        });
        if (due.empty()) {
            break;
        }
        any = true;
        for (const PendingDestroy& entry : due) {
            // An object asked for twice, or freed along with its parent, gives null the second
            // time and is skipped.
            if (SceneObject* object = entry.object.get()) {
                DestroyNow(*object);
            } else if (Component* component = entry.component.get()) {
                DestroyComponentNow(*component);
            }
        }
    }
    return any;
}

void World::CallDestroyHooks(SceneObject& root) {
    // Every object of the tree first stops being active (OnDisable), then each gets OnDestroy; both
    // in pre-order, parents before children. Repeats for objects that a hook adds to the tree.
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        std::vector<SceneObject*> tree;
        std::vector<SceneObject*> stack{&root};
        while (!stack.empty()) {
            SceneObject* object = stack.back();
            stack.pop_back();
            // An object whose hooks are done is left out, but its children are still walked, which
            // is how a later round finds objects a hook has added below it.
            if (!object->destroyHooksDone_) {
                tree.push_back(object);
            }
            const auto& children = object->transform_.children_;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(&(*it)->object());
            }
        }
        if (tree.empty()) {
            return;
        }
        for (SceneObject* object : tree) {
            object->destroyRequested_ = true;
            object->destroyHooksDone_ = true;
            if (object->activeInHierarchy_) {
                StructureChanged();
                // Cleared for each object directly, not through SetActiveInHierarchy, so an object
                // further down the tree still reads as active while its parent's OnDisable runs.
                object->activeInHierarchy_ = false;
                for (std::size_t i = 0; i < object->components_.size(); ++i) {
                    TurnOff(*object->components_[i], true);
                }
            }
        }
        for (SceneObject* object : tree) {
            for (std::size_t i = 0; i < object->components_.size(); ++i) {
                Component& component = *object->components_[i];
                RetireComponent(component);
            }
        }
        // Systems are told once all components of the tree are retired, while the objects
        // themselves still exist.
        for (SceneObject* object : tree) {
            ForEachSystem("OnObjectDestroyed",
                          [&](System& system) { system.OnObjectDestroyed(*object); });
        }
    }
}

// Takes a component out of service but does not delete it; the caller does that. kFreed makes a
// second call harmless, which FreeTree relies on, and hides the component from the look-ups.
void World::RetireComponent(Component& component) {
    if (component.flags_ & Component::kFreed) {
        return;
    }
    TurnOff(component, true);
    component.flags_ |= Component::kDestroyRequested;
    if (Behaviour* behaviour = component.AsBehaviour()) {
        scheduler_.Forget(*behaviour);
        ForgetStart(*behaviour);
        hookLists_.Remove(*behaviour);
    }
    // A component that never had Awake, such as one on an object that was never active, gets no
    // OnDestroy either.
    if (component.flags_ & Component::kAwoken) {
        component.flags_ &= ~Component::kAwoken;
        GuardedCall(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    // OnDestroy may have started a routine or a delayed call; they go too.
    if (Behaviour* behaviour = component.AsBehaviour()) {
        scheduler_.Forget(*behaviour);
    }
    ForEachSystem("OnComponentRemoved",
                  [&](System& system) { system.OnComponentRemoved(component); });
    component.flags_ |= Component::kFreed;
}

void World::DestroyNow(SceneObject& object) {
    // The hooks run while the tree is still linked, so an OnDestroy can still reach its parent and
    // scene.
    CallDestroyHooks(object);
    StructureChanged();
    // Unlink the root of the dying tree, then free it.
    if (Transform* parent = object.transform_.parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object.transform_));
        object.transform_.parent_ = nullptr;
    } else if (object.scene_) {
        auto& roots = object.scene_->roots_;
        auto it = std::find(roots.begin(), roots.end(), &object);
        if (it != roots.end()) {
            roots.erase(it);
        }
    }
    FreeTree(object);
}

// Frees children before their parent. The child's parent link is cleared first, so that it does
// not point at an object about to go.
void World::FreeTree(SceneObject& object) {
    for (Transform* child : object.transform_.children_) {
        child->parent_ = nullptr;
        FreeTree(child->object());
    }
    object.transform_.children_.clear();
    if (object.attached_ && object.worldIndex_ < objects_.size() &&
        objects_[object.worldIndex_] == &object) {
        // Blanks the slot without erasing it: the other objects keep their worldIndex_, and a loop
        // over objects_ keeps its place. CompactObjects closes the gap later.
        objects_[object.worldIndex_] = nullptr;
        ++deadObjects_;
    }
    for (Component* component : object.components_) {
        RetireComponent(*component);  // no-op unless a hook slipped a component in late
        delete component;
    }
    object.components_.clear();
    delete &object;
}

void World::DestroyComponentNow(Component& component) {
    StructureChanged();
    SceneObject& object = *component.object_;
    RetireComponent(component);
    auto& list = object.components_;
    // Looked up only after the hooks have run, since they may have added components and moved the
    // list's storage.
    auto it = std::find(list.begin(), list.end(), &component);
    if (it != list.end()) {
        list.erase(it);
    }
    delete &component;
}

// Repeats because hooks may create new objects while the old ones go. Pending destroys are dropped
// each round, as everything they name is going anyway.
void World::DestroyAll() {
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        destroys_.clear();
        // Refs, so a root that has gone by the time its turn comes is skipped.
        std::vector<Ref<SceneObject>> roots;
        for (SceneObject* object : objects_) {
            if (object && !object->transform_.parent_) {
                roots.emplace_back(object);
            }
        }
        if (roots.empty()) {
            break;
        }
        for (const auto& root : roots) {
            if (SceneObject* object = root.get()) {
                DestroyNow(*object);
            }
        }
        CompactObjects();
    }
    for (Scene* scene : loadedScenes_) {
        scene->loaded_ = false;
    }
    StructureChanged();
    loadedScenes_.clear();
}

// Application --------------------------------------------------------------------------------

void World::Quit() {
    quitRequested_ = true;
    // Within a frame, the quit waits for EndOfFrame so that the frame's passes finish; outside one
    // nothing would pick it up, so it is sent at once.
    if (!inFrame_) {
        DispatchQuit();
    }
}

void World::DispatchQuit() {
    if (quitDone_) {
        return;
    }
    // Set before the calls, so a component that calls Quit from OnApplicationQuit does not start a
    // second round.
    quitDone_ = true;
    for (const Ref<Component>& component : LiveComponents()) {
        if (Component* c = component.get()) {
            GuardedCall(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
}

void World::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    // Set before the calls, so asking for the same state again from a callback returns at once.
    paused_ = paused;
    for (const Ref<Component>& component : LiveComponents()) {
        if (Component* c = component.get()) {
            GuardedCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

// A snapshot of Refs, because callbacks may add or remove components: new ones are not called in
// this round, and those that have gone resolve to null.
std::vector<Ref<Component>> World::LiveComponents() const {
    std::vector<Ref<Component>> result;
    for (SceneObject* object : objects_) {
        if (object) {
            for (Component* component : object->components_) {
                result.emplace_back(component);
            }
        }
    }
    return result;
}

// Look-up ------------------------------------------------------------------------------------

namespace {
// What the look-ups count as present: active all the way up the hierarchy and in a loaded scene.
bool Findable(const SceneObject* object) {
    return object && object->activeInHierarchy() && object->scene() && object->scene()->isLoaded();
}
}  // namespace

// "/A/B" begins only at objects without a parent, while "A/B" begins at any object called A. If
// the rest of the path fails under one candidate, the search goes on to the next of that name.
SceneObject* World::Find(std::string_view nameOrPath) const {
    const bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (fromRoot) {
        nameOrPath.remove_prefix(1);
    }
    const std::size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (SceneObject* object : objects_) {
        if (!Findable(object) || object->name() != first ||
            (fromRoot && object->transform().parent())) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return object;
        }
        Transform* found = object->transform().Find(nameOrPath.substr(slash + 1));
        // Transform::Find also returns inactive objects, so the end of the path needs its own
        // check.
        if (found && found->object().activeInHierarchy()) {
            return &found->object();
        }
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (SceneObject* object : objects_) {
        if (Findable(object) && object->CompareTag(tag)) {
            return object;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> result;
    for (SceneObject* object : objects_) {
        if (Findable(object) && object->CompareTag(tag)) {
            result.push_back(object);
        }
    }
    return result;
}

// With includeInactive the whole Findable test is skipped, so objects whose scene is not loaded
// match too. Retired components are passed over in either case.
Component* World::FindComponent(bool (*match)(const Component*), bool includeInactive) const {
    for (SceneObject* object : objects_) {
        if (!object || !(includeInactive || Findable(object))) {
            continue;
        }
        for (Component* component : object->components_) {
            if (!(component->flags_ & Component::kFreed) && match(component)) {
                return component;
            }
        }
    }
    return nullptr;
}

std::vector<Component*> World::FindComponents(bool (*match)(const Component*),
                                              bool includeInactive) const {
    std::vector<Component*> result;
    for (SceneObject* object : objects_) {
        if (!object || !(includeInactive || Findable(object))) {
            continue;
        }
        for (Component* component : object->components_) {
            if (!(component->flags_ & Component::kFreed) && match(component)) {
                result.push_back(component);
            }
        }
    }
    return result;
}

// Free functions -----------------------------------------------------------------------------

SceneObject& CreateObject(std::string name, Transform* parent) {
    // Like the functions below, throws std::logic_error through Current when there is no world.
    return World::Current().CreateObject(std::move(name), parent);
}
void Destroy(SceneObject& object, float delay) {
    World::Current().Destroy(object, delay);
}
void Destroy(Component& component, float delay) {
    World::Current().Destroy(component, delay);
}
SceneObject& Instantiate(const Template& original, Transform* parent) {
    return World::Current().Instantiate(original, parent);
}
SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
    return World::Current().Instantiate(original, parent);
}
void DontDestroyOnLoad(SceneObject& object) {
    World::Current().DontDestroyOnLoad(object);
}

namespace {
// "engine::PhysicsWorld" rather than the compiler's "N6engine12PhysicsWorldE".
std::string Demangled(const char* name) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it must go back through std::free and not
    // delete. If it fails, the raw name is reported.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}
}  // namespace

void World::ReportSystemFailure(std::type_index system, std::string_view hook,
                                std::string_view what) {
    Log::Error(std::string(hook) + " of the system " + Demangled(system.name()) +
               " failed: " + std::string(what));
}

void ReportHookFailure(const Component& component, std::string_view hook, std::string_view what) {
    Log::Error(std::string(hook) + " of " + component.name() + " failed: " + std::string(what));
}

}  // namespace engine
