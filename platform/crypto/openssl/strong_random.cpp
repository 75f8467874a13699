#include <climits>

#include <openssl/rand.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/random_source.h"

namespace engine::crypto {
namespace {

// OpenSSL's generator is seeded from the operating system and reseeds itself; it holds no state of
// ours.
class OpenSslRandom final : public RandomSource {
public:
    void Fill(std::span<std::uint8_t> out) override {
        while (!out.empty()) {
            const std::size_t chunk = out.size() < INT_MAX ? out.size() : INT_MAX;
            if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) {
                throw CryptoError(CryptoErrorKind::Backend,
                                  "the system's strong random generator failed");
            }
            out = out.subspan(chunk);
        }
    }
};

}  // namespace

RandomSource& StrongRandom() {
    static OpenSslRandom random;
    return random;
}

}  // namespace engine::crypto
