#include "platform/storage/csv.h"

namespace engine::storage {

void ReadCsv(std::string_view text, const CsvLineReader& reader) {
    std::string field;
    std::vector<std::string> line;
    bool quoted = false;
    // Whether the current field has begun (a character or a quote seen since the last field ended);
    // it decides whether the end of the text closes one more field.
    bool fieldOpen = false;
    int lineIndex = 0;

    const auto endField = [&] {
        line.push_back(field);
        field.clear();
        fieldOpen = false;
    };
    const auto deliver = [&] {
        reader(lineIndex, line);
        line.clear();
        ++lineIndex;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            continue;
        }
        if (c == '"') {
            fieldOpen = true;
            if (!quoted) {
                quoted = true;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else {
                quoted = false;
            }
        } else if (quoted) {
            field.push_back(c);
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            endField();
            deliver();
        } else {
            field.push_back(c);
            fieldOpen = true;
        }
    }
    if (fieldOpen) {
        endField();
    }
    if (!line.empty()) {
        deliver();
    }
}

}  // namespace engine::storage
