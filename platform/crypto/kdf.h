// Key derivation from a pass phrase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::crypto {

// PBKDF2 (RFC 2898) with HMAC-SHA1 as its pseudo-random function. `iterations` must be at least 1.
// Throws CryptoError (InvalidArgument, Backend).
std::vector<std::uint8_t> Pbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                         std::span<const std::uint8_t> salt, int iterations,
                                         std::size_t length);

}  // namespace engine::crypto
