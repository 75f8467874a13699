// References that the editor sets are required where they are used: a missing one is an error of
// the operation that needs it, naming the component and the field.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/core/ref.h"

namespace Corvane {

class MissingReferenceError : public engine::Error {
public:
    MissingReferenceError(std::string_view owner, std::string_view field)
        : engine::Error(std::string(owner) + ": the reference '" + std::string(field) +
                        "' is not set") {}
};

template <class T>
T& Required(const engine::Ref<T>& reference, std::string_view owner, std::string_view field) {
    T* target = reference.get();
    if (target == nullptr)
        throw MissingReferenceError(owner, field);
    return *target;
}

}  // namespace Corvane
