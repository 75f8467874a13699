// The Rijndael block cipher as its authors defined it: blocks and keys of 128, 192 or 256 bits
// each, in any pairing. With a 128-bit block it is AES; our save file needs the 256-bit block,
// which AES libraries do not offer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::crypto {

class Rijndael {
public:
    static constexpr std::size_t kMaxBlockBytes = 32;

    // How the rounds are computed; every choice gives the same bytes. Fastest takes the
    // processor's AES instructions for 128- and 256-bit blocks where it has them and the tables
    // otherwise; Tables is the portable path on every processor (tests pin it to check it).
    enum class Rounds { Fastest, Tables };

    // `key` must be 16, 24 or 32 bytes and `blockBytes` 16, 24 or 32; otherwise throws CryptoError
    // (InvalidArgument). The key itself is not kept, only its schedule, which is wiped on
    // destruction.
    Rijndael(std::span<const std::uint8_t> key, std::size_t blockBytes,
             Rounds rounds = Rounds::Fastest);
    ~Rijndael();
    Rijndael(const Rijndael&) = default;
    Rijndael& operator=(const Rijndael&) = default;

    std::size_t BlockBytes() const { return std::size_t{4} * columns_; }
    int RoundCount() const { return rounds_; }
    bool UsesAesInstructions() const { return aesInstructions_; }

    // Both take and give exactly BlockBytes() bytes; `in` and `out` may be the same buffer.
    void EncryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
    void DecryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

private:
    // 15 round keys of 8 columns at most (a 256-bit block or key needs 14 rounds).
    static constexpr std::size_t kMaxScheduleWords = 15 * 8;

    int columns_;  // Nb: 4, 6 or 8
    int rounds_;   // Nr: 6 + max(Nb, Nk)
    bool aesInstructions_ = false;
    std::array<std::uint32_t, kMaxScheduleWords> encryptKeys_{};
    // Round keys of the equivalent inverse cipher, in the order deciphering uses them.
    std::array<std::uint32_t, kMaxScheduleWords> decryptKeys_{};
    // Both schedules again as bytes in state order, for the AES instructions.
    std::array<std::uint8_t, 4 * kMaxScheduleWords> encryptKeyBytes_{};
    std::array<std::uint8_t, 4 * kMaxScheduleWords> decryptKeyBytes_{};
};

}  // namespace engine::crypto
