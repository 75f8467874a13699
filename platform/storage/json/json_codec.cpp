// ParseJson and ToJson on nlohmann-json, which stays inside this file.
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/json.h"

namespace engine::storage {
namespace {

using Json = nlohmann::ordered_json;

// Builds a JsonValue straight from the parser's events, so that no second tree is made and the
// depth can be bounded before it is reached.
class TreeBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return Place(JsonValue()); }
    bool boolean(bool value) { return Place(JsonValue(value)); }
    bool number_integer(number_integer_t value) { return Place(JsonValue(value)); }
    bool number_unsigned(number_unsigned_t value) {
        if (value > static_cast<number_unsigned_t>(INT64_MAX)) {
            return Place(JsonValue(static_cast<double>(value)));
        }
        return Place(JsonValue(static_cast<std::int64_t>(value)));
    }
    bool number_float(number_float_t value, const string_t&) { return Place(JsonValue(value)); }
    bool string(string_t& value) { return Place(JsonValue(std::move(value))); }
    bool binary(binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(JsonValue(JsonValue::Object{})); }
    bool key(string_t& name) {
        open_.back()->AsObject().emplace_back(std::move(name), JsonValue());
        return true;
    }
    bool end_object() {
        KeepLastOfEachKey(open_.back()->AsObject());
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(JsonValue(JsonValue::Array{})); }
    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        std::string reason = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 5: ".
        if (const std::size_t colon = reason.find(": "); colon != std::string::npos) {
            reason.erase(0, colon + 2);
        }
        // The library quotes everything read since the last token, which can be a whole long
        // string.
        constexpr std::size_t kQuoteLimit = 60;
        if (const std::size_t quote = reason.find("last read: '");
            quote != std::string::npos && reason.size() > quote + kQuoteLimit) {
            reason.resize(quote + kQuoteLimit);
            reason += "...'";
        }
        // The library counts from 1 and one past the fault at the end of the text.
        return Fail("invalid JSON at byte " + std::to_string(position > 0 ? position - 1 : 0) +
                    ": " + reason);
    }

    JsonValue TakeRoot() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    // Puts a finished value where the parser is: the root, the end of an array, or the member whose
    // key came last. Returns the placed value.
    JsonValue* Put(JsonValue value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& container = *open_.back();
        if (container.kind() == JsonValue::Kind::Array) {
            return &container.AsArray().emplace_back(std::move(value));
        }
        JsonValue& slot = container.AsObject().back().second;
        slot = std::move(value);
        return &slot;
    }

    bool Place(JsonValue value) {
        Put(std::move(value));
        return true;
    }

    bool Open(JsonValue container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            return Fail("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
        }
        // Only the innermost container grows, so pointers to the open ones stay valid.
        open_.push_back(Put(std::move(container)));
        return true;
    }

    static void KeepLastOfEachKey(JsonValue::Object& members) {
        if (members.size() < 2) {
            return;
        }
        std::unordered_map<std::string_view, std::size_t> first;
        std::vector<bool> drop(members.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto [at, inserted] = first.try_emplace(members[i].first, i);
            if (!inserted) {
                members[at->second].second = std::move(members[i].second);
                drop[i] = true;
                any = true;
            }
        }
        if (!any) {
            return;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!drop[i]) {
                if (kept != i) {
                    members[kept] = std::move(members[i]);
                }
                ++kept;
            }
        }
        members.resize(kept);
    }

    bool Fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::string error_;
};

Json ToLibrary(const JsonValue& value) {
    switch (value.kind()) {
        case JsonValue::Kind::Null:
            return Json(nullptr);
        case JsonValue::Kind::Bool:
            return Json(value.AsBool());
        case JsonValue::Kind::Integer:
            return Json(value.AsInteger());
        case JsonValue::Kind::Number: {
            const double number = value.AsNumber();
            if (!std::isfinite(number)) {
                throw JsonError("cannot write JSON: a number is not finite");
            }
            return Json(number);
        }
        case JsonValue::Kind::String:
            return Json(value.AsString());
        case JsonValue::Kind::Array: {
            Json array = Json::array();
            for (const JsonValue& item : value.AsArray()) {
                array.push_back(ToLibrary(item));
            }
            return array;
        }
        case JsonValue::Kind::Object: {
            Json object = Json::object();
            for (const JsonValue::Member& member : value.AsObject()) {
                object[member.first] = ToLibrary(member.second);
            }
            return object;
        }
    }
    throw JsonError("cannot write JSON: unknown kind of value");
}

}  // namespace

JsonValue ParseJson(std::string_view text) {
    TreeBuilder builder;
    const bool ok = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) {
        throw JsonError(builder.error().empty() ? "invalid JSON" : builder.error());
    }
    return builder.TakeRoot();
}

std::string ToJson(const JsonValue& value) {
    const Json document = ToLibrary(value);
    try {
        return document.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
    } catch (const Json::type_error&) {
        throw JsonError("cannot write JSON: a string is not valid UTF-8");
    }
}

}  // namespace engine::storage
