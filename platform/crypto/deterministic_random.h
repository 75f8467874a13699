// Random sources for tests and reproducible runs. Their bytes are predictable: never use them for
// anything that must stay secret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/crypto/random_source.h"

namespace engine::crypto {

// Hands out exactly the bytes it was given, in order; asking for more than are left throws
// CryptoError (Backend).
class ReplayRandom final : public RandomSource {
public:
    explicit ReplayRandom(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void Fill(std::span<std::uint8_t> out) override;
    std::size_t Remaining() const { return bytes_.size() - next_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

// An endless stream that depends only on the seed (splitmix64).
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    void Fill(std::span<std::uint8_t> out) override;

private:
    std::uint64_t state_;
};

}  // namespace engine::crypto
