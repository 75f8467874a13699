/*
 * Checks the SHA-1 hasher against fixed digests, against OpenSSL, and after copies taken in
 * mid-message. Hash runs the Update and Final sequence and decides how the message is cut, which
 * is what puts the buffering to work. Digests are compared as hex text, so a mismatch prints
 * readably.
 */
#include "platform/crypto/detail/sha1.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "tests/support/hex.h"

namespace engine::crypto::detail {
namespace {

using testing_support::Bytes;
using testing_support::ToHex;

std::string Hash(std::span<const std::uint8_t> message, std::size_t piece) {
    Sha1 hash;
    // An empty message never enters the loop, so Final then runs with no Update before it. The
    // piece must be at least 1, or the position would not advance. With 200 bytes in pieces of 13,
    // the last piece holds 200 - 195 = 5 bytes.
    for (std::size_t at = 0; at < message.size(); at += piece) {
        hash.Update(message.subspan(at, std::min(piece, message.size() - at)));
    }
    Sha1::Digest digest{};
    hash.Final(digest);
    return ToHex(digest);
}

TEST(Sha1, MeetsThePublishedKnownAnswers) {
    EXPECT_EQ(Hash({}, 1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Hash(Bytes("abc"), 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hash(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), 56),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

// Our padding and buffering against OpenSSL's whole SHA-1, at every length around the block and
// padding boundaries (55/56 bytes need one more block for the length, 64 fills one exactly), fed
// whole and in pieces that straddle the blocks.
TEST(Sha1, AgreesWithOpenSslAtEveryLengthAndSplit) {
    std::vector<std::uint8_t> message(200);
    for (std::size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    for (std::size_t length = 0; length <= message.size(); ++length) {
        const std::span<const std::uint8_t> part(message.data(), length);
        std::array<std::uint8_t, SHA_DIGEST_LENGTH> expected{};
        SHA1(part.data(), part.size(), expected.data());
        // The max gives length 0 a piece of 1, since Hash needs a step above zero.
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{13}, std::size_t{64}, std::max<std::size_t>(length, 1)}) {
            EXPECT_EQ(Hash(part, piece), ToHex(expected)) << length << " bytes in " << piece;
        }
    }
}

TEST(Sha1, CopiesGoOnIndependently) {
    Sha1 prefix;
    // Exactly one 64-byte block goes in before the copies.
    prefix.Update(Bytes(std::string(64, 'k')));
    Sha1 first = prefix;
    Sha1 second = prefix;
    first.Update(Bytes("one"));
    second.Update(Bytes("two"));
    Sha1::Digest a{};
    Sha1::Digest b{};
    first.Final(a);
    second.Final(b);
    EXPECT_EQ(ToHex(a), Hash(Bytes(std::string(64, 'k') + "one"), 64));
    EXPECT_EQ(ToHex(b), Hash(Bytes(std::string(64, 'k') + "two"), 64));
}

}  // namespace
}  // namespace engine::crypto::detail
