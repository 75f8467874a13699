// Where random bytes for salts and ivs come from.
#pragma once

#include <cstdint>
#include <span>

namespace engine::crypto {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills `out` completely or throws CryptoError (Backend); never leaves it part-filled silently.
    virtual void Fill(std::span<std::uint8_t> out) = 0;
};

// The operating system's cryptographically strong generator. Safe to use from any thread.
RandomSource& StrongRandom();

}  // namespace engine::crypto
