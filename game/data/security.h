// Enciphers the save file's text under a pass phrase, and back.
//
// The result is Base64 of: a 32-byte salt, a 32-byte iv, then the text's UTF-8 bytes padded with
// PKCS#7 and enciphered with Rijndael (256-bit block, 256-bit key from PBKDF2-HMAC-SHA1, 1000
// iterations) in CBC mode. Every one of these choices is the file format that other readers of save
// files share, so none of them may change. The format carries no authentication: a wrong pass
// phrase or altered bytes usually fail the padding check, but can also yield arbitrary text that
// the caller must reject.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::crypto {
class RandomSource;
}

namespace Corvane {

class Security {
public:
    // Size in bits of the key, and (in bytes, divided by eight) of the salt and the iv.
    static constexpr int Keysize = 256;
    static constexpr int DerivationIterations = 1000;

    // `plainText` is UTF-8 and enciphered byte for byte. A fresh salt and iv are drawn from the
    // system's strong generator for every call.
    static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
    // The same, drawing the salt and then the iv from `random`: for known answers and for
    // reproducible runs, never for saves a player keeps.
    static std::string Encrypt(std::string_view plainText, std::string_view passPhrase,
                               engine::crypto::RandomSource& random);

    // Throws engine::crypto::CryptoError whose kind says why: Base64Character, Base64Padding or
    // Base64Length for text that is not Base64; TooShort for fewer than 96 bytes (salt, iv, one
    // block); NotWholeBlocks; BadPadding, the usual sign of a wrong pass phrase or altered data.
    // Byte sequences that are not UTF-8 come back as U+FFFD.
    static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);

    static std::array<std::uint8_t, Keysize / 8> Generate256BitsOfRandomEntropy();
};

}  // namespace Corvane
