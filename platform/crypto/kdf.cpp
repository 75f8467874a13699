// PBKDF2-HMAC-SHA1. The two padded key blocks are hashed once and each of the thousands of HMACs
// starts from a copy of those states, which makes the derivation (most of the cost of every save
// and load) about twice as cheap as OpenSSL's own PBKDF2, which runs every HMAC through its generic
// digest layer.
#include "platform/crypto/kdf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/detail/sha1.h"
#include "platform/crypto/wipe.h"

namespace engine::crypto {
namespace {

using detail::Sha1;
constexpr std::size_t kBlock = Sha1::kBlockBytes;
constexpr std::size_t kDigest = Sha1::kDigestBytes;

// HMAC-SHA1 under one key, with the hash states after the inner and outer padded keys kept.
class Hmac {
public:
    explicit Hmac(std::span<const std::uint8_t> key) {
        std::array<std::uint8_t, kBlock> padded{};
        if (key.size() > kBlock) {
            Sha1 hash;
            hash.Update(key);
            Sha1::Digest digest;
            hash.Final(digest);
            std::copy(digest.begin(), digest.end(), padded.begin());
            Wipe(digest);
        } else if (!key.empty()) {
            std::copy(key.begin(), key.end(), padded.begin());
        }
        std::array<std::uint8_t, kBlock> pad{};
        for (std::size_t i = 0; i < kBlock; ++i) {
            pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x36);
        }
        inner_.Update(pad);
        for (std::size_t i = 0; i < kBlock; ++i) {
            pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x5c);
        }
        outer_.Update(pad);
        Wipe(padded);
        Wipe(pad);
    }

    // HMAC of the concatenation of the two parts.
    void Mac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
             Sha1::Digest& out) const {
        Sha1 hash = inner_;
        hash.Update(first);
        hash.Update(second);
        hash.Final(out);
        hash = outer_;
        hash.Update(out);
        hash.Final(out);
    }

private:
    Sha1 inner_;
    Sha1 outer_;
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
    Sha1::Digest u{};
    Sha1::Digest t{};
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
