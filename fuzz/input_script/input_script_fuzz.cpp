// Feeds arbitrary text to the input-script reader, then replays what it read as input events. A
// script is outside input: besides not crashing, a refusal is one short line naming the script,
// and no line makes the reader build more than its own bound of events (libFuzzer's memory limit
// catches one that expands a huge frame count up front).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine::InputScript script = engine::InputScript::Parse(text, "fuzz.input");
        engine::ScriptedInputSource source(std::move(script));
        std::vector<engine::InputEvent> events;
        for (std::int64_t frame = 0; frame < 64 && !source.finished(); ++frame) {
            source.Poll({frame, static_cast<double>(frame) / 60.0}, events);
        }
    } catch (const engine::ScriptError& error) {
        const std::string message = error.what();
        if (message.size() > 1024) {
            std::abort();
        }
        for (const char c : message) {
            if (static_cast<unsigned char>(c) < 0x20) {
                std::abort();
            }
        }
    }
    return 0;
}
