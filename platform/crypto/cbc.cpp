/*
 * Chains whole cipher blocks under an iv and adds or strips the padding around them. Both
 * directions check the iv first, then walk the data one block at a time, with a span named
 * previous that starts at the iv and moves on to the latest cipher block. Enciphering works in
 * place on a padded copy, while deciphering writes to a separate buffer and checks the padding
 * only after the last block.
 */
#include "platform/crypto/cbc.h"

#include <array>
#include <string>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/wipe.h"

namespace engine::crypto {
namespace {

void CheckIv(const Rijndael& cipher, std::span<const std::uint8_t> iv) {
    if (iv.size() != cipher.BlockBytes()) {
        throw CryptoError(CryptoErrorKind::InvalidArgument,
                          "CBC needs an iv of one block (" + std::to_string(cipher.BlockBytes()) +
                              " bytes), not " + std::to_string(iv.size()));
    }
}

}  // namespace

std::vector<std::uint8_t> EncryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> plain) {
    CheckIv(cipher, iv);
    const std::size_t block = cipher.BlockBytes();
    // Always 1 to block, never 0: with 16-byte blocks, 20 bytes get 12 more, and empty input
    // becomes one block of padding.
    const std::size_t padding = block - plain.size() % block;
    std::vector<std::uint8_t> out(plain.begin(), plain.end());
    out.insert(out.end(), padding, static_cast<std::uint8_t>(padding));
    std::span<const std::uint8_t> previous = iv;
    for (std::size_t at = 0; at < out.size(); at += block) {
        const std::span<std::uint8_t> current(out.data() + at, block);
        for (std::size_t i = 0; i < block; ++i) {
            current[i] ^= previous[i];
        }
        cipher.EncryptBlock(current, current);
        // Now holds cipher text, since the block was enciphered in place. The span points into
        // out, so out must not be resized inside this loop.
        previous = current;
    }
    return out;
}

std::vector<std::uint8_t> DecryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> cipherText) {
    CheckIv(cipher, iv);
    const std::size_t block = cipher.BlockBytes();
    if (cipherText.empty()) {
        throw CryptoError(CryptoErrorKind::TooShort, "too short: no cipher text");
    }
    if (cipherText.size() % block != 0) {
        throw CryptoError(CryptoErrorKind::NotWholeBlocks,
                          "not whole blocks: " + std::to_string(cipherText.size()) +
                              " bytes of cipher text, not a multiple of " + std::to_string(block));
    }
    std::vector<std::uint8_t> out(cipherText.size());
    std::span<const std::uint8_t> previous = iv;
    for (std::size_t at = 0; at < cipherText.size(); at += block) {
        const auto current = cipherText.subspan(at, block);
        const std::span<std::uint8_t> plain(out.data() + at, block);
        cipher.DecryptBlock(current, plain);
        for (std::size_t i = 0; i < block; ++i) {
            plain[i] ^= previous[i];
        }
        // Still the untouched input, which the next block needs for its XOR; deciphering over
        // cipherText would destroy it.
        previous = current;
    }
    // The checks above guarantee at least one whole block, so back() exists and a count of at most
    // block stays inside the buffer.
    const std::size_t padding = out.back();
    bool valid = padding >= 1 && padding <= block;
    for (std::size_t i = 0; valid && i < padding; ++i) {
        valid = out[out.size() - 1 - i] == padding;
    }
    if (!valid) {
        // The exception frees this buffer, so the deciphered bytes are cleared first.
        Wipe(out);
        throw CryptoError(CryptoErrorKind::BadPadding,
                          "bad padding: the last block does not end in PKCS#7 padding "
                          "(wrong pass phrase or altered data)");
    }
    out.resize(out.size() - padding);
    return out;
}

}  // namespace engine::crypto
