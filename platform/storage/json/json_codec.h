// JSON text read into a stream of calls and written from one, on nlohmann-json. The codec knows
// no tree: the storage module builds its JsonValue from the reader's calls and walks it into the
// writer's (platform/storage/json_text.cpp), so the library stays in this folder and the codec
// needs nothing of the module above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace engine::storage::json {

// What the reader finds, in document order. A member's value follows its Key.
class ReadEvents {
public:
    virtual ~ReadEvents() = default;
    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    // An integer that fits 64 signed bits; every other number comes as Number.
    virtual void Integer(std::int64_t value) = 0;
    virtual void Number(double value) = 0;
    virtual void String(std::string&& value) = 0;
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    virtual void BeginObject() = 0;
    virtual void Key(std::string&& name) = 0;
    virtual void EndObject() = 0;
};

// Reads one document strictly: the whole text, nothing after it but white space, no comments.
// Arrays and objects nested deeper than `maxDepth` are refused before they are reached. Fails
// with "invalid JSON at byte N: ..." (N counted from 0) or "invalid JSON: nested deeper than ...";
// the calls made before a failure are not taken back.
Result<> Read(std::string_view text, std::size_t maxDepth, ReadEvents& events);

// Compact JSON: no white space, strings as raw UTF-8 with only the escapes JSON requires, numbers
// that read back to the same value. The calls must make one document: one value at the top, a Key
// before each member's value, every Begin closed by its End. A key given twice keeps its first
// place and its last value.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Null();
    void Bool(bool value);
    void Integer(std::int64_t value);
    // `value` must be finite (the caller reports it: JSON has no form for it).
    void Number(double value);
    void String(std::string_view value);
    void BeginArray();
    void EndArray();
    void BeginObject();
    void Key(std::string_view name);
    void EndObject();

    // The text of the document; fails with "cannot write JSON: a string is not valid UTF-8".
    Result<std::string> Finish();

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

}  // namespace engine::storage::json
