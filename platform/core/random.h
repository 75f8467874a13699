// The one seedable random source of the game (not for secrets: see platform/crypto).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    static float value();
    // The raw 64-bit stream.
    static std::uint64_t Next();

    static constexpr std::uint64_t kDefaultSeed = 0x6e6f756768747321ull;
};

}  // namespace engine
