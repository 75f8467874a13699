// SHA1_Transform is deprecated in OpenSSL 3 for new code in favour of the digest layer, whose
// overhead is what this seam avoids; it remains part of its API.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypto/openssl/sha1_compress.h"

#include <stdexcept>
#include <string>

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace engine::crypto::openssl {

static_assert(kSha1BlockBytes == SHA_CBLOCK);

void Sha1Compress(Sha1State& state, std::span<const std::uint8_t> blocks) {
    if (blocks.size() % kSha1BlockBytes != 0) {
        throw std::logic_error("SHA-1 compresses whole 64-byte blocks, got " +
                               std::to_string(blocks.size()) + " bytes");
    }
    // The transform reads and writes only the chaining words of the context.
    SHA_CTX context{};
    context.h0 = state[0];
    context.h1 = state[1];
    context.h2 = state[2];
    context.h3 = state[3];
    context.h4 = state[4];
    for (std::size_t at = 0; at < blocks.size(); at += kSha1BlockBytes) {
        SHA1_Transform(&context, blocks.data() + at);
    }
    state = {context.h0, context.h1, context.h2, context.h3, context.h4};
    // The states of the key derivation are as secret as the pass phrase.
    OPENSSL_cleanse(&context, sizeof context);
}

}  // namespace engine::crypto::openssl
