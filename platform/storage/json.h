// A JSON document tree with a strict reader and a compact writer. Objects keep their members in the
// order they were added or read, which makes written records come out in their fields' order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/error.h"

namespace engine::storage {

// Malformed JSON text, or a value that does not fit what the reader expected. The message says what
// and where (a byte offset for text, a field path for records).
class JsonError : public Error {
public:
    using Error::Error;
};

class JsonValue {
public:
    enum class Kind { Null, Bool, Integer, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : value_(value) {}
    // Any integer type but bool; unsigned values above the 64-bit signed range do not fit.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) JsonValue(I value)
        : value_(static_cast<std::int64_t>(value)) {}
    JsonValue(double value) : value_(value) {}
    JsonValue(std::string value) : value_(std::move(value)) {}
    JsonValue(std::string_view value) : value_(std::string(value)) {}
    JsonValue(const char* value) : value_(std::string(value)) {}
    JsonValue(Array value) : value_(std::move(value)) {}
    JsonValue(Object value) : value_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }

    // Each throws JsonError naming both kinds when the value is of another kind. AsNumber also
    // takes an integer.
    bool AsBool() const;
    std::int64_t AsInteger() const;
    double AsNumber() const;
    const std::string& AsString() const;
    const Array& AsArray() const;
    Array& AsArray();
    const Object& AsObject() const;
    Object& AsObject();

    // The member named `key` of an object, or null when there is none (or this is not an object).
    const JsonValue* Find(std::string_view key) const;
    // Sets the member `key` of an object: replaces its value, or appends it. Throws JsonError when
    // this is not an object.
    void Set(std::string_view key, JsonValue value);

    friend bool operator==(const JsonValue&, const JsonValue&) = default;

private:
    // The order matches Kind.
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> value_;
};

// "null", "a bool", "an integer", ... for messages.
std::string_view KindName(JsonValue::Kind kind);

// Reads one JSON document: the whole text, nothing after it but white space. Integers that fit
// 64 bits stay integers, other numbers become Number. A key given twice keeps its last value.
// Throws JsonError with the byte offset of the fault; documents nested deeper than kMaxJsonDepth
// are refused rather than risking the stack.
JsonValue ParseJson(std::string_view text);
inline constexpr int kMaxJsonDepth = 256;

// Compact JSON: no white space, strings as raw UTF-8 with only the escapes JSON requires, numbers
// that read back to the same value. Throws JsonError when a string is not valid UTF-8 or a number
// is not finite.
std::string ToJson(const JsonValue& value);

}  // namespace engine::storage
