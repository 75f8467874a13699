#include "game/data/csv_reader.h"

#include <gtest/gtest.h>

namespace {

// The catalogue's own shapes; the dialect's corners are covered with the storage layer's reader.
TEST(CSVReader, DeliversEachLineWithItsIndexAndFields) {
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    CSVReader::LoadFromString("Name,Level\r\nFirst,L1\r\n\"Say \"\"hi\"\", twice\",\"L\n2\"\r\n",
                              [&](int line_index, const std::vector<std::string>& line) {
                                  lines.emplace_back(line_index, line);
                              });
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {0, {"Name", "Level"}}, {1, {"First", "L1"}}, {2, {"Say \"hi\", twice", "L\n2"}}};
    EXPECT_EQ(lines, expected);
}

}  // namespace
