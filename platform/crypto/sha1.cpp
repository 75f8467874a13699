/*
 * Hashes a message fed in pieces: Update compresses whole blocks straight from the caller's bytes
 * and keeps the remainder in pending_, which Final pads and compresses before writing the digest.
 * Both methods rely on pendingBytes_ being below kBlockBytes between calls. Final leaves the
 * padding mixed into state_, so a later Update would not continue the original message.
 */
#include "platform/crypto/detail/sha1.h"

#include <algorithm>

#include "platform/crypto/openssl/sha1_compress.h"
#include "platform/crypto/wipe.h"

namespace engine::crypto::detail {

static_assert(Sha1::kBlockBytes == openssl::kSha1BlockBytes);

Sha1::~Sha1() {
    Wipe(state_);
    Wipe(pending_);
}

void Sha1::Update(std::span<const std::uint8_t> bytes) {
    totalBytes_ += bytes.size();
    if (pendingBytes_ > 0) {
        // Tops up the partial block first: with 60 bytes pending and 10 new ones, take is 4, the
        // block is compressed and 6 bytes go on.
        const std::size_t take = std::min(bytes.size(), kBlockBytes - pendingBytes_);
        std::copy_n(bytes.data(), take, pending_.data() + pendingBytes_);
        pendingBytes_ += take;
        bytes = bytes.subspan(take);
        if (pendingBytes_ < kBlockBytes) {
            return;
        }
        openssl::Sha1Compress(state_, pending_);
        pendingBytes_ = 0;
    }
    const std::size_t whole = bytes.size() - bytes.size() % kBlockBytes;
    if (whole > 0) {
        openssl::Sha1Compress(state_, bytes.first(whole));
    }
    std::copy(bytes.data() + whole, bytes.data() + bytes.size(), pending_.data());
    pendingBytes_ = bytes.size() - whole;
}

void Sha1::Final(Digest& out) {
    // The message, a one bit, zeros, and its length in bits as 64 bits big-endian, in whole blocks.
    constexpr std::size_t kLengthBytes = 8;
    const std::uint64_t bits = totalBytes_ * 8;
    pending_[pendingBytes_++] = 0x80;
    // A remainder of 55 bytes is 56 with the marker, so the length still fits; 56 become 57 and
    // push the length into a second block.
    if (pendingBytes_ > kBlockBytes - kLengthBytes) {
        std::fill(pending_.data() + pendingBytes_, pending_.data() + kBlockBytes, std::uint8_t{0});
        openssl::Sha1Compress(state_, pending_);
        pendingBytes_ = 0;
    }
    std::fill(pending_.data() + pendingBytes_, pending_.data() + kBlockBytes - kLengthBytes,
              std::uint8_t{0});
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
        pending_[kBlockBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    openssl::Sha1Compress(state_, pending_);
    pendingBytes_ = 0;
    for (std::size_t word = 0; word < state_.size(); ++word) {
        for (std::size_t byte = 0; byte < 4; ++byte) {
            out[4 * word + byte] = static_cast<std::uint8_t>(state_[word] >> (24 - 8 * byte));
        }
    }
}

}  // namespace engine::crypto::detail
