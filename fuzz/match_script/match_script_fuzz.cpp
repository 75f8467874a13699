// Feeds arbitrary text to the match-script reader, as a hand-written or damaged script would.
// Besides not crashing: a refusal names the script and its line and stays one short line, whatever
// the line held (no newline or control byte of the input reaches it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/match/match_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const MatchScript script = MatchScript::Parse(text, "fuzz.txt");
        (void)script;
    } catch (const engine::ScriptError& error) {
        const std::string message = error.what();
        if (message.rfind("fuzz.txt", 0) != 0 || message.size() > 1024) {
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
