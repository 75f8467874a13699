/*
 * Checks UTF-8 and turns text of unknown content into something that can be shown on one line.
 * Decoding is done in one place, which tells how many bytes the next character takes, or 0 if the
 * bytes are malformed; validation stops at such a 0, while the display functions escape the byte
 * and carry on. Quoted and OneLine both consume a shrinking view, one character at a time, and
 * append the total byte count when they cut the text short. No state is kept between calls.
 */
#include "platform/core/text.h"

#include <cstdint>

namespace engine {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 if none starts there;
// its code point goes to `code`.
std::size_t SequenceLength(std::string_view text, std::uint32_t& code) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparisons below. `text` must not be empty, which the callers ensure.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    code = lead;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t low = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms and those above 0xF4 only codes past
    // 0x10FFFF, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, low = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, low = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, low = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        // Each further byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // `low` is the smallest code that needs this length, so E0 80 80, a three-byte zero, is
    // refused. Surrogates are not characters in UTF-8.
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

constexpr char kDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint8_t value) {
    out += "\\x";
    out += kDigits[value >> 4];
    out += kDigits[value & 0x0F];
}

// Characters beyond ASCII that a terminal acts on or that hide or reorder what follows them.
bool IsHidden(std::uint32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0xFEFF;
}

// Appends the character at the start of `rest`, escaped where it cannot be shown as it is, and
// returns the bytes it took. `quote` (0 for none) and backslashes are escaped only when quoting.
std::size_t AppendShown(std::string& out, std::string_view rest, char quote) {
    std::uint32_t code = 0;
    const std::size_t length = SequenceLength(rest, code);
    const auto lead = static_cast<std::uint8_t>(rest.front());
    if (length == 0) {
        AppendHex(out, lead);
        // Takes just one byte, so a valid character right after a broken one is still recognised.
        return 1;
    }
    if (length > 1) {
        if (IsHidden(code)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kDigits[(code >> shift) & 0xFu];
        } else {
            out.append(rest.substr(0, length));
        }
        return length;
    }
    switch (lead) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (lead < 0x20 || lead == 0x7F) {
                AppendHex(out, lead);
            } else {
                if (quote != 0 && (lead == static_cast<std::uint8_t>(quote) || lead == '\\'))
                    out += '\\';
                out += static_cast<char>(lead);
            }
    }
    return 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::uint32_t code = 0;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text, code);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    // Only a mark at the very start is removed, and only one; the result still points into the
    // caller's text.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

std::string Quoted(std::string_view text, std::size_t limit, char quote) {
    std::string out(1, quote);
    std::string_view rest = text;
    // The limit counts characters of the input, so an escape such as \x1b uses up one, not four.
    for (std::size_t shown = 0; !rest.empty() && shown < limit; ++shown)
        rest.remove_prefix(AppendShown(out, rest, quote));
    out += quote;
    if (!rest.empty())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string OneLine(std::string_view text, std::size_t limit) {
    std::string out;
    std::string_view rest = text;
    // Here the limit counts input bytes. A character that starts before the limit is finished, so
    // slightly more may be taken, and escapes can make the output longer still.
    while (!rest.empty() && text.size() - rest.size() < limit)
        rest.remove_prefix(AppendShown(out, rest, 0));
    if (!rest.empty())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
