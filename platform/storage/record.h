// JSON records: plain structs whose field names are the keys.
//
// A record lists its fields, in the order they are written, in a static JsonFields():
//
//     struct Score {
//         int level = 1;
//         std::vector<std::string> names;
//         static constexpr auto JsonFields() {
//             return std::tuple{engine::storage::Field("level", &Score::level),
//                               engine::storage::Field("names", &Score::names)};
//         }
//     };
//
// Fields may be bool, integers, floating point, std::string, std::vector of these, and records.
// Reading takes keys in any order: a missing key, or a null, keeps the field's value; keys the
// record does not list are ignored; a value of the wrong kind, or an integer out of the field's
// range, is an error naming the field.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/storage/json.h"

namespace engine::storage {

template <class Record, class Member>
struct JsonField {
    std::string_view name;
    Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member> Field(std::string_view name, Member Record::*member) {
    return {name, member};
}

template <class T>
concept JsonRecord = requires {
    T::JsonFields();
};

namespace detail {

[[noreturn]] void RecordKindError(const std::string& path, JsonValue::Kind wanted,
                                  JsonValue::Kind found);
[[noreturn]] void RecordRangeError(const std::string& path, std::int64_t value, std::int64_t low,
                                   std::uint64_t high);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
JsonValue Encode(const T& value) {
    if constexpr (JsonRecord<T>) {
        JsonValue::Object members;
        std::apply(
            [&](const auto&... fields) {
                (members.emplace_back(std::string(fields.name), Encode(value.*fields.member)), ...);
            },
            T::JsonFields());
        return members;
    } else if constexpr (IsVector<T>::value) {
        JsonValue::Array items;
        items.reserve(value.size());
        for (const auto& item : value) {
            items.push_back(Encode(item));
        }
        return items;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return JsonValue(value);
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) < 8 || std::is_signed_v<T>,
                      "64-bit unsigned fields do not fit JSON");
        return JsonValue(value);
    } else {
        static_assert(std::is_floating_point_v<T>, "unsupported field type in a JSON record");
        return JsonValue(static_cast<double>(value));
    }
}

inline void ExpectKind(const JsonValue& json, JsonValue::Kind wanted, const std::string& path) {
    const bool fits = json.kind() == wanted || (wanted == JsonValue::Kind::Number &&
                                                json.kind() == JsonValue::Kind::Integer);
    if (!fits) {
        RecordKindError(path, wanted, json.kind());
    }
}

// `path` names the field for messages: "level", "skins[2]", "inner.name"; empty for the record.
template <class T>
void Decode(const JsonValue& json, T& out, const std::string& path) {
    if constexpr (JsonRecord<T>) {
        ExpectKind(json, JsonValue::Kind::Object, path);
        std::apply(
            [&](const auto&... fields) {
                const auto one = [&](const auto& field) {
                    const JsonValue* member = json.Find(field.name);
                    if (member != nullptr && !member->IsNull()) {
                        std::string inner(field.name);
                        Decode(*member, out.*field.member,
                               path.empty() ? inner : path + "." + inner);
                    }
                };
                (one(fields), ...);
            },
            T::JsonFields());
    } else if constexpr (IsVector<T>::value) {
        ExpectKind(json, JsonValue::Kind::Array, path);
        const JsonValue::Array& items = json.AsArray();
        T result(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            Decode(items[i], result[i], path + "[" + std::to_string(i) + "]");
        }
        out = std::move(result);
    } else if constexpr (std::is_same_v<T, bool>) {
        ExpectKind(json, JsonValue::Kind::Bool, path);
        out = json.AsBool();
    } else if constexpr (std::is_same_v<T, std::string>) {
        ExpectKind(json, JsonValue::Kind::String, path);
        out = json.AsString();
    } else if constexpr (std::is_integral_v<T>) {
        ExpectKind(json, JsonValue::Kind::Integer, path);
        const std::int64_t value = json.AsInteger();
        constexpr std::int64_t low =
            std::is_signed_v<T> ? std::int64_t{std::numeric_limits<T>::min()} : 0;
        constexpr std::uint64_t high = std::numeric_limits<T>::max();
        if (value < low || (value > 0 && static_cast<std::uint64_t>(value) > high)) {
            RecordRangeError(path, value, low, high);
        }
        out = static_cast<T>(value);
    } else {
        static_assert(std::is_floating_point_v<T>, "unsupported field type in a JSON record");
        ExpectKind(json, JsonValue::Kind::Number, path);
        out = static_cast<T>(json.AsNumber());
    }
}

}  // namespace detail

// The record as a JSON object, members in the order of its fields.
template <JsonRecord T>
JsonValue ToJsonValue(const T& record) {
    return detail::Encode(record);
}

// The record as compact JSON text (see ToJson).
template <JsonRecord T>
std::string WriteRecord(const T& record) {
    return ToJson(ToJsonValue(record));
}

// Fills `record` from a JSON object. On error, throws JsonError and leaves `record` unchanged.
template <JsonRecord T>
void FromJsonValue(const JsonValue& json, T& record) {
    T result = record;
    detail::Decode(json, result, std::string());
    record = std::move(result);
}

// A record read from JSON text, starting from a default-constructed one.
template <JsonRecord T>
T ReadRecord(std::string_view text) {
    T record{};
    FromJsonValue(ParseJson(text), record);
    return record;
}

}  // namespace engine::storage
