// SHA-1 (FIPS 180-4) as a running state that can be copied: HMAC hashes each padded key once and
// starts every message from a copy. The compression function comes from the OpenSSL backend.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::crypto::detail {

class Sha1 {
public:
    static constexpr std::size_t kBlockBytes = 64;
    static constexpr std::size_t kDigestBytes = 20;
    using Digest = std::array<std::uint8_t, kDigestBytes>;

    Sha1() = default;
    // Wipes the state, which may be derived from a secret.
    ~Sha1();
    Sha1(const Sha1&) = default;
    Sha1& operator=(const Sha1&) = default;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything given so far. The state is spent: hash again from a fresh or a
    // copied state.
    void Final(Digest& out);

private:
    std::array<std::uint32_t, 5> state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                        0xC3D2E1F0u};
    std::array<std::uint8_t, kBlockBytes> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
};

}  // namespace engine::crypto::detail
