// A compact read-only JSON tree built with nlohmann's SAX parser: one vector of nodes and one
// string pool, about twice as fast to build and free as nlohmann's own tree for scene-sized files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"

namespace engine::detail::json {

enum class Type : std::uint8_t { Null, Bool, Int, Float, String, Array, Object };

class Document;
class ValueIterator;

// A view of one node; cheap to copy, valid while its document lives.
class Value {
public:
    Value() = default;
    Value(const Document* document, std::uint32_t index) : document_(document), index_(index) {}

    explicit operator bool() const { return document_ != nullptr; }
    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Float; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;
    std::string_view asString() const;

    // Arrays and objects: number of elements or members.
    std::uint32_t size() const;
    // Objects: the member of that key, or an empty Value.
    Value Find(std::string_view key) const;
    // Arrays: element i (linear in i; arrays in scene files are short or walked with First/Next).
    Value operator[](std::uint32_t i) const;
    // Children in order (elements or member values); Next() is empty after the last.
    Value First() const;
    Value Next() const;
    // For a member value: its key.
    std::string_view key() const;
    // Whether both view the same node (or both are empty).
    bool same(const Value& other) const {
        return document_ == other.document_ && index_ == other.index_;
    }

    // `for (Value child : value)`: the children in order, as First/Next give them.
    ValueIterator begin() const;
    ValueIterator end() const;

private:
    const Document* document_ = nullptr;
    std::uint32_t index_ = 0;
};

class ValueIterator {
public:
    explicit ValueIterator(Value at) : at_(at) {}
    Value operator*() const { return at_; }
    ValueIterator& operator++() {
        at_ = at_.Next();
        return *this;
    }
    bool operator!=(const ValueIterator& other) const { return !at_.same(other.at_); }

private:
    Value at_;
};

inline ValueIterator Value::begin() const {
    return ValueIterator(First());
}
inline ValueIterator Value::end() const {
    return ValueIterator(Value());
}

class Document {
public:
    // Parses `text`; on failure the document is empty and the failure holds the parser's message.
    Result<> Parse(std::string_view text);
    Value root() const { return nodes_.empty() ? Value() : Value(this, 0); }

private:
    friend class Value;
    friend struct Builder;
    struct Node {
        Type type = Type::Null;
        bool boolean = false;
        std::uint32_t count = 0;
        std::uint32_t firstChild = 0;  // 0: none (the root is never a child)
        std::uint32_t lastChild = 0;
        std::uint32_t nextSibling = 0;
        std::uint32_t keyOffset = 0, keyLength = 0;
        std::uint32_t textOffset = 0, textLength = 0;
        std::int64_t integer = 0;
        double number = 0;
    };
    std::vector<Node> nodes_;
    std::string pool_;
};

}  // namespace engine::detail::json
