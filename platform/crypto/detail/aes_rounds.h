// Rijndael rounds on the processor's AES instructions, for the 128- and 256-bit blocks. The
// instructions do one AES round each (ShiftRows over four columns, SubBytes, MixColumns, the round
// key); a 256-bit block is two of them side by side, after a byte shuffle that turns the
// four-column ShiftRows into the eight-column one. Used by Rijndael when HasAesRounds() says so.
#pragma once

#include <cstdint>

namespace engine::crypto::detail {

// False on processors without the instructions, and on builds for other architectures, where the
// two functions below must not be called.
bool HasAesRounds();

// `keys` are the (rounds + 1) round keys as bytes in state order (byte 4c + r is row r of column
// c), `columns` 4 or 8; the decrypting keys are those of the equivalent inverse cipher, in the
// order deciphering uses them. `in` and `out` hold one block and may be the same.
void AesRoundsEncrypt(const std::uint8_t* keys, int columns, int rounds, const std::uint8_t* in,
                      std::uint8_t* out);
void AesRoundsDecrypt(const std::uint8_t* keys, int columns, int rounds, const std::uint8_t* in,
                      std::uint8_t* out);

}  // namespace engine::crypto::detail
