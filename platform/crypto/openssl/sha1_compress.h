// SHA-1's compression function, taken from OpenSSL, which runs it on the processor's SHA
// instructions where there are some. Everything above it (padding, the running state, HMAC, the key
// derivation) is the crypto module's own code, because HMAC starts each of its thousands of
// messages from a saved state, which OpenSSL's digest layer offers only at twice the cost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::crypto::openssl {

inline constexpr std::size_t kSha1BlockBytes = 64;
// The five chaining words h0..h4.
using Sha1State = std::array<std::uint32_t, 5>;

// Advances `state` over `blocks`, which must be a whole number of 64-byte blocks (else throws
// std::logic_error: the caller pads).
void Sha1Compress(Sha1State& state, std::span<const std::uint8_t> blocks);

}  // namespace engine::crypto::openssl
