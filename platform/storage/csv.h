// A streaming reader of comma-separated text: one pass, each line handed over as soon as it ends.
//
// The dialect: CR is skipped everywhere; a double quote switches quoting on anywhere in a field (it
// is not kept), two quotes inside quotes give one quote, and a quote followed by anything else
// switches quoting off; inside quotes, commas and line feeds belong to the field; nothing is
// trimmed. An empty line gives one empty field, a comma before a line feed gives a last empty
// field, a comma or a line feed at the very end of the text does not add anything, and an empty
// text gives no line. A text that stops in the middle of a line (inside quotes, or after a lone CR)
// still delivers that line, with the open field as it stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::storage {

// Called once per line with the number of lines delivered before it and the line's fields. The list
// is reused for the next line: copy what you keep.
using CsvLineReader = std::function<void(int lineIndex, const std::vector<std::string>& fields)>;

// Calls `reader` for every line of `text`, in order, before returning. An exception thrown by
// `reader` stops the reading and passes to the caller.
void ReadCsv(std::string_view text, const CsvLineReader& reader);

}  // namespace engine::storage
