#include <climits>
#include <string>

#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/kdf.h"

namespace engine::crypto {

std::vector<std::uint8_t> Pbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                         std::span<const std::uint8_t> salt, int iterations,
                                         std::size_t length) {
    if (iterations < 1 || length == 0 || length > INT_MAX || password.size() > INT_MAX ||
        salt.size() > INT_MAX) {
        throw CryptoError(
            CryptoErrorKind::InvalidArgument,
            "PBKDF2 needs at least one iteration and a key length of 1 to INT_MAX, got " +
                std::to_string(iterations) + " iterations and " + std::to_string(length) +
                " bytes");
    }
    std::vector<std::uint8_t> key(length);
    // OpenSSL reads a null password pointer as "no password"; an empty span may have one.
    static const char kEmpty = 0;
    const char* pass = password.empty() ? &kEmpty : reinterpret_cast<const char*>(password.data());
    static const unsigned char kNoSalt = 0;
    const unsigned char* saltBytes = salt.empty() ? &kNoSalt : salt.data();
    if (PKCS5_PBKDF2_HMAC_SHA1(pass, static_cast<int>(password.size()), saltBytes,
                               static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                               key.data()) != 1) {
        throw CryptoError(CryptoErrorKind::Backend, "PBKDF2-HMAC-SHA1 failed in OpenSSL");
    }
    return key;
}

}  // namespace engine::crypto
