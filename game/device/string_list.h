// A component holding a list of texts set in the editor.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace Corvane {

class StringList : public engine::Behaviour {
public:
    // Editor-set.
    std::vector<std::string> strings;

    int Count() const { return static_cast<int>(strings.size()); }
    // The text at that position; std::out_of_range outside the list.
    const std::string& operator[](int index) const;
    // Whether some text equals `name`, compared by exact characters.
    bool Contains(const std::string& name) const;
};

}  // namespace Corvane
