/*
 * Checks the mapping between C++ structs and JSON objects. A struct lists its keys and members in
 * JsonFields; WriteRecord and ReadRecord walk that list, and the member's type decides how a value
 * is converted and range-checked. Progress is compared with save files shared with other readers,
 * while Inner and Outer cover nesting and narrow integers. Error messages are compared whole,
 * because they carry the path to the field that failed.
 */
#include "platform/storage/record.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/files.h"

#include "tests/support/save_vectors.h"

namespace engine::storage {
namespace {

// The shape of the player's save record.
struct Progress {
    int nCoins = 0;
    // A default other than zero makes it visible that a missing key leaves the member alone: "{}"
    // reads as level 1.
    int level = 1;
    int playCount = 0;
    std::string firstTime;
    std::vector<std::string> skins;
    int currentSkin = 0;

    // The order here is the order of the keys in the written text, so moving an entry changes the
    // saved bytes. The key strings are independent of the member names and must stay as they are
    // for existing saves to be read.
    static constexpr auto JsonFields() {
        return std::tuple{
            Field("nCoins", &Progress::nCoins),       Field("level", &Progress::level),
            Field("playCount", &Progress::playCount), Field("firstTime", &Progress::firstTime),
            Field("skins", &Progress::skins),         Field("currentSkin", &Progress::currentSkin)};
    }
    bool operator==(const Progress&) const = default;
};

// A small record used inside Outer, both as a direct member and as a list element.
struct Inner {
    bool flag = false;
    double ratio = 0.5;
    static constexpr auto JsonFields() {
        return std::tuple{Field("flag", &Inner::flag), Field("ratio", &Inner::ratio)};
    }
    bool operator==(const Inner&) const = default;
};

// Combines narrow integers, lists of lists, a nested record and a list of records, so that reading
// and writing must recurse through each of them.
struct Outer {
    std::int16_t small = 0;
    std::uint8_t byte = 0;
    std::vector<int> counts;
    std::vector<std::vector<int>> grid;
    Inner inner;
    std::vector<Inner> list;
    static constexpr auto JsonFields() {
        return std::tuple{Field("small", &Outer::small),   Field("byte", &Outer::byte),
                          Field("counts", &Outer::counts), Field("grid", &Outer::grid),
                          Field("inner", &Outer::inner),   Field("list", &Outer::list)};
    }
    bool operator==(const Outer&) const = default;
};

// Loads a shared save by its stem under the normal save limit; a missing file throws and fails the
// test that asked for it.
std::string SaveText(const std::string& stem) {
    return ReadTextFile(std::string(NOUGHTS_SHARED_DIR) + "/vectors/saves/" + stem + ".json",
                        engine::kSaveFileLimit);
}

TEST(Record, WritesFieldsInTheirOrderExactlyAsOtherReadersExpect) {
    for (const auto& save : testing_support::SavedProfiles()) {
        const std::string text = SaveText(save.stem);
        // Files with their keys in another order or extra keys are not what this writer makes.
        if (text.starts_with(R"({"nCoins":)") && text.find("bonus") == std::string::npos) {
            // The raw text is compared, not the parsed values, so a change in spacing, key order
            // or number form fails here.
            EXPECT_EQ(WriteRecord(testing_support::ToRecord<Progress>(save)), text) << save.stem;
        }
    }
}

TEST(Record, ReadsKeysInAnyOrderAndIgnoresUnknownOnes) {
    for (const auto& save : testing_support::SavedProfiles()) {
        EXPECT_EQ(ReadRecord<Progress>(SaveText(save.stem)),
                  testing_support::ToRecord<Progress>(save))
            << save.stem;
    }
}

TEST(Record, MissingOrNullKeysKeepTheDefaults) {
    // Null counts as absent, even for a list or a string, where another value of the wrong kind
    // would be an error.
    const Progress read = ReadRecord<Progress>(R"({"nCoins":5,"skins":null,"firstTime":null})");
    Progress expected;
    expected.nCoins = 5;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(ReadRecord<Progress>("{}"), Progress{});
}

TEST(Record, NestedRecordsAndListsRoundTrip) {
    // The integers sit where a wrong width would show: -300 does not fit a byte, and 255 is the
    // largest uint8_t. The fractions have exact binary forms, so comparing them with == holds
    // after the round trip.
    const Outer outer{
        -300, 255, {1, -2, 3}, {{1}, {}, {2, 3}}, {true, 0.125}, {{false, 2.0}, {true, -1.5}}};
    const std::string text = WriteRecord(outer);
    EXPECT_EQ(text, R"({"small":-300,"byte":255,"counts":[1,-2,3],"grid":[[1],[],[2,3]],)"
                    R"("inner":{"flag":true,"ratio":0.125},"list":[{"flag":false,"ratio":2.0},)"
                    R"({"flag":true,"ratio":-1.5}]})");
    EXPECT_EQ(ReadRecord<Outer>(text), outer);
    // A whole number is accepted for a double member, though 1.0 is refused for an integer one.
    EXPECT_EQ(ReadRecord<Outer>(R"({"inner":{"ratio":3}})").inner.ratio, 3.0);
}

struct BadRecord {
    std::string text;
    std::string message;
};

// The array is taken by reference so that N is deduced and the cases can be looped over without
// passing a count.
template <class T, std::size_t N>
void ExpectReadErrors(const BadRecord (&cases)[N]) {
    for (const BadRecord& c : cases) {
        try {
            ReadRecord<T>(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(Record, ValueOfTheWrongKindOrRangeIsAnErrorNamingTheField) {
    // 2147483648 parses well as a 64-bit integer; it is the member's type, int, that makes it out
    // of range by one.
    const BadRecord cases[] = {
        {"[]", "the record: expected an object, found an array"},
        {R"({"level":"3"})", R"(field "level": expected an integer, found a string)"},
        {R"({"level":1.0})", R"(field "level": expected an integer, found a number)"},
        {R"({"level":2147483648})",
         R"(field "level": 2147483648 is outside -2147483648 to 2147483647)"},
        {R"({"nCoins":-2147483649})",
         R"(field "nCoins": -2147483649 is outside -2147483648 to 2147483647)"},
        {R"({"skins":"Boy"})", R"(field "skins": expected an array, found a string)"},
        {R"({"skins":["Boy",1]})", R"(field "skins[1]": expected a string, found an integer)"},
        {R"({"firstTime":false})", R"(field "firstTime": expected a string, found a bool)"},
    };
    ExpectReadErrors<Progress>(cases);
    // The path grows by a key or an index at each level. In the second case the empty first
    // element is valid, and the second one fails at "ratio", which gives "list[1].ratio".
    const BadRecord nested[] = {
        {R"({"inner":{"flag":1}})", R"(field "inner.flag": expected a bool, found an integer)"},
        {R"({"list":[{},{"ratio":"x"}]})",
         R"(field "list[1].ratio": expected a number, found a string)"},
        {R"({"byte":256})", R"(field "byte": 256 is outside 0 to 255)"},
        {R"({"byte":-1})", R"(field "byte": -1 is outside 0 to 255)"},
        {R"({"grid":[[1],[true]]})", R"(field "grid[1][0]": expected an integer, found a bool)"},
    };
    ExpectReadErrors<Outer>(nested);
}

TEST(Record, FailedReadLeavesTheRecordAsItWas) {
    Progress record{1, 2, 3, "t", {"Boy"}, 0};
    const Progress before = record;
    // nCoins is valid and comes before the faulty skins, so a reader that filled the record
    // directly would leave 9 in it.
    EXPECT_THROW(FromJsonValue(ParseJson(R"({"nCoins":9,"skins":[1]})"), record), JsonError);
    EXPECT_EQ(record, before);
    // Broken text raises the same error type as a bad field, so a caller needs only one handler.
    EXPECT_THROW(ReadRecord<Progress>("{\"nCoins\":"), JsonError);
}

}  // namespace
}  // namespace engine::storage
