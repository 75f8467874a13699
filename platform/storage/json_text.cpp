// ParseJson and ToJson: JsonValue trees from and to the calls of the JSON codec.
#include <cmath>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/storage/json.h"
#include "platform/storage/json/json_codec.h"

namespace engine::storage {
namespace {

// Builds a JsonValue straight from the reader's calls, so that no second tree is made.
class TreeBuilder final : public json::ReadEvents {
public:
    void Null() override { Put(JsonValue()); }
    void Bool(bool value) override { Put(JsonValue(value)); }
    void Integer(std::int64_t value) override { Put(JsonValue(value)); }
    void Number(double value) override { Put(JsonValue(value)); }
    void String(std::string&& value) override { Put(JsonValue(std::move(value))); }
    void BeginArray() override { Open(JsonValue(JsonValue::Array{})); }
    void EndArray() override { open_.pop_back(); }
    void BeginObject() override { Open(JsonValue(JsonValue::Object{})); }
    // Appends the member with a null value, which the next Put overwrites. A repeated name is
    // simply appended again; EndObject sorts that out.
    void Key(std::string&& name) override {
        // Built in place: gcc's optimiser takes a moved-from empty value for an uninitialised one.
        open_.back()->AsObject().emplace_back(std::piecewise_construct,
                                              std::forward_as_tuple(std::move(name)),
                                              std::forward_as_tuple());
    }
    void EndObject() override {
        // Duplicates are merged here, once the object's children are closed, since moving members
        // earlier would break the pointers in open_.
        KeepLastOfEachKey(open_.back()->AsObject());
        open_.pop_back();
    }

    // Moves the tree out, so call it once, after the read has succeeded.
    JsonValue TakeRoot() { return std::move(root_); }

private:
    // Puts a finished value where the reader is: the root, the end of an array, or the member whose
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
        // An object's value belongs to the member Key appended last, so a Key must have come
        // before this call.
        JsonValue& slot = container.AsObject().back().second;
        slot = std::move(value);
        return &slot;
    }

    // Put comes first because open_ must hold the address of the placed container, not of the
    // parameter.
    void Open(JsonValue container) {
        // Only the innermost container grows, so pointers to the open ones stay valid.
        open_.push_back(Put(std::move(container)));
    }

    // Leaves one member for each key, at the place of its first appearance with the value of its
    // last. For keys a, b, a with values 1, 2, 3: index 2 finds `a` at 0, moves 3 there and is
    // marked dropped, leaving a=3, b=2.
    static void KeepLastOfEachKey(JsonValue::Object& members) {
        if (members.size() < 2) {
            return;
        }
        // The views point into the members' own key strings, so the first loop moves values only;
        // keys move in the second loop, when the map is no longer used.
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
                // Skips moving a member onto itself, which could lose its content.
                if (kept != i) {
                    members[kept] = std::move(members[i]);
                }
                ++kept;
            }
        }
        members.resize(kept);
    }

    JsonValue root_;
    std::vector<JsonValue*> open_;
};

// Walks the tree depth first, recursing once for each level of nesting.
void Write(const JsonValue& value, json::Writer& writer) {
    switch (value.kind()) {
        case JsonValue::Kind::Null:
            writer.Null();
            return;
        case JsonValue::Kind::Bool:
            writer.Bool(value.AsBool());
            return;
        case JsonValue::Kind::Integer:
            writer.Integer(value.AsInteger());
            return;
        case JsonValue::Kind::Number:
            // Must be checked here: the library would write `null` for an infinity or NaN instead
            // of failing.
            if (!std::isfinite(value.AsNumber())) {
                throw JsonError("cannot write JSON: a number is not finite");
            }
            writer.Number(value.AsNumber());
            return;
        case JsonValue::Kind::String:
            writer.String(value.AsString());
            return;
        case JsonValue::Kind::Array:
            writer.BeginArray();
            for (const JsonValue& item : value.AsArray()) {
                Write(item, writer);
            }
            writer.EndArray();
            return;
        case JsonValue::Kind::Object:
            writer.BeginObject();
            for (const JsonValue::Member& member : value.AsObject()) {
                writer.Key(member.first);
                Write(member.second, writer);
            }
            writer.EndObject();
            return;
    }
    throw JsonError("cannot write JSON: unknown kind of value");
}

}  // namespace

JsonValue ParseJson(std::string_view text) {
    TreeBuilder builder;
    // On failure the builder may hold half a tree; it is dropped with the exception and the caller
    // sees only the codec's message.
    if (const Result<> read = json::Read(text, kMaxJsonDepth, builder); !read) {
        throw JsonError(read.error());
    }
    return builder.TakeRoot();
}

std::string ToJson(const JsonValue& value) {
    json::Writer writer;
    Write(value, writer);
    // Invalid UTF-8 shows up only here, when the codec dumps its finished tree, not during Write.
    Result<std::string> text = writer.Finish();
    if (!text) {
        throw JsonError(text.error());
    }
    return std::move(*text);
}

}  // namespace engine::storage
