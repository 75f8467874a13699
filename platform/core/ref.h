// Ref<T>: a weak handle to a scene object, a transform or a component that reads as empty once its
// target has been destroyed. Keep a Ref, never a raw pointer, across frames.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

namespace detail {
// A slot per live object or component. The slot's generation moves on when its owner goes, so a
// stale handle never matches again, even after the slot is reused.
struct Handle {
    std::uint32_t index = 0;  // 0: no target
    std::uint32_t generation = 0;
};

extern std::vector<std::uint32_t> gHandleGenerations;

Handle AcquireHandle();
void ReleaseHandle(Handle handle);

inline bool IsLive(Handle handle) {
    return handle.index != 0 && gHandleGenerations[handle.index] == handle.generation;
}
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) {
            handle_ = target->handle();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires(std::convertible_to<U*, T*> && !std::same_as<U, T>) Ref(const Ref<U>& other)
        : target_(other.unchecked()), handle_(other.rawHandle()) {}

    // The target, or nullptr once it has been destroyed.
    T* get() const { return detail::IsLive(handle_) ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void Reset() { *this = Ref(); }

    // Two refs are equal when they read the same: every dead or empty ref equals every other.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // For containers of refs and for copying refs between types; do not dereference.
    T* unchecked() const { return target_; }
    detail::Handle rawHandle() const { return handle_; }

private:
    T* target_ = nullptr;
    detail::Handle handle_{};
};

}  // namespace engine
