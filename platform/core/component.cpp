/*
 * Links components to their scene object and world: identity questions go to object_, while
 * enabling, routines and delayed calls go on to the world or its scheduler. A component is built
 * with object_ null, so methods that reach through it need an attached component; IsDestroyed,
 * SetEnabled and StartRoutine test for null themselves.
 */
#include "platform/core/component.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

Component::Component() : handle_(detail::AcquireHandle()) {}

Component::~Component() {
    detail::ReleaseHandle(handle_);
}

Transform& Component::transform() const {
    return object_->transform();
}
const std::string& Component::name() const {
    return object_->name();
}
const std::string& Component::tag() const {
    return object_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return object_->CompareTag(tag);
}
bool Component::IsDestroyed() const {
    return (flags_ & kDestroyRequested) || (object_ && object_->IsDestroyed());
}
// The cast is valid because Behaviour's constructor sets the flag. Another component type calling
// MarkBehaviour would make it undefined behaviour.
Behaviour* Component::AsBehaviour() {
    return (flags_ & kIsBehaviour) ? static_cast<Behaviour*>(this) : nullptr;
}

Behaviour::Behaviour() {
    MarkBehaviour();
}
Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // On an unattached or inactive object only the flag changes, and the world is not told.
    if (!object_ || !object_->activeInHierarchy()) {
        return;
    }
    if (enabled) {
        object_->world().TurnOn(*this);
    } else {
        object_->world().TurnOff(*this, false);
    }
}

void Behaviour::FixedUpdate() {
    object_->world().hookLists_.Drop(*this, Hook::FixedUpdate);
}
void Behaviour::Update() {
    object_->world().hookLists_.Drop(*this, Hook::Update);
}
void Behaviour::LateUpdate() {
    object_->world().hookLists_.Drop(*this, Hook::LateUpdate);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy() || (flags_ & kFreed)) {
        Log::Error("StartRoutine: '" + (object_ ? object_->name() : std::string("?")) +
                   "' is not active; the routine was not started");
        return {};
    }
    return object_->world().scheduler().Start(*this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) {
    object_->world().scheduler().Stop(*this, handle);
}
void Behaviour::StopAllRoutines() {
    object_->world().scheduler().StopAll(*this);
}

void Behaviour::Invoke(std::string_view operation, float seconds) {
    // The -1 marks a single call; InvokeRepeating cannot pass it, since it refuses rates that are
    // not above 0.
    object_->world().scheduler().Invoke(*this, operation, seconds, -1);
}
void Behaviour::InvokeRepeating(std::string_view operation, float seconds, float repeatRate) {
    // Written as a negation so that NaN is refused too: NaN > 0 is false, but so is NaN <= 0,
    // which would let it through.
    if (!(repeatRate > 0)) {
        Log::Error("InvokeRepeating: the repeat rate of '" + std::string(operation) +
                   "' must be above 0");
        return;
    }
    object_->world().scheduler().Invoke(*this, operation, seconds, repeatRate);
}
void Behaviour::CancelInvoke() {
    object_->world().scheduler().CancelInvoke(*this, {});
}
void Behaviour::CancelInvoke(std::string_view operation) {
    object_->world().scheduler().CancelInvoke(*this, operation);
}
bool Behaviour::IsInvoking() const {
    return object_->world().scheduler().IsInvoking(*this, {});
}
bool Behaviour::IsInvoking(std::string_view operation) const {
    return object_->world().scheduler().IsInvoking(*this, operation);
}

}  // namespace engine
