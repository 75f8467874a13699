/*
 * Gives typed access to a JSON value held in a variant. The As functions return the content or
 * throw a JsonError naming the wanted and the found kind, and only AsNumber converts. Find and Set
 * treat an object as a list of members searched from the front, so member order is kept and a
 * lookup takes time in proportion to the size.
 */
#include "platform/storage/json.h"

#include <algorithm>

namespace engine::storage {
namespace {

// The message reads like "expected a bool, found a string", which is why the kind names carry
// their article.
[[noreturn]] void WrongKind(JsonValue::Kind wanted, JsonValue::Kind found) {
    throw JsonError("expected " + std::string(KindName(wanted)) + ", found " +
                    std::string(KindName(found)));
}

}  // namespace

std::string_view KindName(JsonValue::Kind kind) {
    switch (kind) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return "a bool";
        case JsonValue::Kind::Integer:
            return "an integer";
        case JsonValue::Kind::Number:
            return "a number";
        case JsonValue::Kind::String:
            return "a string";
        case JsonValue::Kind::Array:
            return "an array";
        case JsonValue::Kind::Object:
            return "an object";
    }
    return "an unknown kind";
}

bool JsonValue::AsBool() const {
    if (const bool* value = std::get_if<bool>(&value_)) {
        return *value;
    }
    WrongKind(Kind::Bool, kind());
}

// Strict: a value stored as a double is refused even when it is whole, such as 3.0.
std::int64_t JsonValue::AsInteger() const {
    if (const std::int64_t* value = std::get_if<std::int64_t>(&value_)) {
        return *value;
    }
    WrongKind(Kind::Integer, kind());
}

double JsonValue::AsNumber() const {
    if (const double* value = std::get_if<double>(&value_)) {
        return *value;
    }
    if (const std::int64_t* value = std::get_if<std::int64_t>(&value_)) {
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(*value);
    }
    WrongKind(Kind::Number, kind());
}

const std::string& JsonValue::AsString() const {
    if (const std::string* value = std::get_if<std::string>(&value_)) {
        return *value;
    }
    WrongKind(Kind::String, kind());
}

const JsonValue::Array& JsonValue::AsArray() const {
    if (const Array* value = std::get_if<Array>(&value_)) {
        return *value;
    }
    WrongKind(Kind::Array, kind());
}

JsonValue::Array& JsonValue::AsArray() {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this object is not const.
    return const_cast<Array&>(std::as_const(*this).AsArray());
}

const JsonValue::Object& JsonValue::AsObject() const {
    if (const Object* value = std::get_if<Object>(&value_)) {
        return *value;
    }
    WrongKind(Kind::Object, kind());
}

JsonValue::Object& JsonValue::AsObject() {
    return const_cast<Object&>(std::as_const(*this).AsObject());
}

// Null means either a missing key or a value that is not an object, while a member holding JSON
// null gives a real pointer. With duplicate keys the first one wins. Use the pointer only until
// the object changes.
const JsonValue* JsonValue::Find(std::string_view key) const {
    const Object* members = std::get_if<Object>(&value_);
    if (members == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(members->begin(), members->end(),
                                    [&](const Member& member) { return member.first == key; });
    return found == members->end() ? nullptr : &found->second;
}

// Throws on a value that is not an object, unlike Find. In {a:1, b:2}, setting a to 3 gives {a:3,
// b:2}, and a new key c goes last.
void JsonValue::Set(std::string_view key, JsonValue value) {
    Object& members = AsObject();
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const Member& member) { return member.first == key; });
    if (found != members.end()) {
        found->second = std::move(value);
    } else {
        members.emplace_back(std::string(key), std::move(value));
    }
}

}  // namespace engine::storage
