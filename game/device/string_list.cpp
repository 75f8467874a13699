/*
 * Gives bounds-checked access to the list and a linear search through it.
 */
#include "game/device/string_list.h"

#include <algorithm>
#include <stdexcept>

namespace Corvane {

const std::string& StringList::operator[](int index) const {
    // Negative values are caught before the cast, which would turn -1 into a huge position. Three
    // texts allow 0 to 2.
    if (index < 0 || index >= Count())
        throw std::out_of_range("StringList: index " + std::to_string(index) +
                                " is outside the list of " + std::to_string(Count()));
    return strings[static_cast<std::size_t>(index)];
}

bool StringList::Contains(const std::string& name) const {
    return std::find(strings.begin(), strings.end(), name) != strings.end();
}

}  // namespace Corvane
