/*
 * These tests check CBC encryption with PKCS#7 padding on top of the Rijndael block cipher. With
 * 16-byte blocks the result is compared with OpenSSL; with 32-byte blocks the tests rely on sizes,
 * round trips and hand-made cipher texts. SealRaw chains blocks without padding them, which lets a
 * test place any ending in the last block and see whether decryption refuses it.
 */
#include "platform/crypto/cbc.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"

#include "tests/support/hex.h"

namespace engine::crypto {
namespace {

// Each call moves the generator on, so with a fixed seed the order of the draws decides every key,
// IV and text in a test.
std::vector<std::uint8_t> Draw(RandomSource& random, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    random.Fill(bytes);
    return bytes;
}

// With a 128-bit block our CBC + PKCS#7 must equal OpenSSL's AES-256-CBC, whose default padding is
// PKCS#7: an independent check of the chaining and the padding rule on every length around a block.
TEST(Cbc, MatchesOpenSslAesCbcWithPkcs7) {
    SeededRandom random(5);
    const auto key = Draw(random, 32);
    const auto iv = Draw(random, 16);
    const Rijndael cipher(key, 16);
    for (std::size_t length = 0; length <= 50; ++length) {
        const auto plain = Draw(random, length);
        // The smart pointer frees the context even when an ASSERT below returns from the test
        // early.
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
        ASSERT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()),
                  1);
        // Padding adds between 1 and 16 bytes, so length + 16 is always enough room.
        std::vector<std::uint8_t> expected(length + 16);
        int written = 0;
        int last = 0;
        ASSERT_EQ(EVP_EncryptUpdate(ctx.get(), expected.data(), &written, plain.data(),
                                    static_cast<int>(length)),
                  1);
        // The final call writes the padded last block, so it must start where the update stopped.
        // For 20 bytes the update gives 16 and this gives 16 more, and the buffer is cut from 36
        // to 32.
        ASSERT_EQ(EVP_EncryptFinal_ex(ctx.get(), expected.data() + written, &last), 1);
        expected.resize(static_cast<std::size_t>(written + last));

        EXPECT_EQ(EncryptCbcPkcs7(cipher, iv, plain), expected) << "length " << length;
        EXPECT_EQ(DecryptCbcPkcs7(cipher, iv, expected), plain) << "length " << length;
    }
}

TEST(Cbc, PadsToWholeBlocksOfTheCipher) {
    SeededRandom random(6);
    const Rijndael cipher(Draw(random, 32), 32);
    const auto iv = Draw(random, 32);
    for (const std::size_t length : {0u, 1u, 31u, 32u, 33u, 63u, 64u, 100u}) {
        const auto plain = Draw(random, length);
        const auto sealed = EncryptCbcPkcs7(cipher, iv, plain);
        // A full block of padding is added when the text already fills its blocks: 31 bytes become
        // 32, 32 become 64 and 100 become 128.
        EXPECT_EQ(sealed.size(), 32 * (length / 32 + 1)) << "length " << length;
        EXPECT_EQ(DecryptCbcPkcs7(cipher, iv, sealed), plain) << "length " << length;
    }
}

// Enciphers blocks as given, without padding, so that a test can choose what the last block holds.
std::vector<std::uint8_t> SealRaw(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                  std::vector<std::uint8_t> blocks) {
    // The first block is mixed with the IV, each later one with the enciphered block before it.
    // The span points into blocks, which is never resized here, so it stays valid.
    std::span<const std::uint8_t> previous = iv;
    // The size of blocks must be a multiple of 32, since each step takes a full 32-byte span.
    for (std::size_t at = 0; at < blocks.size(); at += 32) {
        std::span<std::uint8_t> block(blocks.data() + at, 32);
        for (std::size_t i = 0; i < 32; ++i) {
            block[i] ^= previous[i];
        }
        cipher.EncryptBlock(block, block);
        previous = block;
    }
    return blocks;
}

TEST(Cbc, RefusesCipherTextThatIsNotWholeBlocksOrNotPadded) {
    SeededRandom random(8);
    const Rijndael cipher(Draw(random, 32), 32);
    const auto iv = Draw(random, 32);
    // Builds one 32-byte block that ends in tail, with fill in front: a tail of three bytes leaves
    // 29 fill bytes. A tail longer than 32 would make the subtraction wrap.
    auto block = [](std::uint8_t fill, std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> b(32 - tail.size(), fill);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> cipherText;
        CryptoErrorKind kind;
    };
    // The last byte states how many padding bytes there are, from 1 to 32, and each of them must
    // hold that number. So 0 and 33 are out of range, {2, 3, 3} breaks a claim of three, and {31,
    // 32} breaks a claim of the whole block.
    const std::vector<Case> cases = {
        {"empty", {}, CryptoErrorKind::TooShort},
        {"half a block", Draw(random, 16), CryptoErrorKind::NotWholeBlocks},
        {"a block and a byte", Draw(random, 33), CryptoErrorKind::NotWholeBlocks},
        {"pad byte 0", SealRaw(cipher, iv, block(7, {0})), CryptoErrorKind::BadPadding},
        {"pad byte 33", SealRaw(cipher, iv, block(33, {33})), CryptoErrorKind::BadPadding},
        {"pad 3 with a 2 inside", SealRaw(cipher, iv, block(9, {2, 3, 3})),
         CryptoErrorKind::BadPadding},
        {"pad 32 with one byte off", SealRaw(cipher, iv, block(32, {31, 32})),
         CryptoErrorKind::BadPadding},
    };
    for (const auto& c : cases) {
        try {
            DecryptCbcPkcs7(cipher, iv, c.cipherText);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.Kind(), c.kind) << c.name << ": " << error.what();
        }
    }
    // The same routine accepts the well-formed neighbours of those cases.
    EXPECT_EQ(DecryptCbcPkcs7(cipher, iv, SealRaw(cipher, iv, block(32, {}))).size(), 0u);
    // Three valid padding bytes are removed from 32, which leaves 29; the full block of 32s above
    // leaves nothing.
    EXPECT_EQ(DecryptCbcPkcs7(cipher, iv, SealRaw(cipher, iv, block(9, {3, 3, 3}))).size(), 29u);
}

TEST(Cbc, RefusesAnIvThatIsNotOneBlock) {
    const Rijndael cipher(std::vector<std::uint8_t>(32), 32);
    // The IV is 16 bytes against a 32-byte block. The cipher text below is one whole block, so its
    // length gives no reason to refuse it.
    const std::vector<std::uint8_t> iv(16);
    EXPECT_THROW(EncryptCbcPkcs7(cipher, iv, {}), CryptoError);
    EXPECT_THROW(DecryptCbcPkcs7(cipher, iv, std::vector<std::uint8_t>(32)), CryptoError);
}

}  // namespace
}  // namespace engine::crypto
