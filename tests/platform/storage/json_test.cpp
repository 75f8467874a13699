/*
 * Checks the JSON reader, the writer and the value type between them. Text goes through ParseJson
 * into a JsonValue and back through ToJson, and the tests compare the written text, so key order,
 * escapes and number forms are pinned down. Errors surface as JsonError, whose message must stay
 * short and printable even for huge or ill-formed input. Nesting depth is bounded for the same
 * reason: the text may come from a damaged file.
 */
#include "platform/storage/json.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace engine::storage {
namespace {

struct RoundTrip {
    std::string text;
    std::string written;
};

TEST(Json, ReadsDocumentsAndWritesThemCompactly) {
    // A repeated key keeps its first position and takes its last value, so a, a, c, a with 1, 2,
    // 3, 4 becomes {"a":4,"c":3}. Whole floating-point numbers keep a decimal point, as in 1e2 to
    // 100.0, so that reading them again gives the same kind.
    const RoundTrip cases[] = {
        {" { \"b\" : 1 ,\n \"a\" : [ true , false , null ] } ", R"({"b":1,"a":[true,false,null]})"},
        {R"({"a":1,"a":2,"c":3,"a":4})", R"({"a":4,"c":3})"},
        {R"("Zo\u00eb \ud83d\udc31")", "\"Zo\xc3\xab \xf0\x9f\x90\xb1\""},
        {"\"Zo\xc3\xab\"", "\"Zo\xc3\xab\""},
        {R"("q\" b\\ s\/ n\n t\t c\u0001")", R"("q\" b\\ s/ n\n t\t c\u0001")"},
        {"[-250,0,9223372036854775807,-9223372036854775808]",
         "[-250,0,9223372036854775807,-9223372036854775808]"},
        {"[1.5,-0.25,1e2,12345678.875]", "[1.5,-0.25,100.0,12345678.875]"},
        {"{}", "{}"},
        {"[[],{}]", "[[],{}]"},
        {R"([{"a":{"b":[1,{"c":2}]},"d":3},4])", R"([{"a":{"b":[1,{"c":2}]},"d":3},4])"},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(ToJson(ParseJson(c.text)), c.written) << c.text;
    }
}

TEST(Json, KeepsNumbersApartByKind) {
    // The third number is above 9223372036854775807, the largest signed 64-bit integer, so it
    // becomes a Number and may lose precision. An integer can be read as a number, but 7.0 is
    // refused as an integer.
    const JsonValue value = ParseJson("[7,7.0,18446744073709551615]");
    const JsonValue::Array& items = value.AsArray();
    EXPECT_EQ(items[0].kind(), JsonValue::Kind::Integer);
    EXPECT_EQ(items[1].kind(), JsonValue::Kind::Number);
    EXPECT_EQ(items[2].kind(), JsonValue::Kind::Number);
    EXPECT_DOUBLE_EQ(items[2].AsNumber(), 18446744073709551615.0);
    EXPECT_DOUBLE_EQ(items[0].AsNumber(), 7.0);
    EXPECT_THROW(items[1].AsInteger(), JsonError);
}

struct Malformed {
    std::string text;
    std::string message;  // the start of the error's message
};

TEST(Json, MalformedTextIsAnErrorSayingWhere) {
    // Offsets count from zero and point at the offending byte, as with the bracket at 3 in "[1,]".
    // When the text just ends, the offset is its length: "{" gives 1. For the overflowing number
    // it is the token's last digit: 1 bracket, 100000 nines and "e9999" put it at 100005.
    const Malformed cases[] = {
        {"", "invalid JSON at byte 0"},
        {"{", "invalid JSON at byte 1"},
        {"[1,]", "invalid JSON at byte 3"},
        {"{\"a\":1}x", "invalid JSON at byte 7"},
        {"{\"a\" 1}", "invalid JSON at byte 5"},
        {"tru", "invalid JSON at byte"},
        {"\"open", "invalid JSON at byte"},
        {"\"bad \xff byte\"", "invalid JSON at byte"},
        {"// comment\n1", "invalid JSON at byte 0"},
        {"NaN", "invalid JSON at byte 0"},
        {"[01]", "invalid JSON at byte"},
        // The token the library quotes is shown cut and escaped, however long the file's is.
        {"[" + std::string(100000, '9') + "e9999]",
         "invalid JSON at byte 100005: number overflow parsing '9999"},
        {"\"\xff" + std::string(100000, 'a'),
         "invalid JSON at byte 1: syntax error while parsing value - invalid string: ill-formed "
         "UTF-8 "
         "byte; last read: '\"\\xff'"},
        {"[\"" + std::string(100000, 'a'), "invalid JSON at byte 100002"},
    };
    for (const Malformed& c : cases) {
        try {
            ParseJson(c.text);
            ADD_FAILURE() << "no error for " << c.text.substr(0, 80);
        } catch (const JsonError& error) {
            const std::string what = error.what();
            EXPECT_TRUE(what.starts_with(c.message)) << c.text.substr(0, 80) << " -> " << what;
            // The bound holds even where the quoted token has 100000 characters.
            EXPECT_LT(what.size(), 300u) << what;
            // The raw byte would make the message itself invalid UTF-8, so it may appear only in
            // escaped form.
            EXPECT_EQ(what.find('\xff'), std::string::npos) << what;
        }
    }
}

TEST(Json, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // Gives balanced arrays, for example "[[]]" for depth 2, so depth is the only thing that can
    // be wrong with them.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_NO_THROW(ParseJson(nested(kMaxJsonDepth)));
    // One level too many checks the exact boundary; a million would exhaust the stack of a reader
    // that recursed without a bound.
    for (int depth : {kMaxJsonDepth + 1, 1000000}) {
        try {
            ParseJson(nested(depth));
            ADD_FAILURE() << "no error at depth " << depth;
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos);
        }
    }
}

TEST(Json, ValuesThatJsonCannotHoldAreNotWritten) {
    // Strings must be valid UTF-8, and JSON has no form for NaN or infinity. Each is an error
    // rather than a silent replacement.
    EXPECT_THROW(ToJson(JsonValue("bad \xff byte")), JsonError);
    EXPECT_THROW(ToJson(JsonValue(JsonValue::Array{std::nan("")})), JsonError);
    EXPECT_THROW(ToJson(JsonValue(std::numeric_limits<double>::infinity())), JsonError);
}

TEST(Json, AccessOfTheWrongKindNamesBoth) {
    try {
        JsonValue(3).AsString();
        FAIL() << "no error";
    } catch (const JsonError& error) {
        EXPECT_STREQ(error.what(), "expected a string, found an integer");
    }
    JsonValue object = JsonValue::Object{};
    object.Set("level", 3);
    // Setting a key again replaces its value in place, so "level" stays ahead of "name".
    object.Set("level", 4);
    object.Set("name", "x");
    EXPECT_EQ(ToJson(object), R"({"level":4,"name":"x"})");
    EXPECT_EQ(object.Find("missing"), nullptr);
    // Looking up a key in a value that is no object finds nothing, whereas setting one there
    // throws.
    EXPECT_EQ(JsonValue(1).Find("level"), nullptr);
    EXPECT_THROW(JsonValue(1).Set("level", 1), JsonError);
}

}  // namespace
}  // namespace engine::storage
