// Cipher-block chaining with PKCS#7 padding over a Rijndael block cipher.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto/rijndael.h"

namespace engine::crypto {

// Pads `plain` with PKCS#7 to whole blocks (1 to BlockBytes() bytes, each holding the count; a
// whole block when the length already is a multiple) and enciphers it in CBC mode. `iv` must be one
// block.
std::vector<std::uint8_t> EncryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> plain);

// Deciphers CBC and strips the PKCS#7 padding. Throws CryptoError: TooShort for no cipher text,
// NotWholeBlocks, BadPadding when the last block does not end in valid padding (the usual sign of a
// wrong key), InvalidArgument for an iv that is not one block.
std::vector<std::uint8_t> DecryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> cipherText);

}  // namespace engine::crypto
