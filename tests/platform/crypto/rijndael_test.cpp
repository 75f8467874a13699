/*
 * These tests check the Rijndael block cipher against fixed answers, against OpenSSL's AES and
 * against a slow reference written from the definition. OpenSSL can judge only 16-byte blocks, so
 * the reference covers the larger ones. Known answers and the reference comparison run once for
 * each way of computing the rounds; the other tests use the constructor's default. The last test
 * checks that undefined key and block sizes, and buffers of the wrong size, are refused.
 */
#include "platform/crypto/rijndael.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"

#include "tests/platform/crypto/reference_rijndael.h"
#include "tests/support/hex.h"

namespace engine::crypto {
namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// The tests take the key and block sizes from the hex strings, two digits to a byte, so 64 digits
// mean 32 bytes. The round count is 6 plus the larger of key and block size in 4-byte words: a
// 16-byte key with a 32-byte block gives 6 + 8 = 14.
struct BlockCase {
    std::string name;
    std::string keyHex;
    std::string plainHex;
    std::string cipherHex;
    int rounds;
};

// The 128-bit-block rows are the AES examples of FIPS-197, appendix C. The 256-bit-block rows were
// computed with a separate, deliberately naive Rijndael (S-box from field inverses, state as a byte
// matrix) that meets those AES examples and every block of the save-file vectors.
const std::vector<BlockCase> kKnownAnswers = {
    {"aes128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"aes192", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
    {"b256k256-zero", std::string(64, '0'), std::string(64, '0'),
     "c6227e7740b7e53b5cb77865278eab0726f62366d9aabad908936123a1fc8af3", 14},
    {"b256k256-counting", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "623d2bd4ca3796dc3d02ecf2f37fb637fd3da58509cebb67ab9265b04db51e7d", 14},
    {"b256k256-digits", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a", 14},
    {"b256k128-zero", std::string(32, '0'), std::string(64, '0'),
     "a693b288df7dae5b1757640276439230db77c4cd7a871e24d6162e54af434891", 14},
};

// Both ways of computing the rounds; on a processor without AES instructions both are the tables.
const Rijndael::Rounds kBothRounds[] = {Rijndael::Rounds::Fastest, Rijndael::Rounds::Tables};

TEST(Rijndael, MeetsKnownAnswersBothWays) {
    for (const auto rounds : kBothRounds) {
        for (const auto& c : kKnownAnswers) {
            const auto plain = FromHex(c.plainHex);
            const Rijndael cipher(FromHex(c.keyHex), plain.size(), rounds);
            // The label records which path really ran, since asking for the fastest one does not
            // guarantee AES instructions.
            const std::string name = c.name + (cipher.UsesAesInstructions() ? " (aes)" : "");
            EXPECT_EQ(cipher.RoundCount(), c.rounds) << name;
            std::vector<std::uint8_t> out(plain.size());
            cipher.EncryptBlock(plain, out);
            EXPECT_EQ(ToHex(out), c.cipherHex) << name;
            // Input and output are the same buffer, so decryption must not overwrite bytes that it
            // still has to read.
            cipher.DecryptBlock(out, out);  // in place
            EXPECT_EQ(ToHex(out), c.plainHex) << name;
        }
    }
}

TEST(Rijndael, AgreesWithOpenSslAesOnRandomKeysAndBlocks) {
    SeededRandom random(2024);
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        // ECB on a single block is the bare cipher with no chaining, which makes it directly
        // comparable with EncryptBlock.
        const EVP_CIPHER* aes = keyBytes == 16   ? EVP_aes_128_ecb()
                                : keyBytes == 24 ? EVP_aes_192_ecb()
                                                 : EVP_aes_256_ecb();
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<std::uint8_t> key(keyBytes);
            std::vector<std::uint8_t> plain(16);
            random.Fill(key);
            random.Fill(plain);
            // Owning the context this way releases it when an ASSERT leaves the test early.
            std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
                EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
            ASSERT_EQ(EVP_EncryptInit_ex(ctx.get(), aes, nullptr, key.data(), nullptr), 1);
            // With padding off, one block in gives exactly one block out, so no final call is
            // needed; the check on written confirms it.
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
            std::vector<std::uint8_t> expected(16);
            int written = 0;
            ASSERT_EQ(EVP_EncryptUpdate(ctx.get(), expected.data(), &written, plain.data(), 16), 1);
            ASSERT_EQ(written, 16);

            const Rijndael cipher(key, 16);
            std::vector<std::uint8_t> out(16);
            cipher.EncryptBlock(plain, out);
            // ASSERT stops at the first difference, and the message names the trial. The fixed
            // seed makes the same trial fail again on the next run.
            ASSERT_EQ(ToHex(out), ToHex(expected)) << keyBytes << "-byte key, trial " << trial;
        }
    }
}

TEST(Rijndael, DecryptionUndoesEncryptionForEverySizePairing) {
    SeededRandom random(99);
    // Three key sizes, three block sizes and 20 trials give 180 round trips. The key is set up
    // once per pairing, so one cipher object must serve many blocks without carrying anything over
    // between them.
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        for (const std::size_t blockBytes : {16u, 24u, 32u}) {
            std::vector<std::uint8_t> key(keyBytes);
            random.Fill(key);
            const Rijndael cipher(key, blockBytes);
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<std::uint8_t> plain(blockBytes);
                random.Fill(plain);
                std::vector<std::uint8_t> sealed(blockBytes);
                std::vector<std::uint8_t> opened(blockBytes);
                cipher.EncryptBlock(plain, sealed);
                cipher.DecryptBlock(sealed, opened);
                // Without this check a cipher that copied its input in both directions would pass
                // the round trip.
                ASSERT_NE(sealed, plain);
                ASSERT_EQ(opened, plain) << keyBytes << "/" << blockBytes;
            }
        }
    }
}

// The fast paths against the cipher written from the definition, in every size pairing and both
// directions, on keys and blocks that reach every table entry many times over.
TEST(Rijndael, AgreesWithTheReferenceForEverySizePairing) {
    SeededRandom random(7);
    for (const auto rounds : kBothRounds) {
        for (const std::size_t keyBytes : {16u, 24u, 32u}) {
            for (const std::size_t blockBytes : {16u, 24u, 32u}) {
                for (int trial = 0; trial < 40; ++trial) {
                    std::vector<std::uint8_t> key(keyBytes);
                    std::vector<std::uint8_t> block(blockBytes);
                    random.Fill(key);
                    random.Fill(block);
                    // Both ciphers get the same key and block, and only this one is told how to
                    // compute its rounds. Two ways, nine size pairings and 40 trials make 720
                    // comparisons in each direction.
                    const Rijndael cipher(key, blockBytes, rounds);
                    const reference::Rijndael slow(key, blockBytes);
                    const std::string what = std::to_string(keyBytes) + "-byte key, " +
                                             std::to_string(blockBytes) + "-byte block" +
                                             (cipher.UsesAesInstructions() ? " (aes)" : "") +
                                             ", trial " + std::to_string(trial);
                    std::vector<std::uint8_t> out(blockBytes);
                    cipher.EncryptBlock(block, out);
                    ASSERT_EQ(ToHex(out), ToHex(slow.Encrypt(block))) << what;
                    // The random block itself is decrypted, not the output from above. Any block
                    // is valid cipher text, so decryption is judged by the reference alone and an
                    // error in encryption cannot cancel one here.
                    cipher.DecryptBlock(block, out);
                    ASSERT_EQ(ToHex(out), ToHex(slow.Decrypt(block))) << what;
                }
            }
        }
    }
}

TEST(Rijndael, RefusesSizesItDoesNotDefine) {
    const std::vector<std::uint8_t> key32(32);
    // The first three pairs have a bad key size and the last two a bad block size. A key of 20
    // bytes is a whole number of words and is still refused, because only 16, 24 and 32 are
    // accepted.
    for (const auto& [keyBytes, blockBytes] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 32}, {20, 32}, {33, 32}, {32, 8}, {32, 64}}) {
        try {
            // The object is a temporary that is never used: the constructor itself has to throw,
            // before any block is handled.
            Rijndael(std::vector<std::uint8_t>(keyBytes), blockBytes);
            ADD_FAILURE() << keyBytes << "/" << blockBytes << " accepted";
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.Kind(), CryptoErrorKind::InvalidArgument);
        }
    }
    // This cipher is valid, so the two calls below can fail only because of their buffers: first
    // an input of half a block, then an output of half a block.
    const Rijndael cipher(key32, 32);
    std::vector<std::uint8_t> shortBlock(16);
    std::vector<std::uint8_t> out(32);
    EXPECT_THROW(cipher.EncryptBlock(shortBlock, out), CryptoError);
    EXPECT_THROW(cipher.DecryptBlock(out, shortBlock), CryptoError);
}

}  // namespace
}  // namespace engine::crypto
