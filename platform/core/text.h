// Text that came from outside the game (files, scripts, remote values) made safe to hold or show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// `text` without the UTF-8 byte-order mark that editors saving "UTF-8 with BOM" put first.
std::string_view WithoutByteOrderMark(std::string_view text);

// `text` in quotes (double by default), fit for one line of an error message: at most `limit`
// characters of it, then "..." and its full size in bytes; control characters (C0 and C1), the
// quote, backslashes, bytes that are not UTF-8 and the invisible characters that reorder or break
// a line (bidirectional overrides, line separators, the byte-order mark) are written as escapes
// (\n, \", \x1b, \u202e), so that what an input holds can neither flood the terminal nor drive it.
std::string Quoted(std::string_view text, std::size_t limit = 80, char quote = '"');

// `text` fit to print as one line: escaped as Quoted escapes it, except that quotes and
// backslashes stay as they are (so that a message holding Quoted names reads the same), and cut
// after `limit` bytes with its full size. The last guard of the log and of the programs' error
// lines, for the messages that echo a file's text without quoting it.
std::string OneLine(std::string_view text, std::size_t limit = 2000);

}  // namespace engine
