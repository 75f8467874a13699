/*
 * Converts bytes to padded Base64 text and back, with one alphabet string serving both directions
 * so that they cannot disagree. Encoding cannot reject its input; decoding skips white space and
 * throws CryptoError on a foreign character, a wrong length or misplaced padding. Decoding makes
 * one pass that collects six bits per character, then checks length and padding, and only then
 * writes out a partial last group.
 */
#include "platform/crypto/base64.h"

#include <array>
#include <cstdio>

#include "platform/crypto/crypto_error.h"

namespace engine::crypto {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Outside the 0 to 63 range of real values, so it can share the signed table with them.
constexpr std::int8_t kNotInAlphabet = -1;

// Inverts kAlphabet: 'A' maps to 0, '/' to 63. '=' stays kNotInAlphabet, so the decoder has to
// deal with padding before it looks a character up.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

bool IsSkippedSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Keeps error messages printable: visible ASCII appears in quotes, while control characters,
// spaces and bytes from 0x7f up appear in hex.
std::string Quote(char c) {
    const auto byte = static_cast<unsigned char>(c);
    char buffer[16];
    if (byte >= 0x21 && byte < 0x7f) {
        std::snprintf(buffer, sizeof buffer, "'%c'", c);
    } else {
        std::snprintf(buffer, sizeof buffer, "byte 0x%02x", byte);
    }
    return buffer;
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=". The single byte
    // 0x4D splits into 19 and 16, hence "TQ==".
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t inGroup = 0;   // alphabet characters in the current group of four
    std::size_t counted = 0;   // characters other than white space, padding included
    std::size_t padding = 0;   // '=' seen so far
    std::size_t firstPad = 0;  // offset of the first '='
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (IsSkippedSpace(c)) {
            continue;
        }
        ++counted;
        if (c == '=') {
            if (padding == 0) {
                firstPad = at;
            }
            ++padding;
            continue;
        }
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be a negative
        // index.
        const std::int8_t value = kDecode[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) {
            throw CryptoError(
                CryptoErrorKind::Base64Character,
                "bad Base64 character: " + Quote(c) + " at offset " + std::to_string(at));
        }
        // Padding ends the data, so two encoded texts joined together, such as "TQ==TWE=", are
        // refused here at offset 4.
        if (padding > 0) {
            throw CryptoError(CryptoErrorKind::Base64Padding,
                              "bad Base64 padding: '=' at offset " + std::to_string(firstPad) +
                                  " is followed by data at offset " + std::to_string(at));
        }
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++inGroup == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            inGroup = 0;
        }
    }
    // Must come before the partial group is written: "TQ" without its padding counts 2 and is
    // refused.
    if (counted % 4 != 0) {
        throw CryptoError(CryptoErrorKind::Base64Length,
                          "wrong Base64 length: " + std::to_string(counted) +
                              " characters (white space aside), not a multiple of 4" +
                              (padding == 0 ? "; is the '=' padding missing?" : ""));
    }
    // With a whole length and nothing after the padding, only "x===" and "====" remain to refuse.
    if (padding > 2) {
        throw CryptoError(CryptoErrorKind::Base64Padding,
                          "bad Base64 padding: " + std::to_string(padding) +
                              " '=' at the end of a group of four, at offset " +
                              std::to_string(firstPad));
    }
    // Whatever the unused low bits of the last character hold is dropped here, not checked.
    if (inGroup == 2) {
        // Two characters hold 12 bits, of which the top 8 are the byte.
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (inGroup == 3) {
        // Three characters hold 18 bits, so two bytes and 2 spare bits: "TWE=" gives 79236, and
        // the shifts by 10 and 2 yield 77 and 97, "Ma".
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace engine::crypto
