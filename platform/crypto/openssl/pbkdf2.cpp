// PBKDF2-HMAC-SHA1 on OpenSSL's SHA-1. OpenSSL's own PBKDF2 runs every HMAC through its generic
// digest layer, copying a digest context twice per iteration; here the two padded key blocks are
// hashed once and each of the thousands of HMACs starts from a copy of those states, which makes
// the derivation (most of the cost of every save and load) about twice as cheap.
// The low-level SHA-1 calls are deprecated in OpenSSL 3 for new code in favour of the digest
// layer, whose overhead is what this file avoids; they remain part of its API.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include <openssl/sha.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/wipe.h"

namespace engine::crypto {
namespace {

constexpr std::size_t kBlock = 64;  // SHA-1's input block
constexpr std::size_t kDigest = SHA_DIGEST_LENGTH;
using Digest = std::array<std::uint8_t, kDigest>;

// HMAC-SHA1 under one key, with the hash states after the inner and outer padded keys kept.
class Hmac {
public:
    explicit Hmac(std::span<const std::uint8_t> key) {
        std::array<std::uint8_t, kBlock> padded{};
        if (key.size() > kBlock) {
            SHA1(key.data(), key.size(), padded.data());
        } else if (!key.empty()) {
            std::copy(key.begin(), key.end(), padded.begin());
        }
        std::array<std::uint8_t, kBlock> pad{};
        for (std::size_t i = 0; i < kBlock; ++i) {
            pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x36);
        }
        SHA1_Init(&inner_);
        SHA1_Update(&inner_, pad.data(), kBlock);
        for (std::size_t i = 0; i < kBlock; ++i) {
            pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x5c);
        }
        SHA1_Init(&outer_);
        SHA1_Update(&outer_, pad.data(), kBlock);
        Wipe(padded);
        Wipe(pad);
    }
    ~Hmac() {
        Wipe(std::span(reinterpret_cast<std::uint8_t*>(&inner_), sizeof inner_));
        Wipe(std::span(reinterpret_cast<std::uint8_t*>(&outer_), sizeof outer_));
    }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    // HMAC of the concatenation of the two parts.
    void Mac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
             Digest& out) const {
        SHA_CTX context = inner_;
        SHA1_Update(&context, first.data(), first.size());
        SHA1_Update(&context, second.data(), second.size());
        SHA1_Final(out.data(), &context);
        context = outer_;
        SHA1_Update(&context, out.data(), kDigest);
        SHA1_Final(out.data(), &context);
        Wipe(std::span(reinterpret_cast<std::uint8_t*>(&context), sizeof context));
    }

private:
    SHA_CTX inner_{};
    SHA_CTX outer_{};
};

}  // namespace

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
    const Hmac hmac(password);
    std::vector<std::uint8_t> key(length);
    Digest u{};
    Digest t{};
    for (std::uint32_t block = 1; (block - 1) * kDigest < length; ++block) {
        const std::array<std::uint8_t, 4> index{
            static_cast<std::uint8_t>(block >> 24), static_cast<std::uint8_t>(block >> 16),
            static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
        hmac.Mac(salt, index, u);
        t = u;
        for (int i = 1; i < iterations; ++i) {
            hmac.Mac(u, {}, u);
            for (std::size_t b = 0; b < kDigest; ++b) {
                t[b] ^= u[b];
            }
        }
        const std::size_t at = (block - 1) * kDigest;
        const std::size_t take = std::min(kDigest, length - at);
        std::copy_n(t.begin(), take, key.begin() + static_cast<std::ptrdiff_t>(at));
    }
    Wipe(u);
    Wipe(t);
    return key;
}

}  // namespace engine::crypto
