#include "platform/crypto/rijndael.h"

#include <string>
#include <utility>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/detail/aes_rounds.h"
#include "platform/crypto/wipe.h"

namespace engine::crypto {
namespace {

// Arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1, and the tables built from it at compile
// time.
constexpr std::uint8_t Times2(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = Times2(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t RotateRight(std::uint32_t w, int bits) {
    return bits == 0 ? w : (w >> bits) | (w << (32 - bits));
}

// A whole round is four look-ups per column: table r maps the byte of row r to its share of the
// output column after SubBytes and MixColumns (or their inverses). The four tables are one table
// rotated, kept apart so that the round needs no rotations (4 KiB each way, in cache).
struct Tables {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inverseSbox{};
    std::array<std::array<std::uint32_t, 256>, 4> encrypt{};
    std::array<std::array<std::uint32_t, 256>, 4> decrypt{};
};

constexpr Tables MakeTables() {
    Tables t;
    // Walk the multiplicative group with generator 3: exp[i] = 3^i, so the inverse of 3^i is
    // 3^(255-i).
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ Times2(x));
    }
    for (int a = 0; a < 256; ++a) {
        const std::uint8_t inverse = a == 0 ? 0 : exp[(255 - log[a]) % 255];
        // The affine map: b ^ rotl(b,1) ^ rotl(b,2) ^ rotl(b,3) ^ rotl(b,4) ^ 0x63.
        std::uint8_t s = inverse;
        for (int r = 1; r <= 4; ++r) {
            s ^= static_cast<std::uint8_t>((inverse << r) | (inverse >> (8 - r)));
        }
        s ^= 0x63;
        t.sbox[a] = s;
        t.inverseSbox[s] = static_cast<std::uint8_t>(a);
    }
    for (int a = 0; a < 256; ++a) {
        const std::uint8_t s = t.sbox[a];
        const std::uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        const std::uint8_t v = t.inverseSbox[a];
        const std::uint32_t d =
            Word(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
        for (int row = 0; row < 4; ++row) {
            t.encrypt[row][a] = RotateRight(e, 8 * row);
            t.decrypt[row][a] = RotateRight(d, 8 * row);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();

constexpr std::uint8_t Byte(std::uint32_t w, int row) {
    return static_cast<std::uint8_t>(w >> (24 - 8 * row));
}

std::uint32_t SubWord(std::uint32_t w) {
    const auto& s = kTables.sbox;
    return Word(s[Byte(w, 0)], s[Byte(w, 1)], s[Byte(w, 2)], s[Byte(w, 3)]);
}

// InvMixColumns of one column: the decrypt tables undo the S-box, so feed them S-box outputs.
std::uint32_t InverseMixColumn(std::uint32_t w) {
    const auto& d = kTables.decrypt;
    const auto& s = kTables.sbox;
    return d[0][s[Byte(w, 0)]] ^ d[1][s[Byte(w, 1)]] ^ d[2][s[Byte(w, 2)]] ^ d[3][s[Byte(w, 3)]];
}

std::uint32_t Load(const std::uint8_t* p) {
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(std::uint32_t w, std::uint8_t* p) {
    p[0] = Byte(w, 0);
    p[1] = Byte(w, 1);
    p[2] = Byte(w, 2);
    p[3] = Byte(w, 3);
}

// ShiftRows moves row r left by Offset(r) columns; the 256-bit block spreads rows 2 and 3 further.
template <int Nb>
constexpr int Offset(int row) {
    constexpr std::array<int, 4> kNarrow{0, 1, 2, 3};
    constexpr std::array<int, 4> kWide{0, 1, 3, 4};
    return Nb == 8 ? kWide[row] : kNarrow[row];
}

// Column c of the next state reads row r from column c + Offset(r) when enciphering and from
// c - Offset(r) when deciphering. The block size is a template argument so that every index is a
// constant: the columns unroll and the state stays in registers.
template <int Nb, bool Inverse>
constexpr int From(int column, int row) {
    return Inverse ? (column + Nb - Offset<Nb>(row)) % Nb : (column + Offset<Nb>(row)) % Nb;
}

// Inlined into the loop of rounds, so that the state stays in registers: as a call of its own the
// round stored the state and read it back a byte at a time, a third slower.
template <int Nb, bool Inverse, std::size_t... C>
[[gnu::always_inline]] inline void Round(const std::uint32_t* a, std::uint32_t* b,
                                         const std::uint32_t* key, std::index_sequence<C...>) {
    const auto& t = Inverse ? kTables.decrypt : kTables.encrypt;
    ((b[C] = t[0][Byte(a[C], 0)] ^ t[1][Byte(a[From<Nb, Inverse>(C, 1)], 1)] ^
             t[2][Byte(a[From<Nb, Inverse>(C, 2)], 2)] ^ t[3][Byte(a[From<Nb, Inverse>(C, 3)], 3)] ^
             key[C]),
     ...);
}

template <int Nb, bool Inverse, std::size_t... C>
void LastRound(const std::uint32_t* a, std::uint8_t* out, const std::uint32_t* key,
               std::index_sequence<C...>) {
    const auto& s = Inverse ? kTables.inverseSbox : kTables.sbox;
    (Store(Word(s[Byte(a[C], 0)], s[Byte(a[From<Nb, Inverse>(C, 1)], 1)],
                s[Byte(a[From<Nb, Inverse>(C, 2)], 2)], s[Byte(a[From<Nb, Inverse>(C, 3)], 3)]) ^
               key[C],
           out + 4 * C),
     ...);
}

// `keys` holds (rounds + 1) * Nb words in the order this direction uses them. Two rounds per
// pass so that the state moves between two arrays without a copy; the round count (10, 12 or 14)
// leaves an odd number of middle rounds, hence the one before the loop.
template <int Nb, bool Inverse>
void Cipher(const std::uint32_t* keys, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    constexpr auto kColumns = std::make_index_sequence<Nb>{};
    std::uint32_t a[Nb];
    std::uint32_t b[Nb];
    for (int c = 0; c < Nb; ++c) {
        a[c] = Load(in + 4 * c) ^ keys[c];
    }
    Round<Nb, Inverse>(a, b, keys + Nb, kColumns);
    const std::uint32_t* key = keys + 2 * Nb;
    for (int round = 2; round < rounds; round += 2, key += 2 * Nb) {
        Round<Nb, Inverse>(b, a, key, kColumns);
        Round<Nb, Inverse>(a, b, key + Nb, kColumns);
    }
    LastRound<Nb, Inverse>(b, out, key, kColumns);
}

bool IsRijndaelSize(std::size_t bytes) {
    return bytes == 16 || bytes == 24 || bytes == 32;
}

void CheckBlockSpans(std::size_t block, std::size_t in, std::size_t out) {
    if (in != block || out != block) {
        throw CryptoError(CryptoErrorKind::InvalidArgument,
                          "Rijndael block of " + std::to_string(block) + " bytes given " +
                              std::to_string(in) + " in, " + std::to_string(out) + " out");
    }
}

}  // namespace

Rijndael::Rijndael(std::span<const std::uint8_t> key, std::size_t blockBytes, Rounds rounds) {
    if (!IsRijndaelSize(key.size()) || !IsRijndaelSize(blockBytes)) {
        throw CryptoError(CryptoErrorKind::InvalidArgument,
                          "Rijndael takes keys and blocks of 16, 24 or 32 bytes, not a " +
                              std::to_string(key.size()) + "-byte key and " +
                              std::to_string(blockBytes) + "-byte block");
    }
    columns_ = static_cast<int>(blockBytes / 4);
    const int keyWords = static_cast<int>(key.size() / 4);
    rounds_ = 6 + (columns_ > keyWords ? columns_ : keyWords);

    const int words = columns_ * (rounds_ + 1);
    for (int i = 0; i < keyWords; ++i) {
        encryptKeys_[i] = Load(&key[4 * static_cast<std::size_t>(i)]);
    }
    std::uint8_t roundConstant = 1;
    for (int i = keyWords; i < words; ++i) {
        std::uint32_t t = encryptKeys_[i - 1];
        if (i % keyWords == 0) {
            t = SubWord((t << 8) | (t >> 24)) ^ (std::uint32_t{roundConstant} << 24);
            roundConstant = Times2(roundConstant);
        } else if (keyWords > 6 && i % keyWords == 4) {
            t = SubWord(t);
        }
        encryptKeys_[i] = encryptKeys_[i - keyWords] ^ t;
    }

    for (int round = 0; round <= rounds_; ++round) {
        for (int c = 0; c < columns_; ++c) {
            const std::uint32_t w = encryptKeys_[(rounds_ - round) * columns_ + c];
            const bool outer = round == 0 || round == rounds_;
            decryptKeys_[round * columns_ + c] = outer ? w : InverseMixColumn(w);
        }
    }

    aesInstructions_ = rounds == Rounds::Fastest && columns_ != 6 && detail::HasAesRounds();
    if (aesInstructions_) {
        for (int i = 0; i < words; ++i) {
            Store(encryptKeys_[i], &encryptKeyBytes_[4 * static_cast<std::size_t>(i)]);
            Store(decryptKeys_[i], &decryptKeyBytes_[4 * static_cast<std::size_t>(i)]);
        }
    }
}

Rijndael::~Rijndael() {
    Wipe(encryptKeys_);
    Wipe(decryptKeys_);
    Wipe(encryptKeyBytes_);
    Wipe(decryptKeyBytes_);
}

// The state lives in registers and on this call's stack only, and is the output's own bytes by
// the end, so there is nothing of it left to wipe.
void Rijndael::EncryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    CheckBlockSpans(BlockBytes(), in.size(), out.size());
    if (aesInstructions_) {
        detail::AesRoundsEncrypt(encryptKeyBytes_.data(), columns_, rounds_, in.data(), out.data());
        return;
    }
    switch (columns_) {
        case 4:
            Cipher<4, false>(encryptKeys_.data(), rounds_, in.data(), out.data());
            break;
        case 6:
            Cipher<6, false>(encryptKeys_.data(), rounds_, in.data(), out.data());
            break;
        default:
            Cipher<8, false>(encryptKeys_.data(), rounds_, in.data(), out.data());
            break;
    }
}

void Rijndael::DecryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    CheckBlockSpans(BlockBytes(), in.size(), out.size());
    if (aesInstructions_) {
        detail::AesRoundsDecrypt(decryptKeyBytes_.data(), columns_, rounds_, in.data(), out.data());
        return;
    }
    switch (columns_) {
        case 4:
            Cipher<4, true>(decryptKeys_.data(), rounds_, in.data(), out.data());
            break;
        case 6:
            Cipher<6, true>(decryptKeys_.data(), rounds_, in.data(), out.data());
            break;
        default:
            Cipher<8, true>(decryptKeys_.data(), rounds_, in.data(), out.data());
            break;
    }
}

}  // namespace engine::crypto
