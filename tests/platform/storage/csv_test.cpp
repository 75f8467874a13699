/*
 * Pins down the CSV dialect by comparing whole parsed tables. ReadCsv passes each line to a
 * callback, with an index and the line's fields, and ReadAll gathers these calls into a table.
 * Exceptions thrown by the callback pass through ReadCsv to the caller.
 */
#include "platform/storage/csv.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace engine::storage {
namespace {

using Lines = std::vector<std::vector<std::string>>;

Lines ReadAll(std::string_view text) {
    Lines lines;
    ReadCsv(text, [&](int index, const std::vector<std::string>& fields) {
        // Checked on every call, so each row of the table also proves that lines are numbered from
        // 0 without gaps, empty ones included.
        EXPECT_EQ(index, static_cast<int>(lines.size()));
        lines.push_back(fields);
    });
    return lines;
}

struct CsvCase {
    const char* name;
    std::string text;
    Lines lines;
};

TEST(Csv, SplitsLinesAndFieldsByTheDialect) {
    // A trailing comma depends on what follows: before a LF it adds an empty field, at the end of
    // the text it does not, while an opening quote there does start one. Quotes switch the meaning
    // of commas and LFs anywhere in a field, so a"b,c"d is the single field ab,cd.
    const CsvCase cases[] = {
        {"lines ended by LF",
         "Level,Name\nL1,First\nL2,Second\n",
         {{"Level", "Name"}, {"L1", "First"}, {"L2", "Second"}}},
        {"CR LF acts as LF", "Level,Name\r\nL1,First\r\n", {{"Level", "Name"}, {"L1", "First"}}},
        {"last line without LF", "a,b\nc", {{"a", "b"}, {"c"}}},
        {"nothing is trimmed", " a , \"b\" ,c \n", {{" a ", " b ", "c "}}},
        {"empty line gives one empty field", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"comma before LF gives a last empty field", "a,\nb,,\n", {{"a", ""}, {"b", "", ""}}},
        {"comma at the very end adds no field", "a,b,", {{"a", "b"}}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"quoted comma and LF stay in the field",
         "\"a,b\",\"c\nd\"\nnext",
         {{"a,b", "c\nd"}, {"next"}}},
        {"quote may open mid-field", "a\"b,c\"d", {{"ab,cd"}}},
        {"empty quoted field", "\"\",x\n", {{"", "x"}}},
        {"closing quote as the last character", "a,\"b\"", {{"a", "b"}}},
        {"CR inside quotes is dropped too", "\"a\r\nb\"", {{"a\nb"}}},
        {"empty text", "", {}},
        {"lone CR is no line", "\r", {}},
        // Endings where a line is left open: the open line is delivered as it stands.
        {"ends after a lone CR", "a,b\r", {{"a", "b"}}},
        {"ends after an opening quote", "a,\"", {{"a", ""}}},
        {"ends inside quotes after a comma", "\"a,", {{"a,"}}},
        {"ends inside quotes after a LF", "\"a\n", {{"a\n"}}},
        {"ends inside quotes after a doubled quote", "\"a\"\"", {{"a\""}}},
        {"ends after a comma and a CR", "a,\r", {{"a"}}},
    };
    for (const CsvCase& c : cases) {
        EXPECT_EQ(ReadAll(c.text), c.lines) << c.name;
    }
}

TEST(Csv, ErrorOfTheReaderStopsTheReading) {
    int calls = 0;
    EXPECT_THROW(ReadCsv("a\nb\nc\n",
                         [&](int index, const std::vector<std::string>&) {
                             ++calls;
                             if (index == 1) {
                                 throw std::out_of_range("stop");
                             }
                         }),
                 std::out_of_range);
    // The throw comes on the second line, index 1, so the third is never delivered.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine::storage
