/*
 * Checks Security against recorded vectors, round trips, expected sizes and damaged input. The
 * sealed form these tests rely on is Base64 over 32 salt bytes, 32 iv bytes and ciphertext in
 * 32-byte blocks. Tests that need repeatable output pass Encrypt a ReplayRandom or SeededRandom,
 * while the freshness test leaves that argument out. The vector files are read at run time from
 * the shared folder, and their records hold either hex values or the names of save files.
 */
#include "game/data/security.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/crypto/base64.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/deterministic_random.h"
#include "platform/crypto/kdf.h"

#include "tests/support/hex.h"

namespace Corvane {
namespace {

using engine::crypto::CryptoError;
using engine::crypto::CryptoErrorKind;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ToHex;

const std::string kVectors = std::string(NOUGHTS_SHARED_DIR) + "/vectors/";

// Binary mode keeps line endings as stored, because callers compare the text byte for byte. No
// test catches the exception, so a missing file fails the test that asked for it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file that cannot be opened gives an empty list, since getline fails at once. Callers assert
// that the list is not empty, or a wrong path would pass without checking one case. Malformed JSON
// throws from parse.
std::vector<nlohmann::json> ReadJsonLines(const std::string& name) {
    std::vector<nlohmann::json> records;
    std::ifstream in(kVectors + name);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            records.push_back(nlohmann::json::parse(line));
        }
    }
    return records;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string Label(const nlohmann::json& record) {
    return record.at("id").get<std::string>() + " (" + record.at("note").get<std::string>() + ")";
}

TEST(Security, MeetsEveryKnownAnswerCase) {
    const auto cases = ReadJsonLines("kat.jsonl");
    ASSERT_FALSE(cases.empty()) << "no cases in " << kVectors << "kat.jsonl";
    for (const auto& c : cases) {
        const std::string pass = c.at("pass");
        const auto salt = FromHex(c.at("salt_hex").get<std::string>());
        const auto iv = FromHex(c.at("iv_hex").get<std::string>());
        const std::string plain = AsText(FromHex(c.at("plain_hex").get<std::string>()));
        const std::string expected = c.at("expected_b64");

        // The key is compared before anything is sealed, so a wrong derivation can be told from a
        // cipher fault. Keysize counts bits and the function takes bytes, hence the division by 8.
        EXPECT_EQ(ToHex(engine::crypto::Pbkdf2HmacSha1(
                      Bytes(pass), salt, Security::DerivationIterations, Security::Keysize / 8)),
                  c.at("key_hex").get<std::string>())
            << Label(c);

        // ReplayRandom hands these bytes back in order, so the join has to follow the order in
        // which Encrypt draws them: salt, then iv. Nothing may remain afterwards, or Encrypt drew
        // less than was recorded.
        std::vector<std::uint8_t> saltThenIv = salt;
        saltThenIv.insert(saltThenIv.end(), iv.begin(), iv.end());
        engine::crypto::ReplayRandom random(saltThenIv);
        const std::string sealed = Security::Encrypt(plain, pass, random);
        EXPECT_EQ(random.Remaining(), 0u) << Label(c);
        EXPECT_EQ(sealed, expected) << Label(c);
        // Tells a block-cipher fault from one in the layout or the Base64.
        const auto decoded = engine::crypto::DecodeBase64(sealed);
        // A subspan offset past the end is undefined behaviour, so it is capped at the decoded
        // size. Output shorter than 64 bytes then compares as an empty ciphertext and fails in the
        // normal way.
        EXPECT_EQ(ToHex(std::span(decoded).subspan(std::min<std::size_t>(64, decoded.size()))),
                  c.at("ciphertext_hex").get<std::string>())
            << Label(c);

        EXPECT_EQ(Security::Decrypt(expected, pass), plain) << Label(c);
    }
}

TEST(Security, DecryptsEverySaveFileToItsExactText) {
    const auto cases = ReadJsonLines("files.jsonl");
    ASSERT_FALSE(cases.empty()) << "no cases in " << kVectors << "files.jsonl";
    for (const auto& c : cases) {
        const std::string save = ReadFile(kVectors + c.at("file").get<std::string>());
        const std::string plain = ReadFile(kVectors + c.at("plain_file").get<std::string>());
        try {
            EXPECT_EQ(Security::Decrypt(save, c.at("pass").get<std::string>()), plain) << Label(c);
        } catch (const CryptoError& error) {
            ADD_FAILURE() << Label(c) << ": " << error.what();
        }
    }
}

TEST(Security, DrawsAFreshSaltAndIvForEveryText) {
    const std::string text = R"({"nCoins":0,"level":1})";
    const auto first = engine::crypto::DecodeBase64(Security::Encrypt(text, "Tovi5086"));
    const auto second = engine::crypto::DecodeBase64(Security::Encrypt(text, "Tovi5086"));
    ASSERT_EQ(first.size(), second.size());
    const std::span a(first);
    const std::span b(second);
    // Bytes 0 to 31 are the salt and 32 to 63 the iv. They are compared separately because a
    // change in either one would hide a repeat of the other.
    EXPECT_NE(ToHex(a.first(32)), ToHex(b.first(32))) << "same salt";
    EXPECT_NE(ToHex(a.subspan(32, 32)), ToHex(b.subspan(32, 32))) << "same iv";
    EXPECT_EQ(Security::Decrypt(engine::crypto::EncodeBase64(first), "Tovi5086"), text);
    EXPECT_EQ(Security::Decrypt(engine::crypto::EncodeBase64(second), "Tovi5086"), text);
}

TEST(Security, GrowsByWholeBlocksOfPadding) {
    struct Case {
        std::size_t plainBytes;
        std::size_t base64Chars;
    };
    engine::crypto::SeededRandom random(1);
    // Padding adds 1 to 32 bytes, so a text that already fills a block gains a whole one. For 31
    // bytes the total is 32 + 32 + 32 = 96, or 128 characters. For 32 bytes it is 128, which takes
    // 43 groups of four, or 172 characters.
    for (const auto& c : std::vector<Case>{{0, 128}, {31, 128}, {32, 172}, {63, 172}, {64, 216}}) {
        const std::string sealed = Security::Encrypt(std::string(c.plainBytes, 'x'), "p", random);
        EXPECT_EQ(sealed.size(), c.base64Chars) << c.plainBytes << " bytes";
        EXPECT_EQ(sealed.find('\n'), std::string::npos);
    }
    const std::string whole = Security::Encrypt(std::string(32, 'x'), "p", random);
    EXPECT_EQ(whole.find('='), 171u) << "128 bytes end in exactly one '='";
}

TEST(Security, ReadsSavesWithLineBreaksAndSurroundingSpace) {
    const std::string save = ReadFile(kVectors + "saves/02-level57-three-skins.sav");
    std::string wrapped = " \r\n";
    for (std::size_t at = 0; at < save.size(); at += 76) {
        wrapped += save.substr(at, 76) + "\r\n";
    }
    EXPECT_EQ(Security::Decrypt(wrapped, "Tovi5086"),
              ReadFile(kVectors + "saves/02-level57-three-skins.json"));
}

TEST(Security, RefusesUnreadableTextWithAKindThatSaysWhy) {
    const std::string save = ReadFile(kVectors + "saves/01-fresh-level1.sav");  // 192 bytes
    const auto bytes = engine::crypto::DecodeBase64(save);
    auto encode = [](std::vector<std::uint8_t> b) { return engine::crypto::EncodeBase64(b); };
    auto flipped = [&](std::size_t at) {
        auto b = bytes;
        b[at] ^= 0x01;
        return encode(b);
    };
    struct Case {
        std::string name;
        std::string text;
        std::string pass;
        CryptoErrorKind kind;
    };
    // The smallest accepted input is 96 bytes: salt, iv and one block. So 95 is too short, while
    // 97 is long enough but leaves 33 bytes of ciphertext, not a whole number of blocks. Cutting
    // four characters from the save drops three bytes, from 192 to 189, and leaves 125. Four bytes
    // encode to eight characters, and keeping six gives a length that is not a multiple of four.
    const std::vector<Case> cases = {
        {"not Base64", "<save>not one</save>", "Tovi5086", CryptoErrorKind::Base64Character},
        {"URL-safe alphabet", save.substr(0, 40) + "-_" + save.substr(42), "Tovi5086",
         CryptoErrorKind::Base64Character},
        {"padding stripped", encode({1, 2, 3, 4}).substr(0, 6), "Tovi5086",
         CryptoErrorKind::Base64Length},
        {"data after padding", encode({1}) + save, "Tovi5086", CryptoErrorKind::Base64Padding},
        {"empty file", "", "Tovi5086", CryptoErrorKind::TooShort},
        {"salt and iv only", encode(std::vector<std::uint8_t>(64)), "Tovi5086",
         CryptoErrorKind::TooShort},
        {"95 bytes", encode(std::vector<std::uint8_t>(95)), "Tovi5086", CryptoErrorKind::TooShort},
        {"97 bytes", encode(std::vector<std::uint8_t>(97)), "Tovi5086",
         CryptoErrorKind::NotWholeBlocks},
        {"truncated save", save.substr(0, save.size() - 4), "Tovi5086",
         CryptoErrorKind::NotWholeBlocks},
        {"other pass phrase", save, "Tovi5087", CryptoErrorKind::BadPadding},
        {"empty pass phrase", save, "", CryptoErrorKind::BadPadding},
        {"last block altered", flipped(bytes.size() - 1), "Tovi5086", CryptoErrorKind::BadPadding},
        {"salt altered", flipped(0), "Tovi5086", CryptoErrorKind::BadPadding},
    };
    for (const auto& c : cases) {
        try {
            const std::string text = Security::Decrypt(c.text, c.pass);
            ADD_FAILURE() << c.name << ": accepted, gave \"" << text << '"';
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.Kind(), c.kind) << c.name << ": " << error.what();
        }
    }
}

TEST(Security, WrongPassPhrasesFailThePaddingCheckAlmostAlways) {
    engine::crypto::SeededRandom random(3);
    int paddingErrors = 0;
    constexpr int kTrials = 40;
    for (int i = 0; i < kTrials; ++i) {
        const std::string sealed =
            Security::Encrypt("record " + std::to_string(i), "right", random);
        // A wrong key can produce valid padding by chance, and Decrypt then returns text instead
        // of throwing. Such a trial only has to differ from the record and is not counted.
        try {
            EXPECT_NE(Security::Decrypt(sealed, "wrong"), "record " + std::to_string(i));
        } catch (const CryptoError& error) {
            paddingErrors += error.Kind() == CryptoErrorKind::BadPadding ? 1 : 0;
        }
    }
    // A random last block ends in valid padding about once in 250 tries.
    EXPECT_GE(paddingErrors, kTrials - 2);
}

TEST(Security, AlteredEarlyBlocksGoUndetected) {
    // No authentication: damage outside the last block leaves the padding valid, so the caller's
    // parser is what must reject the result.
    const std::string save = ReadFile(kVectors + "saves/01-fresh-level1.sav");
    auto bytes = engine::crypto::DecodeBase64(save);
    // Offset 64 is the first ciphertext byte, just past the salt and iv. The key therefore stays
    // right, and the change lands in the first of the save's four blocks while the padding sits in
    // the last.
    bytes[64] ^= 0x01;
    const std::string text = Security::Decrypt(engine::crypto::EncodeBase64(bytes), "Tovi5086");
    EXPECT_NE(text, ReadFile(kVectors + "saves/01-fresh-level1.json"));
}

TEST(Security, ReturnsIllFormedUtf8AsReplacementCharacters) {
    const std::string r = "\xef\xbf\xbd";
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    // r is U+FFFD in UTF-8. A sequence that is merely cut short gives one r, as E2 82 before 'z'
    // does. Where the second byte cannot follow the lead, every byte gets its own: E0 needs A0 to
    // BF next, so E0 80 AF gives three.
    const std::vector<Case> cases = {
        {"well-formed", "Zo\xc3\xab \xf0\x9f\x90\xb1 \xe4\xb8\xad",
         "Zo\xc3\xab \xf0\x9f\x90\xb1 \xe4\xb8\xad"},
        {"lone continuation", "a\x80z", "a" + r + "z"},
        {"invalid lead bytes", "\xc0\xc1\xf5\xff", r + r + r + r},
        {"overlong slash", "\xc0\xaf", r + r},
        {"overlong three-byte", "\xe0\x80\xaf", r + r + r},
        {"surrogate", "\xed\xa0\x80", r + r + r},
        {"past U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"truncated three-byte", "\xe2\x82z", r + "z"},
        {"truncated at the end", "ok\xf0\x9f\x90", "ok" + r},
        {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    engine::crypto::SeededRandom random(4);
    for (const auto& c : cases) {
        EXPECT_EQ(Security::Decrypt(Security::Encrypt(c.bytes, "p", random), "p"), c.text)
            << c.name;
    }
}

TEST(Security, EntropyIs32FreshBytes) {
    EXPECT_NE(Security::Generate256BitsOfRandomEntropy(),
              Security::Generate256BitsOfRandomEntropy());
}

}  // namespace
}  // namespace Corvane
