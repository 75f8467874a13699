#include "platform/storage/json/json_codec.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/text.h"

namespace engine::storage::json {
namespace {

using Json = nlohmann::ordered_json;

// The parser's SAX events handed on as ReadEvents, with the depth bounded and the library's
// messages put in our words.
class EventAdapter {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    EventAdapter(ReadEvents& events, std::size_t maxDepth) : events_(events), maxDepth_(maxDepth) {}

    bool null() {
        events_.Null();
        return true;
    }
    bool boolean(bool value) {
        events_.Bool(value);
        return true;
    }
    bool number_integer(number_integer_t value) {
        events_.Integer(value);
        return true;
    }
    bool number_unsigned(number_unsigned_t value) {
        if (value > static_cast<number_unsigned_t>(INT64_MAX)) {
            events_.Number(static_cast<double>(value));
        } else {
            events_.Integer(static_cast<std::int64_t>(value));
        }
        return true;
    }
    bool number_float(number_float_t value, const string_t&) {
        events_.Number(value);
        return true;
    }
    bool string(string_t& value) {
        events_.String(std::move(value));
        return true;
    }
    bool binary(binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) {
        if (!Deeper()) {
            return false;
        }
        events_.BeginObject();
        return true;
    }
    bool key(string_t& name) {
        events_.Key(std::move(name));
        return true;
    }
    bool end_object() {
        --depth_;
        events_.EndObject();
        return true;
    }
    bool start_array(std::size_t) {
        if (!Deeper()) {
            return false;
        }
        events_.BeginArray();
        return true;
    }
    bool end_array() {
        --depth_;
        events_.EndArray();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        std::string reason = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 5: "
        // (or "[json.exception.out_of_range.406] "): the byte offset below says where.
        const auto drop = [&reason](std::string_view start, std::string_view through) {
            if (const std::size_t end = reason.find(through);
                reason.starts_with(start) && end != std::string::npos) {
                reason.erase(0, end + through.size());
            }
        };
        drop("[json.exception.", "] ");
        drop("parse error", ": ");
        // The library quotes the token it stopped in ("last read: '...'", "number overflow
        // parsing '...'") byte for byte, and that can be a whole long string.
        const std::string quoted = "'" + token + "'";
        if (const std::size_t at = reason.find(quoted); !token.empty() && at != std::string::npos)
            reason.replace(at, quoted.size(), Quoted(token, 40, '\''));
        // The library counts from 1 and one past the fault at the end of the text.
        return Fail("invalid JSON at byte " + std::to_string(position > 0 ? position - 1 : 0) +
                    ": " + reason);
    }

    const std::string& error() const { return error_; }

private:
    bool Deeper() {
        if (depth_ >= maxDepth_) {
            return Fail("invalid JSON: nested deeper than " + std::to_string(maxDepth_) +
                        " levels");
        }
        ++depth_;
        return true;
    }

    bool Fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    ReadEvents& events_;
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    std::string error_;
};

}  // namespace

Result<> Read(std::string_view text, std::size_t maxDepth, ReadEvents& events) {
    EventAdapter adapter(events, maxDepth);
    if (!Json::sax_parse(text, &adapter, nlohmann::detail::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false)) {
        return Failure{adapter.error().empty() ? "invalid JSON" : adapter.error()};
    }
    return {};
}

// The library's own tree, built as the calls come and dumped at the end, so that the text is the
// library's compact form to the byte.
struct Writer::Tree {
    Json root;
    // The containers that are open, innermost last. Only the innermost grows, so pointers to the
    // outer ones stay valid.
    std::vector<Json*> open;
    // The value of the member whose key came last.
    Json* member = nullptr;

    // Puts a value where the writer is: the root, the end of an array, or the member whose key
    // came last. Returns the placed value.
    Json* Put(Json value) {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        if (open.back()->is_array()) {
            open.back()->push_back(std::move(value));
            return &open.back()->back();
        }
        *member = std::move(value);
        return member;
    }
};

Writer::Writer() : tree_(std::make_unique<Tree>()) {}
Writer::~Writer() = default;

void Writer::Null() {
    tree_->Put(Json(nullptr));
}
void Writer::Bool(bool value) {
    tree_->Put(Json(value));
}
void Writer::Integer(std::int64_t value) {
    tree_->Put(Json(value));
}
void Writer::Number(double value) {
    tree_->Put(Json(value));
}
void Writer::String(std::string_view value) {
    tree_->Put(Json(std::string(value)));
}
void Writer::BeginArray() {
    tree_->open.push_back(tree_->Put(Json::array()));
}
void Writer::BeginObject() {
    tree_->open.push_back(tree_->Put(Json::object()));
}
void Writer::EndArray() {
    tree_->open.pop_back();
}
void Writer::EndObject() {
    tree_->open.pop_back();
}
void Writer::Key(std::string_view name) {
    tree_->member = &(*tree_->open.back())[std::string(name)];
}

Result<std::string> Writer::Finish() {
    try {
        return tree_->root.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
    } catch (const Json::type_error&) {
        return Failure{"cannot write JSON: a string is not valid UTF-8"};
    }
}

}  // namespace engine::storage::json
