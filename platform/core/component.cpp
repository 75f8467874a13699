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
    object_->world().DropHook(*this, kFixedList);
}
void Behaviour::Update() {
    object_->world().DropHook(*this, kUpdateList);
}
void Behaviour::LateUpdate() {
    object_->world().DropHook(*this, kLateList);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return object_->world().StartRoutine(*this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) {
    object_->world().StopRoutine(*this, handle);
}
void Behaviour::StopAllRoutines() {
    object_->world().StopAllRoutines(*this);
}

void Behaviour::Invoke(std::string_view operation, float seconds) {
    object_->world().AddInvoke(*this, operation, seconds, -1);
}
void Behaviour::InvokeRepeating(std::string_view operation, float seconds, float repeatRate) {
    if (!(repeatRate > 0)) {
        Log::Error("InvokeRepeating: the repeat rate of '" + std::string(operation) +
                   "' must be above 0");
        return;
    }
    object_->world().AddInvoke(*this, operation, seconds, repeatRate);
}
void Behaviour::CancelInvoke() {
    object_->world().CancelInvoke(*this, {});
}
void Behaviour::CancelInvoke(std::string_view operation) {
    object_->world().CancelInvoke(*this, operation);
}
bool Behaviour::IsInvoking() const {
    return object_->world().IsInvoking(*this, {});
}
bool Behaviour::IsInvoking(std::string_view operation) const {
    return object_->world().IsInvoking(*this, operation);
}

}  // namespace engine
