/*
 * These tests check PBKDF2 with HMAC-SHA1 against published answers first and then against OpenSSL
 * for input and key sizes those answers do not cover. Keys are compared as hex, so a failure shows
 * readable text. The last test fixes the edges: an empty password is accepted, zero iterations are
 * refused.
 */
#include "platform/crypto/kdf.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"

#include "tests/support/hex.h"

namespace engine::crypto {
namespace {

using testing_support::Bytes;
using testing_support::ToHex;

// length counts the bytes of the key, so keyHex holds twice as many characters. Password and salt
// are std::string so that they can contain NUL bytes, given an explicit length.
struct KdfCase {
    std::string password;
    std::string salt;
    int iterations;
    std::size_t length;
    std::string keyHex;
};

TEST(Pbkdf2HmacSha1, MeetsThePublishedKnownAnswers) {
    // The test vectors published for PBKDF2-HMAC-SHA1 (RFC 6070), the 16.7M-iteration one aside.
    const std::vector<KdfCase> cases = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations, c.length)),
                  c.keyHex)
            << c.password << " / " << c.iterations;
    }
}

// OpenSSL's own PBKDF2 as the judge where the published answers do not reach: pass phrases longer
// than a hash block (hashed first), empty salts, salts whose padding takes a block of its own, keys
// of several blocks with a short last one.
TEST(Pbkdf2HmacSha1, AgreesWithOpenSslOnLongPassphrasesAndKeys) {
    // SHA-1 works on 64-byte blocks, so 64 and 65 characters lie on either side of the limit where
    // HMAC hashes the password first. A 52-byte salt and the 4-byte block index make 56 bytes;
    // with at least 9 bytes of SHA-1 padding that is 65, one too many for a block.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {std::string(64, 'p'), "salt"},
        {std::string(65, 'p'), "salt"},
        {std::string(200, 'q'), ""},
        {"Tovi5086", std::string(32, '\x07')},
        {std::string(120, 'r'), std::string(52, 's')},
    };
    for (const auto& [password, salt] : inputs) {
        // SHA-1 yields 20 bytes at a time: a length of 1 uses part of one output, 20 exactly one,
        // 32 one and 12 bytes of a second, and 61 three and a single byte of a fourth.
        for (const std::size_t length : {1u, 20u, 32u, 61u}) {
            std::vector<std::uint8_t> expected(length);
            ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                             reinterpret_cast<const unsigned char*>(salt.data()),
                                             static_cast<int>(salt.size()), 3,
                                             static_cast<int>(length), expected.data()),
                      1);
            EXPECT_EQ(ToHex(Pbkdf2HmacSha1(Bytes(password), Bytes(salt), 3, length)),
                      ToHex(expected))
                << password.size() << "-byte pass phrase, " << length << "-byte key";
        }
    }
}

TEST(Pbkdf2HmacSha1, AcceptsAnEmptyPasswordAndRefusesNoIterations) {
    const auto key = Pbkdf2HmacSha1({}, Bytes("salt"), 1, 32);
    EXPECT_EQ(key.size(), 32u);
    // A different password must change the key, which shows that the empty one is not simply
    // standing in for any password.
    EXPECT_NE(key, Pbkdf2HmacSha1(Bytes("x"), Bytes("salt"), 1, 32));
    try {
        Pbkdf2HmacSha1(Bytes("password"), Bytes("salt"), 0, 32);
        ADD_FAILURE() << "zero iterations accepted";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.Kind(), CryptoErrorKind::InvalidArgument);
    }
}

}  // namespace
}  // namespace engine::crypto
