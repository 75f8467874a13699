#include "platform/crypto/kdf.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/crypto_error.h"

#include "tests/support/hex.h"

namespace engine::crypto {
namespace {

using testing_support::Bytes;
using testing_support::ToHex;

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
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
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

TEST(Pbkdf2HmacSha1, AcceptsAnEmptyPasswordAndRefusesNoIterations) {
    const auto key = Pbkdf2HmacSha1({}, Bytes("salt"), 1, 32);
    EXPECT_EQ(key.size(), 32u);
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
