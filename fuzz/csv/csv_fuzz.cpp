// Feeds arbitrary text to the CSV reader, as a damaged catalogue would. Besides not crashing: lines
// come numbered from 0 without gaps, each has at least one field, and no field is longer than the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int expected = 0;
    engine::storage::ReadCsv(text, [&](int index, const std::vector<std::string>& fields) {
        if (index != expected++ || fields.empty()) {
            std::abort();
        }
        for (const std::string& field : fields) {
            if (field.size() > text.size()) {
                std::abort();
            }
        }
    });
    return 0;
}
