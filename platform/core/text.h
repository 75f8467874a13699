// Text that came from outside the game (files, scripts, remote values) made safe to hold or show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// `text` in double quotes, fit for one line of an error message: at most `limit` characters of it,
// then "..." and its full size in bytes; control characters, quotes, backslashes and bytes that
// are not UTF-8 are written as escapes (\n, \", \x1b), so that what an input holds can neither
// flood the terminal nor drive it.
std::string Quoted(std::string_view text, std::size_t limit = 80);

}  // namespace engine
