// How the engine calls game code: an exception thrown by one hook is logged as an error naming the
// object and the hook, and the engine goes on with the next call. One failing component must not
// end the frame half-way (the world would be left inside a frame) or take the others down with it.
#pragma once

#include <exception>
#include <string_view>

namespace engine {

class Component;

void ReportHookFailure(const Component& component, std::string_view hook, std::string_view what);

template <class Call>
void GuardedCall(const Component& component, std::string_view hook, Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        ReportHookFailure(component, hook, error.what());
    } catch (...) {
        ReportHookFailure(component, hook, "an exception of unknown type");
    }
}

}  // namespace engine
