#include "platform/core/text.h"

#include <cstdint>

namespace engine {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 if none starts there.
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t low = 0;
    std::uint32_t code = 0;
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
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendHex(std::string& out, std::uint8_t value) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[value >> 4];
    out += kDigits[value & 0x0F];
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::string_view rest = text;
    std::size_t shown = 0;
    while (!rest.empty() && shown < limit) {
        const std::size_t length = SequenceLength(rest);
        const auto lead = static_cast<std::uint8_t>(rest.front());
        if (length == 0) {
            AppendHex(out, lead);
            rest.remove_prefix(1);
        } else if (length > 1) {
            out.append(rest.substr(0, length));
            rest.remove_prefix(length);
        } else {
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
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                default:
                    if (lead < 0x20 || lead == 0x7F)
                        AppendHex(out, lead);
                    else
                        out += static_cast<char>(lead);
            }
            rest.remove_prefix(1);
        }
        ++shown;
    }
    out += '"';
    if (!rest.empty())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
