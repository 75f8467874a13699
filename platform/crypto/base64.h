// Base64 of the standard alphabet ('+', '/') with '=' padding, no line breaks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Reads Base64 strictly: only the standard alphabet, '=' padding required to a multiple of four
// characters and allowed only at the very end. Two tolerances that other writers of our files rely
// on: white space (space, tab, CR, LF) is skipped wherever it stands, and the unused low bits of
// the last character before the padding are ignored rather than required to be zero. Throws
// CryptoError of kind Base64Character, Base64Padding or Base64Length; the message names the
// offending character and its offset in `text`.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

}  // namespace engine::crypto
