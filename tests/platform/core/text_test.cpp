/*
 * These tests pin down how input text is prepared for error lines and how a leading byte-order
 * mark is removed. One table feeds each input to both Quoted and OneLine with the same limit, so
 * the two forms are held to the same escapes and the same cut.
 */
#include "platform/core/text.h"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

// What an error line shows of an input: the same escapes whether it is quoted or the whole line.
struct Shown {
    const char* name;
    std::string text;
    std::string quoted;   // Quoted(text, 8)
    std::string oneLine;  // OneLine(text, 8)
};

TEST(Text, InputsAreShownEscapedAndCut) {
    // Some literals are split because \x takes in every hex digit after it: "\x9b31m" would be one
    // escape. The limit counts input bytes, not escaped output: the six-byte control case prints
    // as eleven characters and is not cut.
    const Shown cases[] = {
        {"plain", "Level", "\"Level\"", "Level"},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        {"line breaks and C0 controls", "a\nb\r\x1b[", "\"a\\nb\\r\\x1b[\"", "a\\nb\\r\\x1b["},
        {"bytes that are not UTF-8", "\xff\xfeL", "\"\\xff\\xfeL\"", "\\xff\\xfeL"},
        {"letters beyond ASCII stay", "caf\xc3\xa9", "\"caf\xc3\xa9\"", "caf\xc3\xa9"},
        {"a C1 control (CSI)",
         "a\xc2\x9b"
         "31m",
         "\"a\\u009b31m\"", "a\\u009b31m"},
        {"a right-to-left override",
         "a\xe2\x80\xae"
         "b",
         "\"a\\u202eb\"", "a\\u202eb"},
        {"a byte-order mark", "\xef\xbb\xbfL", "\"\\ufeffL\"", "\\ufeffL"},
        {"cut after the limit", "abcdefghij", "\"abcdefgh\"... (10 bytes)",
         "abcdefgh... (10 bytes)"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(Quoted(c.text, 8), c.quoted) << c.name;
        EXPECT_EQ(OneLine(c.text, 8), c.oneLine) << c.name;
    }
    // The delimiter is a parameter, and the character that gets a backslash follows it.
    EXPECT_EQ(Quoted("it's", 80, '\''), "'it\\'s'");
}

TEST(Text, ByteOrderMarkIsDroppedOnlyAtTheStart) {
    EXPECT_EQ(WithoutByteOrderMark("\xef\xbb\xbfLevel"), "Level");
    EXPECT_EQ(WithoutByteOrderMark("Level\xef\xbb\xbf"), "Level\xef\xbb\xbf");
    EXPECT_EQ(WithoutByteOrderMark("\xef\xbb"), "\xef\xbb");
}

}  // namespace
}  // namespace engine
