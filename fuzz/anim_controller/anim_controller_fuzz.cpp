// Feeds arbitrary text to the animator-controller reader, as a damaged controller file would.
// Besides not crashing: every result is a controller or an error naming the file, never both, and
// an error line stays one short line whatever the input holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/anim/controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = engine::ParseAnimatorController(text, "fuzz.controller");
    if (result ? *result == nullptr : result.error().empty()) {
        std::abort();
    }
    if (!result &&
        (result.error().rfind("fuzz.controller", 0) != 0 || result.error().size() > 1024 ||
         result.error().find('\n') != std::string::npos)) {
        std::abort();
    }
    return 0;
}
