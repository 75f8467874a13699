/*
 * Passes the text and the line callback straight on to engine::storage::ReadCsv.
 */
#include "game/data/csv_reader.h"

#include "platform/storage/csv.h"

void CSVReader::LoadFromString(std::string_view file_contents,
                               const ReadLineDelegate& line_reader) {
    engine::storage::ReadCsv(file_contents, line_reader);
}
