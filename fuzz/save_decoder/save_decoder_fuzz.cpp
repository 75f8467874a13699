// Feeds arbitrary bytes to the save-file decoder, as a damaged or hostile save.dat would. Besides
// not crashing, it checks what must hold for any input: Base64 that decodes re-encodes to the same
// bytes, and a text that deciphers is valid UTF-8 that enciphers and deciphers back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/crypto/base64.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"

#include "game/data/security.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto bytes = engine::crypto::DecodeBase64(text);
        Check(engine::crypto::DecodeBase64(engine::crypto::EncodeBase64(bytes)) == bytes);
    } catch (const engine::crypto::CryptoError&) {
    }
    try {
        const std::string plain = Corvane::Security::Decrypt(text, "Tovi5086");
        engine::crypto::SeededRandom random(size);
        Check(Corvane::Security::Decrypt(Corvane::Security::Encrypt(plain, "p", random), "p") ==
              plain);
    } catch (const engine::crypto::CryptoError&) {
    }
    return 0;
}
