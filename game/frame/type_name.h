// The namespace-qualified name of a type, written with points ("Corvane.SceneManager"), as the
// frame uses it in object names and log messages.
#pragma once

#include <string>
#include <string_view>

namespace Corvane::detail {

template <class T>
constexpr std::string_view PrettyFunction() {
    return __PRETTY_FUNCTION__;
}

// GCC and Clang spell the template argument as "[with T = Corvane::SceneManager; ...]" or
// "[T = Corvane::SceneManager]"; the name is what follows "T = ", with "::" written as ".".
std::string DottedName(std::string_view prettyFunction);

}  // namespace Corvane::detail

namespace Corvane {

// The full name of T, computed once per type.
template <class T>
const std::string& FullTypeName() {
    static const std::string name = detail::DottedName(detail::PrettyFunction<T>());
    return name;
}

}  // namespace Corvane
