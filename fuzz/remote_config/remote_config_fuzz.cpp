// Feeds arbitrary text to the desktop simulation's remote-config.json and reads every key the
// game asks for through the configuration's float and bool readers, as a tester's hand-edited
// file would reach them. Besides not crashing: a float read is finite, and a value that the
// reader accepts is read the same way again (what reaches the game does not depend on luck).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/json.h"

#include "game/services/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::storage::JsonValue;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The raw text as one value, as the second analytics service would hand it over.
    const std::optional<float> direct = Corvane::Config::ParseFloat(text);
    if (direct && !std::isfinite(*direct)) {
        std::abort();
    }
    if (direct != Corvane::Config::ParseFloat(text)) {
        std::abort();
    }
    (void)Corvane::Config::ParseBool(text);
    JsonValue document;
    try {
        document = engine::storage::ParseJson(text);
    } catch (const engine::storage::JsonError&) {
        return 0;
    }
    if (document.kind() != JsonValue::Kind::Object) {
        return 0;
    }
    for (const auto& [key, value] : document.AsObject()) {
        const std::string stored = value.kind() == JsonValue::Kind::String
                                       ? value.AsString()
                                       : engine::storage::ToJson(value);
        const std::optional<float> number = Corvane::Config::ParseFloat(stored);
        if (number && !std::isfinite(*number)) {
            std::abort();
        }
        (void)Corvane::Config::ParseBool(stored);
    }
    return 0;
}
