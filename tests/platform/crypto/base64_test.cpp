/*
 * These tests hold the Base64 encoder and decoder to fixed examples, to OpenSSL and to a list of
 * malformed texts. Encoding has to give one exact text, while decoding also accepts white space
 * and unused low bits that are set. A refusal has to carry the right error kind and a message that
 * points at the cause.
 */
#include "platform/crypto/base64.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"

#include "tests/support/hex.h"

namespace engine::crypto {
namespace {

using testing_support::Bytes;

// In the lenient cases further down, base64 is only decoded, because encoding the bytes again
// would give a different text.
struct TextCase {
    std::string base64;
    std::string bytes;
};

TEST(Base64, EncodesAndDecodesTheStandardExamples) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"+/+/", "\xfb\xff\xbf"},  // the two characters where alphabets differ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(Bytes(c.bytes)), c.base64) << c.bytes;
        EXPECT_EQ(DecodeBase64(c.base64), Bytes(c.bytes)) << c.base64;
    }
}

TEST(Base64, MatchesOpenSslOnEveryLengthAndByte) {
    SeededRandom random(7);
    for (std::size_t length = 0; length <= 200; ++length) {
        std::vector<std::uint8_t> bytes(length);
        random.Fill(bytes);
        // Every 3 bytes, or part of them, give 4 characters, and EVP_EncodeBlock also writes a
        // terminating NUL: 4 bytes need 4 * 2 + 1 = 9. Its return value leaves the NUL out, so the
        // resize below drops it.
        std::string expected(4 * ((length + 2) / 3) + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                            bytes.data(), static_cast<int>(length));
        expected.resize(static_cast<std::size_t>(written));
        const std::string encoded = EncodeBase64(bytes);
        // ASSERT ends the test at the first length that differs, so one fault does not produce a
        // failure for every longer input.
        ASSERT_EQ(encoded, expected) << "length " << length;
        ASSERT_EQ(DecodeBase64(encoded), bytes) << "length " << length;
    }
}

TEST(Base64, SkipsWhiteSpaceAnywhereAndIgnoresUnusedLowBits) {
    // In "Zh==", Z is 25 and h is 33, that is 011001 100001. The first eight bits make 0x66, 'f',
    // and the last four, 0001, are dropped.
    const std::vector<TextCase> cases = {
        {"Zm9v\r\nYmFy\n", "foobar"},
        {" \tZm 9v\tYg\r= =\n ", "foob"},
        {"\n\n", ""},
        {"Zh==", "f"},   // 'h' leaves a low bit set that 'g' would clear
        {"Zm9=", "fo"},  // likewise '9' for '8'
        {"//8/", "\xff\xff\x3f"},
        {"/w==", "\xff"},
        {"/////w==", "\xff\xff\xff\xff"},
        {"/////x==", "\xff\xff\xff\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeBase64(c.base64), Bytes(c.bytes)) << '"' << c.base64 << '"';
    }
}

struct ErrorCase {
    std::string base64;
    CryptoErrorKind kind;
    std::string mentions;  // the message must name what was wrong
};

TEST(Base64, RejectsMalformedTextWithAnErrorThatSaysWhy) {
    // The cases also fix which error wins. "Zm9v." has a bad length too but is reported for its
    // character, while "Zm9vYmFy=" is reported for its length and not its padding. A vertical tab
    // does not count as white space, and the text with a NUL needs its explicit length to keep it.
    const std::vector<ErrorCase> cases = {
        {"Zm9", CryptoErrorKind::Base64Length, "3 characters"},
        {"Zg=", CryptoErrorKind::Base64Length, "3 characters"},
        {"Zm9vY", CryptoErrorKind::Base64Length, "5 characters"},
        {"Zm9vYmFy=", CryptoErrorKind::Base64Length, "9 characters"},
        {"Zg", CryptoErrorKind::Base64Length, "padding missing"},
        {"Z===", CryptoErrorKind::Base64Padding, "3 '='"},
        {"====", CryptoErrorKind::Base64Padding, "4 '='"},
        {"Zg==Zg==", CryptoErrorKind::Base64Padding, "offset 4"},
        {"Zm=v", CryptoErrorKind::Base64Padding, "offset 2"},
        {"Zm9-", CryptoErrorKind::Base64Character, "'-' at offset 3"},
        {"Zm9_", CryptoErrorKind::Base64Character, "'_' at offset 3"},
        {"Zm9v.", CryptoErrorKind::Base64Character, "'.' at offset 4"},
        {"Zm9v\v", CryptoErrorKind::Base64Character, "byte 0x0b at offset 4"},
        {std::string("Zm\0v", 4), CryptoErrorKind::Base64Character, "byte 0x00 at offset 2"},
        {"Zm9\xc3\xa9", CryptoErrorKind::Base64Character, "byte 0xc3 at offset 3"},
        {"\xef\xbb\xbfZm9v", CryptoErrorKind::Base64Character, "byte 0xef at offset 0"},
    };
    for (const auto& c : cases) {
        // The exception is caught by hand because its kind and its message are both examined.
        // Reaching the line after the call means the malformed text was accepted.
        try {
            DecodeBase64(c.base64);
            ADD_FAILURE() << "accepted \"" << c.base64 << '"';
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.Kind(), c.kind) << '"' << c.base64 << "\": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
                << '"' << c.base64 << "\": " << error.what();
        }
    }
}

}  // namespace
}  // namespace engine::crypto
