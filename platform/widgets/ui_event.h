// A widget notification with listeners added in code (onClick, onValueChanged).
#pragma once

#include <functional>

#include "platform/core/signal.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using ListenerId = typename Signal<Args...>::Id;

    ListenerId AddListener(std::function<void(Args...)> listener) {
        return signal_.Subscribe(std::move(listener));
    }
    void RemoveListener(ListenerId id) { signal_.Unsubscribe(id); }
    void RemoveAllListeners() { signal_.Clear(); }
    std::size_t listenerCount() const { return signal_.size(); }
    // Listeners in the order they were added; one added during the call runs from the next one.
    void Invoke(Args... args) const { signal_.Emit(args...); }

private:
    Signal<Args...> signal_;
};

}  // namespace engine
