/*
 * Builds the messages and throws the JsonErrors for values that do not fit their field.
 */
#include "platform/storage/record.h"

namespace engine::storage::detail {
namespace {

// An empty path stands for the top-level record.
std::string Subject(const std::string& path) {
    return path.empty() ? std::string("the record") : "field \"" + path + "\"";
}

}  // namespace

void RecordKindError(const std::string& path, JsonValue::Kind wanted, JsonValue::Kind found) {
    throw JsonError(Subject(path) + ": expected " + std::string(KindName(wanted)) + ", found " +
                    std::string(KindName(found)));
}

// `high` is unsigned so that the top of a 64-bit unsigned field fits.
void RecordRangeError(const std::string& path, std::int64_t value, std::int64_t low,
                      std::uint64_t high) {
    throw JsonError(Subject(path) + ": " + std::to_string(value) + " is outside " +
                    std::to_string(low) + " to " + std::to_string(high));
}

}  // namespace engine::storage::detail
