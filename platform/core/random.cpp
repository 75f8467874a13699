/*
 * Keeps one generator state for the whole program: seeding fills it, and every draw goes through
 * Next, which advances it. Equal seeds give equal values only if the calls also come in the same
 * order. An integer Range may take several draws, and an empty one takes none.
 */
#include "platform/core/random.h"

#include "platform/core/statics.h"

namespace engine {
namespace {
// xoshiro256** seeded through splitmix64: fast, well distributed, identical on every platform.
struct GeneratorState {
    std::uint64_t s[4];
};
GeneratorState& TheGenerator();

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
void SeedState(GeneratorState& state, std::uint64_t seed) {
    // SplitMix advances its argument and maps distinct inputs to distinct outputs, so the four
    // words differ. The state is thus never all zero, from which Next would return 0 for ever.
    for (auto& word : state.s) {
        word = SplitMix(seed);
    }
}
GeneratorState& TheGenerator() {
    static GeneratorState state = [] {
        GeneratorState s{};
        SeedState(s, Random::kDefaultSeed);
        return s;
    }();
    return state;
}
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

const StaticReset resetRandom([] { Random::Seed(Random::kDefaultSeed); });
}  // namespace

void Random::Seed(std::uint64_t seed) {
    SeedState(TheGenerator(), seed);
}

std::uint64_t Random::Next() {
    auto& s = TheGenerator().s;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened first, because the distance between two ints can exceed the range of int.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    // With a span of 10 the limit is the largest multiple of 10 below 2^64, so the top six values
    // are redrawn.
    do {
        draw = Next();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1, so both ends are reachable.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
