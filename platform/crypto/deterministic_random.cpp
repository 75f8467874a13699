/*
 * Two repeatable byte sources, one replaying a stored buffer and one computing its bytes from a
 * 64-bit state; each call to either advances its position.
 */
#include "platform/crypto/deterministic_random.h"

#include <algorithm>
#include <string>

#include "platform/crypto/crypto_error.h"

namespace engine::crypto {

void ReplayRandom::Fill(std::span<std::uint8_t> out) {
    // Checked before copying, so a refused request leaves out and next_ unchanged.
    if (out.size() > Remaining()) {
        throw CryptoError(CryptoErrorKind::Backend,
                          "replayed random bytes exhausted: " + std::to_string(out.size()) +
                              " asked, " + std::to_string(Remaining()) + " left");
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), out.size(), out.begin());
    next_ += out.size();
}

void SeededRandom::Fill(std::span<std::uint8_t> out) {
    // Each call starts on a fresh 64-bit step and drops unused bytes, so filling 3 then 5 bytes
    // differs from filling 8 at once.
    for (std::size_t i = 0; i < out.size(); i += 8) {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        for (std::size_t b = 0; b < 8 && i + b < out.size(); ++b) {
            out[i + b] = static_cast<std::uint8_t>(z >> (8 * b));
        }
    }
}

}  // namespace engine::crypto
