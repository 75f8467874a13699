/*
 * Cuts the type argument out of the compiler's spelling of a function and writes it with points;
 * text without the marker comes back whole.
 */
#include "game/frame/type_name.h"

namespace Corvane::detail {

std::string DottedName(std::string_view prettyFunction) {
    constexpr std::string_view marker = "T = ";
    const auto start = prettyFunction.find(marker);
    if (start == std::string_view::npos)
        return std::string(prettyFunction);
    auto name = prettyFunction.substr(start + marker.size());
    // "Corvane::Level; ..." is cut to "Corvane::Level", which the loop turns into "Corvane.Level".
    name = name.substr(0, name.find_first_of(";]"));
    std::string dotted;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

}  // namespace Corvane::detail
