/*
 * Feeds faulty controller JSON to ParseAnimatorController and checks the text of the error that
 * comes back. A table of bad files drives one parameterised test, which compares each message in
 * full. Two plain tests take the cases where an exact match does not fit: syntax errors worded
 * partly by the JSON library, and names so long or so odd that the message has to cut or escape
 * them. The JSON goes in as text, and "bad.json" is just the name the messages should carry, so no
 * file has to exist.
 */
#include "platform/anim/controller.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct BadFile {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold
    // nothing but letters, digits and underscores; GoogleTest rejects other names.
    const char* what;
    const char* json;
    const char* message;  // the whole message after "bad.json: "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing row would be printed as the raw bytes of three pointers.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.what;
}

class ControllerFileErrors : public testing::TestWithParam<BadFile> {};

// Runs once per row. For NoStates the full text expected is: bad.json: "states" must list at least
// one state.
TEST_P(ControllerFileErrors, NameFileAndItem) {
    const auto result = ParseAnimatorController(GetParam().json, "bad.json");
    EXPECT_FALSE(result);
    // The comparison covers the whole text, so rewording a message in the parser means changing
    // its row here too.
    EXPECT_EQ(result.error(), std::string("bad.json: ") + GetParam().message);
}

// Each file is valid except for the one fault it is named after.
const BadFile kBadFiles[] = {
    {"UnknownTopField", R"({"states": [{"name": "A"}], "sates": []})", R"(unknown field "sates")"},
    {"NoStates", R"({"states": []})", R"("states" must list at least one state)"},
    {"UnknownClip", R"({"states": [{"name": "A", "clip": "Walk"}]})",
     R"(state "A": unknown clip "Walk")"},
    {"UnknownStateField", R"({"states": [{"name": "A", "sped": 2}]})",
     R"(state "A": unknown field "sped")"},
    {"UnknownDefaultState", R"({"states": [{"name": "A"}], "defaultState": "B"})",
     R"(defaultState: unknown state "B")"},
    {"UnknownTransitionTarget",
     R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "A"}],
         "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]})",
     R"(transition 1: "to": unknown state "B")"},
    {"UnknownConditionParameter",
     R"({"states": [{"name": "A"}, {"name": "B"}],
         "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]})",
     R"(transition 1 (A -> B): condition 1: unknown parameter "Go")"},
    {"ComparisonOnBool",
     R"({"parameters": [{"name": "On", "type": "bool"}], "states": [{"name": "A"}],
         "transitions": [{"from": "*", "to": "A", "conditions": [{"parameter": "On", "greater": 1}]}]})",
     R"(transition 1 (* -> A): condition 1: parameter "On": a bool takes "is": true or false)"},
    {"FractionForInt",
     R"({"parameters": [{"name": "N", "type": "int"}], "states": [{"name": "A"}],
         "transitions": [{"from": "*", "to": "A", "conditions": [{"parameter": "N", "equals": 1.5}]}]})",
     R"(transition 1 (* -> A): condition 1: "equals" of an int must be a whole number)"},
    {"TransitionTakenEveryFrame",
     R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
     R"(transition 1 (A -> B): needs "conditions" or an "exitTime")"},
    {"UnknownParameterType", R"({"parameters": [{"name": "N", "type": "integer"}],
         "states": [{"name": "A"}]})",
     R"(parameter "N": unknown type "integer" (bool, trigger, int or float))"},
    {"DuplicateParameter", R"({"parameters": [{"name": "N", "type": "int"},
         {"name": "N", "type": "bool"}], "states": [{"name": "A"}]})",
     R"(parameter "N": is declared twice)"},
    {"UnknownKeyField", R"({"clips": [{"name": "C", "curves": [{"path": "Leg", "property": "scale",
         "keys": [{"time": 0, "val": [1, 1, 1]}]}]}], "states": [{"name": "A"}]})",
     R"(clip "C": curve 1: key 1: unknown field "val")"},
    {"KeysOutOfOrder",
     R"({"clips": [{"name": "C", "curves": [{"path": "Leg", "property": "position",
         "keys": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 1, 0]}]}]}],
         "states": [{"name": "A"}]})",
     R"(clip "C": curve 1: key 2: times must ascend)"},
    {"UnknownProperty", R"({"clips": [{"name": "C", "curves": [{"path": "Leg", "property": "colour",
         "keys": [{"time": 0, "value": [0, 0, 0]}]}]}], "states": [{"name": "A"}]})",
     R"(clip "C": curve 1: unknown property "colour" (position, rotation or scale))"},
    {"FourNumbersForPosition", R"({"clips": [{"name": "C", "curves": [{"path": "", "property":
         "position", "keys": [{"time": 0, "value": [0, 0, 0, 1]}]}]}], "states": [{"name": "A"}]})",
     R"(clip "C": curve 1: key 1: "value" must hold 3 numbers)"},
    {"EventWithTwoArguments", R"({"clips": [{"name": "C", "events": [{"time": 0.2,
         "function": "Hit", "int": 1, "string": "x"}]}], "states": [{"name": "A"}]})",
     R"(clip "C": event 1: an event takes at most one of "int", "float" and "string")"},
    {"EventAfterLength", R"({"clips": [{"name": "C", "length": 0.5, "events": [{"time": 0.6,
         "function": "Hit"}]}], "states": [{"name": "A"}]})",
     R"(clip "C": a key or event lies after "length")"},
};

// A new row in kBadFiles becomes a test without further code. The generator takes the name from
// the row, which gives for example Table/ControllerFileErrors.NameFileAndItem/NoStates.
INSTANTIATE_TEST_SUITE_P(Table, ControllerFileErrors,
                         testing::ValuesIn(std::begin(kBadFiles), std::end(kBadFiles)),
                         [](const auto& param) { return std::string(param.param.what); });

TEST(ControllerFile, BrokenJsonNamesFileAndPosition) {
    const auto broken = ParseAnimatorController(R"({"states": [)", "bad.json");
    EXPECT_FALSE(broken);
    // rfind with start position 0 can match at the very beginning or not at all, so a result of 0
    // means "starts with". What follows the prefix is left open, as it is the library's wording.
    EXPECT_EQ(broken.error().rfind("bad.json: not valid JSON: ", 0), 0u) << broken.error();

    // The library quotes what it read since the last token; a long run of it is cut.
    const auto flooded =
        ParseAnimatorController("{\n " + std::string(100000, '\r') + "x", "bad.json");
    EXPECT_FALSE(flooded);
    // The input holds 100000 carriage returns, so an uncut quotation would be far over the limit.
    // The text printed on failure is cut to 400 characters as well, to keep the test log readable.
    EXPECT_LT(flooded.error().size(), 400u) << flooded.error().substr(0, 400);
}

// Names the file gives (a state, a clip, a property) come back escaped and cut, on one line.
TEST(ControllerFile, NamesFromTheFileAreQuotedOnOneLine) {
    // Far longer than the 80 characters that the last case expects to survive.
    const std::string longName(5000, 'n');
    const struct {
        std::string file;
        // A part of the message, not all of it as in the table above. In these raw strings \n is a
        // backslash and an n: in the file it is the JSON escape for a line break, and here it is
        // the same escape as the message must show it.
        std::string expected;
    } cases[] = {
        {R"({"states": [{"name": "A", "clip": "line\nbreak"}]})",
         R"(state "A": unknown clip "line\nbreak")"},
        {R"({"clips": [{"name": "C", "curves": [{"path": "", "property": "rot\nation",
            "keys": [{"time": 0, "value": [0, 0, 0]}]}]}], "states": [{"name": "A"}]})",
         R"(unknown property "rot\nation")"},
        {R"({"defaultState": ")" + longName + R"(", "states": [{"name": "A"}]})",
         "unknown state \"" + std::string(80, 'n') + "\"..."},
    };
    for (const auto& c : cases) {
        const auto result = ParseAnimatorController(c.file, "bad.json");
        ASSERT_FALSE(result) << c.file;
        EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
        // This looks for a real line break, the character the JSON escape stands for, which must
        // not reach the message.
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
        // Leaves room for the prefix and the 80 characters kept of a name, but not for the 5000 of
        // longName.
        EXPECT_LT(result.error().size(), 300u);
    }
}

}  // namespace
}  // namespace engine
