#include <cerrno>
#include <cstring>
#include <string>

#include <sys/random.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/random_source.h"

namespace engine::crypto {
namespace {

// The kernel's generator, straight: it holds no state of ours and needs no seeding of its own
// (a library generator on top of it would cost its whole set-up at the first save of a run).
class SystemRandom final : public RandomSource {
public:
    void Fill(std::span<std::uint8_t> out) override {
        while (!out.empty()) {
            const ssize_t got = getrandom(out.data(), out.size(), 0);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw CryptoError(CryptoErrorKind::Backend,
                                  std::string("the system's strong random generator failed: ") +
                                      std::strerror(errno));
            }
            out = out.subspan(static_cast<std::size_t>(got));
        }
    }
};

}  // namespace

RandomSource& StrongRandom() {
    static SystemRandom random;
    return random;
}

}  // namespace engine::crypto
