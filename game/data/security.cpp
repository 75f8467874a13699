/*
 * Encrypt builds one buffer of salt, iv and cipher text and encodes it; Decrypt checks the decoded
 * lengths and undoes those steps in reverse. Both derive the key anew from the pass phrase and the
 * message's own salt, so no key is kept between calls. DerivedKey owns the key bytes while the
 * cipher works. Decrypted bytes pass through ReplaceIllFormedUtf8, so a caller receives
 * well-formed UTF-8 whatever the bytes were.
 */
#include "game/data/security.h"

#include <span>
#include <vector>

#include "platform/crypto/base64.h"
#include "platform/crypto/cbc.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/random_source.h"
#include "platform/crypto/rijndael.h"
#include "platform/crypto/wipe.h"

namespace Corvane {
namespace {

using engine::crypto::CryptoError;
using engine::crypto::CryptoErrorKind;

// 256 / 8 = 32 bytes. The same number serves as key length, cipher block, salt and iv, so changing
// Keysize alters the whole layout.
constexpr std::size_t kBlockBytes = Security::Keysize / 8;
constexpr std::size_t kHeaderBytes = 2 * kBlockBytes;  // salt, then iv

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Holds the derived key and wipes it however the operation ends.
class DerivedKey {
public:
    DerivedKey(std::string_view passPhrase, std::span<const std::uint8_t> salt)
        : bytes_(engine::crypto::Pbkdf2HmacSha1(AsBytes(passPhrase), salt,
                                                Security::DerivationIterations, kBlockBytes)) {}
    ~DerivedKey() { engine::crypto::Wipe(bytes_); }
    // Copying is disabled so that the key is not duplicated into a second buffer.
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Decodes UTF-8, putting one U+FFFD for each maximal ill-formed subsequence (the Unicode practice,
// which the other readers of our files follow): overlongs, surrogates, code points past U+10FFFF
// and truncated sequences all become replacement characters, and well-formed text passes unchanged.
std::string ReplaceIllFormedUtf8(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view kReplacement = "\xef\xbf\xbd";
    std::string text;
    // A starting size, not a bound: one bad byte becomes three bytes of U+FFFD, so the text can
    // outgrow its input.
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t lead = bytes[at];
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++at;
            continue;
        }
        // Stays 0 for a byte that cannot start a sequence (0x80 to 0xc1, 0xf5 and up), which is
        // then replaced on its own.
        int trailing = 0;
        std::uint8_t low = 0x80;  // range of the first trailing byte, which depends on the lead
        std::uint8_t high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            trailing = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            trailing = 2;
            // After 0xe0 a lower second byte would be an overlong form, and after 0xed a higher
            // one a surrogate. So ed a0 80 stops at once, and its three bytes give three
            // replacements.
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            trailing = 3;
            // The same for four bytes: 0xf0 needs at least 0x90 to avoid an overlong form, and
            // 0xf4 at most 0x8f to stay within U+10FFFF.
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        std::size_t end = at + 1;
        int seen = 0;
        while (seen < trailing && end < bytes.size() && bytes[end] >= low && bytes[end] <= high) {
            // The narrowed range holds for the first trailing byte; the later ones accept the full
            // 0x80 to 0xbf.
            low = 0x80;
            high = 0xbf;
            ++end;
            ++seen;
        }
        if (trailing > 0 && seen == trailing) {
            text.append(reinterpret_cast<const char*>(bytes.data() + at), end - at);
        } else {
            text += kReplacement;
        }
        // Resumes at the byte that broke the sequence, so it is not swallowed: e2 82 41 gives one
        // U+FFFD for e2 82, then "A". As end is at least at + 1, the loop always advances.
        at = end;
    }
    return text;
}

}  // namespace

std::string Security::Encrypt(std::string_view plainText, std::string_view passPhrase) {
    return Encrypt(plainText, passPhrase, engine::crypto::StrongRandom());
}

std::string Security::Encrypt(std::string_view plainText, std::string_view passPhrase,
                              engine::crypto::RandomSource& random) {
    std::vector<std::uint8_t> sealed(kHeaderBytes);
    // Both spans point into sealed, so they hold until the insert below, which may move the
    // buffer.
    const std::span<std::uint8_t> salt(sealed.data(), kBlockBytes);
    const std::span<std::uint8_t> iv(sealed.data() + kBlockBytes, kBlockBytes);
    // Salt before iv: with a repeatable source, swapping the two fills would change the output.
    random.Fill(salt);
    random.Fill(iv);
    // Declared before the cipher, so it is destroyed, and the key wiped, after the cipher is gone.
    const DerivedKey key(passPhrase, salt);
    const engine::crypto::Rijndael cipher(key.Bytes(), kBlockBytes);
    // PKCS#7 adds at least one byte: 5 bytes of text become one block of 32, and exactly 32 become
    // two.
    const auto body = engine::crypto::EncryptCbcPkcs7(cipher, iv, AsBytes(plainText));
    sealed.insert(sealed.end(), body.begin(), body.end());
    return engine::crypto::EncodeBase64(sealed);
}

std::string Security::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
    const std::vector<std::uint8_t> sealed = engine::crypto::DecodeBase64(cipherText);
    // 64 + 32 = 96 bytes, the size an empty text gives. This test comes first because the
    // subtraction below is unsigned and would wrap on shorter input, and because the spans taken
    // later need those bytes.
    if (sealed.size() < kHeaderBytes + kBlockBytes) {
        throw CryptoError(CryptoErrorKind::TooShort,
                          "too short: " + std::to_string(sealed.size()) +
                              " bytes, fewer than the 96 of salt, iv and one block");
    }
    // 100 decoded bytes leave 36 after the header, and 36 % 32 = 4, so they are refused before any
    // key is derived.
    if ((sealed.size() - kHeaderBytes) % kBlockBytes != 0) {
        throw CryptoError(CryptoErrorKind::NotWholeBlocks,
                          "not whole blocks: " + std::to_string(sealed.size() - kHeaderBytes) +
                              " bytes of cipher text after salt and iv, not a multiple of 32");
    }
    const std::span<const std::uint8_t> all(sealed);
    const DerivedKey key(passPhrase, all.first(kBlockBytes));
    const engine::crypto::Rijndael cipher(key.Bytes(), kBlockBytes);
    std::vector<std::uint8_t> plain = engine::crypto::DecryptCbcPkcs7(
        cipher, all.subspan(kBlockBytes, kBlockBytes), all.subspan(kHeaderBytes));
    std::string text = ReplaceIllFormedUtf8(plain);
    // Clears the raw decrypted bytes once text has its own copy; the returned string is the
    // caller's to look after.
    engine::crypto::Wipe(plain);
    return text;
}

// Draws 32 bytes from the generator that the two-argument Encrypt uses.
std::array<std::uint8_t, Security::Keysize / 8> Security::Generate256BitsOfRandomEntropy() {
    std::array<std::uint8_t, Keysize / 8> bytes{};
    engine::crypto::StrongRandom().Fill(bytes);
    return bytes;
}

}  // namespace Corvane
