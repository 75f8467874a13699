/*
 * These tests cover three sources of random bytes: StrongRandom must not repeat itself,
 * ReplayRandom returns a given list, and SeededRandom repeats its output for the same seed.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"
#include "platform/crypto/random_source.h"

namespace engine::crypto {
namespace {

TEST(StrongRandom, NeverRepeatsA256BitDraw) {
    std::array<std::uint8_t, 32> first{};
    std::array<std::uint8_t, 32> second{};
    StrongRandom().Fill(first);
    StrongRandom().Fill(second);
    EXPECT_NE(first, second);
    // An untouched buffer would still be all zeros, so this shows that Fill wrote to it.
    EXPECT_NE(first, (std::array<std::uint8_t, 32>{}));
}

TEST(ReplayRandom, HandsOutItsBytesInOrderThenRefuses) {
    ReplayRandom random({1, 2, 3, 4, 5});
    std::array<std::uint8_t, 2> a{};
    std::array<std::uint8_t, 3> b{};
    random.Fill(a);
    random.Fill(b);
    EXPECT_EQ(a, (std::array<std::uint8_t, 2>{1, 2}));
    EXPECT_EQ(b, (std::array<std::uint8_t, 3>{3, 4, 5}));
    // The two draws above used up all five bytes, so even one more has to throw.
    std::array<std::uint8_t, 1> more{};
    EXPECT_THROW(random.Fill(more), CryptoError);
}

TEST(SeededRandom, IsAFunctionOfItsSeedAlone) {
    // Each call builds a new generator, so equal results can come only from the seed.
    auto draw = [](std::uint64_t seed) {
        SeededRandom random(seed);
        std::vector<std::uint8_t> bytes(37);  // not a multiple of the 8-byte step
        random.Fill(bytes);
        return bytes;
    };
    EXPECT_EQ(draw(1), draw(1));
    EXPECT_NE(draw(1), draw(2));
}

}  // namespace
}  // namespace engine::crypto
