/*
 * Turns JSON text into a flat tree: the parser's events reach Builder, which appends one node per
 * value and copies keys and strings into a shared pool. Nodes refer to each other by index and to
 * text by offset and length, so neither store breaks a link when it grows. Value then reads the
 * tree by following firstChild and nextSibling, and needs its Document to stay alive and not be
 * parsed into again.
 */
#include "platform/core/json/json_document.h"

#include <nlohmann/json.hpp>

namespace engine::detail::json {

using Json = nlohmann::json;

struct Builder : nlohmann::json_sax<Json> {
    Document& document;
    std::vector<std::uint32_t> open;  // containers being filled
    std::string pendingKey;
    bool hasKey = false;
    std::string error;

    explicit Builder(Document& d) : document(d) {}

    // Appends a node and links it as the last child of the innermost open container. For [1, 2]
    // the list is node 0; 1 becomes node 1, its firstChild and lastChild; 2 becomes node 2, the
    // nextSibling of node 1 and the new lastChild.
    std::uint32_t Add(Type type) {
        auto& nodes = document.nodes_;
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.emplace_back();
        nodes.back().type = type;
        if (!open.empty()) {
            Document::Node& parent = nodes[open.back()];
            if (parent.firstChild == 0) {
                parent.firstChild = index;
            } else {
                nodes[parent.lastChild].nextSibling = index;
            }
            parent.lastChild = index;
            ++parent.count;
            // A key arrives before its value and waits for the next node. Clearing the flag keeps
            // it from a container's own elements: in {"a": [1]} the list takes "a" and the 1 takes
            // no key.
            if (hasKey) {
                nodes.back().keyOffset = static_cast<std::uint32_t>(document.pool_.size());
                nodes.back().keyLength = static_cast<std::uint32_t>(pendingKey.size());
                document.pool_ += pendingKey;
                hasKey = false;
            }
        }
        return index;
    }
    bool null() override {
        Add(Type::Null);
        return true;
    }
    bool boolean(bool value) override {
        document.nodes_[Add(Type::Bool)].boolean = value;
        return true;
    }
    bool number_integer(number_integer_t value) override {
        document.nodes_[Add(Type::Int)].integer = value;
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override {
        // Integers without a minus sign arrive here. Those beyond INT64_MAX become Float and lose
        // their low digits, so isInt() is false for them.
        if (value <= static_cast<number_unsigned_t>(INT64_MAX)) {
            document.nodes_[Add(Type::Int)].integer = static_cast<std::int64_t>(value);
        } else {
            document.nodes_[Add(Type::Float)].number = static_cast<double>(value);
        }
        return true;
    }
    bool number_float(number_float_t value, const string_t&) override {
        document.nodes_[Add(Type::Float)].number = value;
        return true;
    }
    bool string(string_t& value) override {
        const std::uint32_t index = Add(Type::String);
        document.nodes_[index].textOffset = static_cast<std::uint32_t>(document.pool_.size());
        document.nodes_[index].textLength = static_cast<std::uint32_t>(value.size());
        document.pool_ += value;
        return true;
    }
    // JSON text holds no binary values; returning false would end the parse.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        open.push_back(Add(Type::Object));
        return true;
    }
    bool key(string_t& value) override {
        pendingKey = value;
        hasKey = true;
        return true;
    }
    bool end_object() override {
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        open.push_back(Add(Type::Array));
        return true;
    }
    bool end_array() override {
        open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        error = e.what();
        // The library quotes the token it stopped in ("last read: '...'", "number overflow
        // parsing '...'"), byte for byte, and that can be the rest of a long file: it is shown
        // cut, with bytes beyond ASCII as escapes.
        if (const std::size_t at = error.find(token); !token.empty() && at != std::string::npos) {
            constexpr std::size_t kShown = 40;
            constexpr char kDigits[] = "0123456789abcdef";
            // The limit counts bytes of the token, not of the output: byte 0xE9 is shown as the
            // four characters \xe9 but uses up one of the 40.
            std::string shown;
            for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
                const auto byte = static_cast<unsigned char>(token[i]);
                if (byte >= 0x7F) {
                    shown += "\\x";
                    shown += kDigits[byte >> 4];
                    shown += kDigits[byte & 0xFu];
                } else {
                    shown += static_cast<char>(byte);
                }
            }
            if (token.size() > kShown)
                shown += "...";
            error.replace(at, token.size(), shown);
        }
        return false;
    }
};

Result<> Document::Parse(std::string_view text) {
    nodes_.clear();
    pool_.clear();
    // Both sizes are estimates that save regrowth, not limits: 8000 bytes of text reserve 1001
    // nodes and 4001 bytes of pool.
    nodes_.reserve(text.size() / 8 + 1);
    pool_.reserve(text.size() / 2 + 1);
    Builder builder(*this);
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || !builder.open.empty()) {
        // Without nodes root() gives an empty Value, so a half-built tree cannot be walked.
        nodes_.clear();
        return Failure{builder.error.empty() ? "unexpected end of input" : builder.error};
    }
    return {};
}

Type Value::type() const {
    return document_->nodes_[index_].type;
}
bool Value::asBool() const {
    return document_->nodes_[index_].boolean;
}
// A Float is cut towards zero, 2.9 giving 2; a node that is no number gives 0.
std::int64_t Value::asInt() const {
    const auto& node = document_->nodes_[index_];
    return node.type == Type::Int ? node.integer : static_cast<std::int64_t>(node.number);
}
double Value::asDouble() const {
    const auto& node = document_->nodes_[index_];
    return node.type == Type::Int ? static_cast<double>(node.integer) : node.number;
}
// The view points into the pool and copies nothing; a node that is no string has length 0 and
// gives an empty view.
std::string_view Value::asString() const {
    const auto& node = document_->nodes_[index_];
    return std::string_view(document_->pool_).substr(node.textOffset, node.textLength);
}
std::string_view Value::key() const {
    const auto& node = document_->nodes_[index_];
    return std::string_view(document_->pool_).substr(node.keyOffset, node.keyLength);
}
std::uint32_t Value::size() const {
    return document_->nodes_[index_].count;
}

Value Value::First() const {
    const auto& node = document_->nodes_[index_];
    return node.firstChild ? Value(document_, node.firstChild) : Value();
}

Value Value::Next() const {
    const auto& node = document_->nodes_[index_];
    return node.nextSibling ? Value(document_, node.nextSibling) : Value();
}

// A linear walk. Duplicate keys are all kept as members, so the first one in the text wins.
Value Value::Find(std::string_view wanted) const {
    if (!isObject()) {
        return {};
    }
    for (Value member = First(); member; member = member.Next()) {
        if (member.key() == wanted) {
            return member;
        }
    }
    return {};
}

// Next() is empty after the last child, which ends the walk, so an index out of range gives an
// empty Value.
Value Value::operator[](std::uint32_t i) const {
    Value element = First();
    while (element && i > 0) {
        element = element.Next();
        --i;
    }
    return element;
}

}  // namespace engine::detail::json
