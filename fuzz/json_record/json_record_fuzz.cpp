// Feeds arbitrary text to the JSON reader and the record reader, as a damaged settings file or a
// deciphered save would. Besides not crashing: a document that reads writes back to text that reads
// to the same document, and a record that reads writes back to text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/storage/json.h"
#include "platform/storage/record.h"

namespace {

using namespace engine::storage;

struct Progress {
    int nCoins = 0;
    int level = 1;
    int playCount = 0;
    std::string firstTime;
    std::vector<std::string> skins;
    int currentSkin = 0;
    static constexpr auto JsonFields() {
        return std::tuple{
            Field("nCoins", &Progress::nCoins),       Field("level", &Progress::level),
            Field("playCount", &Progress::playCount), Field("firstTime", &Progress::firstTime),
            Field("skins", &Progress::skins),         Field("currentSkin", &Progress::currentSkin)};
    }
    bool operator==(const Progress&) const = default;
};

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const JsonValue document = ParseJson(text);
        std::string written;
        try {
            written = ToJson(document);
        } catch (const JsonError&) {
            return 0;  // a number too large for a double reads as infinity, which JSON cannot hold
        }
        Check(ParseJson(written) == document);
        const Progress record = ReadRecord<Progress>(text);
        Check(ReadRecord<Progress>(WriteRecord(record)) == record);
    } catch (const JsonError&) {
    }
    return 0;
}
