// The reader of the comma-separated text the level catalogue ships in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CSVReader {
public:
    // `line_index` counts the lines delivered before this one, from 0; `line` holds the fields and
    // is reused for the next line, so a reader that keeps fields copies them.
    using ReadLineDelegate =
        std::function<void(int line_index, const std::vector<std::string>& line)>;

    // Parses all of `file_contents` and calls `line_reader` once per line, in order, before it
    // returns. The dialect is the one of engine::storage::ReadCsv; an exception thrown by
    // `line_reader` stops the reading and reaches the caller.
    static void LoadFromString(std::string_view file_contents, const ReadLineDelegate& line_reader);
};
