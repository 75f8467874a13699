#include "platform/crypto/rijndael.h"

#include <string>

#include "platform/crypto/crypto_error.h"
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

struct Tables {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inverseSbox{};
    // One round of SubBytes + MixColumns for a byte in row 0; rows 1-3 use the same word rotated.
    std::array<std::uint32_t, 256> encrypt{};
    // One round of InvSubBytes + InvMixColumns, likewise.
    std::array<std::uint32_t, 256> decrypt{};
};

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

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
        t.encrypt[a] = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        const std::uint8_t v = t.inverseSbox[a];
        t.decrypt[a] = Word(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
    }
    return t;
}

constexpr Tables kTables = MakeTables();

constexpr std::uint32_t RotateRight(std::uint32_t w, int bits) {
    return (w >> bits) | (w << (32 - bits));
}

std::uint32_t SubWord(std::uint32_t w) {
    return Word(kTables.sbox[w >> 24], kTables.sbox[(w >> 16) & 0xff],
                kTables.sbox[(w >> 8) & 0xff], kTables.sbox[w & 0xff]);
}

// InvMixColumns of one column: the decrypt table undoes the S-box, so feed it S-box outputs.
std::uint32_t InverseMixColumn(std::uint32_t w) {
    const auto& d = kTables.decrypt;
    const auto& s = kTables.sbox;
    return d[s[w >> 24]] ^ RotateRight(d[s[(w >> 16) & 0xff]], 8) ^
           RotateRight(d[s[(w >> 8) & 0xff]], 16) ^ RotateRight(d[s[w & 0xff]], 24);
}

std::uint8_t Byte(std::uint32_t w, int row) {
    return static_cast<std::uint8_t>(w >> (24 - 8 * row));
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

Rijndael::Rijndael(std::span<const std::uint8_t> key, std::size_t blockBytes) {
    if (!IsRijndaelSize(key.size()) || !IsRijndaelSize(blockBytes)) {
        throw CryptoError(CryptoErrorKind::InvalidArgument,
                          "Rijndael takes keys and blocks of 16, 24 or 32 bytes, not a " +
                              std::to_string(key.size()) + "-byte key and " +
                              std::to_string(blockBytes) + "-byte block");
    }
    columns_ = static_cast<int>(blockBytes / 4);
    const int keyWords = static_cast<int>(key.size() / 4);
    rounds_ = 6 + (columns_ > keyWords ? columns_ : keyWords);
    // Row offsets of ShiftRows; the 256-bit block spreads rows 2 and 3 further.
    const std::array<int, 4> shifts =
        columns_ == 8 ? std::array<int, 4>{0, 1, 3, 4} : std::array<int, 4>{0, 1, 2, 3};
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < columns_; ++c) {
            encryptFrom_[row][c] = static_cast<std::uint8_t>((c + shifts[row]) % columns_);
            decryptFrom_[row][c] =
                static_cast<std::uint8_t>((c + columns_ - shifts[row]) % columns_);
        }
    }

    const int words = columns_ * (rounds_ + 1);
    for (int i = 0; i < keyWords; ++i) {
        encryptKeys_[i] = Word(key[4 * i], key[4 * i + 1], key[4 * i + 2], key[4 * i + 3]);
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
}

Rijndael::~Rijndael() {
    Wipe(encryptKeys_);
    Wipe(decryptKeys_);
}

void Rijndael::EncryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    CheckBlockSpans(BlockBytes(), in.size(), out.size());
    const int nb = columns_;
    std::array<std::uint32_t, 8> state{};
    std::array<std::uint32_t, 8> next{};
    for (int c = 0; c < nb; ++c) {
        state[c] = Word(in[4 * c], in[4 * c + 1], in[4 * c + 2], in[4 * c + 3]) ^ encryptKeys_[c];
    }
    const auto& e = kTables.encrypt;
    const auto& f1 = encryptFrom_[1];
    const auto& f2 = encryptFrom_[2];
    const auto& f3 = encryptFrom_[3];
    for (int round = 1; round < rounds_; ++round) {
        const std::uint32_t* key = &encryptKeys_[round * nb];
        for (int c = 0; c < nb; ++c) {
            next[c] = e[Byte(state[c], 0)] ^ RotateRight(e[Byte(state[f1[c]], 1)], 8) ^
                      RotateRight(e[Byte(state[f2[c]], 2)], 16) ^
                      RotateRight(e[Byte(state[f3[c]], 3)], 24) ^ key[c];
        }
        state = next;
    }
    const auto& s = kTables.sbox;
    const std::uint32_t* key = &encryptKeys_[rounds_ * nb];
    for (int c = 0; c < nb; ++c) {
        const std::uint32_t w = Word(s[Byte(state[c], 0)], s[Byte(state[f1[c]], 1)],
                                     s[Byte(state[f2[c]], 2)], s[Byte(state[f3[c]], 3)]) ^
                                key[c];
        for (int row = 0; row < 4; ++row) {
            out[4 * c + row] = Byte(w, row);
        }
    }
    Wipe(state);
    Wipe(next);
}

void Rijndael::DecryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    CheckBlockSpans(BlockBytes(), in.size(), out.size());
    const int nb = columns_;
    std::array<std::uint32_t, 8> state{};
    std::array<std::uint32_t, 8> next{};
    for (int c = 0; c < nb; ++c) {
        state[c] = Word(in[4 * c], in[4 * c + 1], in[4 * c + 2], in[4 * c + 3]) ^ decryptKeys_[c];
    }
    // InvShiftRows moves each row right by its offset, so each column reads from c - offset.
    const auto& d = kTables.decrypt;
    const auto& f1 = decryptFrom_[1];
    const auto& f2 = decryptFrom_[2];
    const auto& f3 = decryptFrom_[3];
    for (int round = 1; round < rounds_; ++round) {
        const std::uint32_t* key = &decryptKeys_[round * nb];
        for (int c = 0; c < nb; ++c) {
            next[c] = d[Byte(state[c], 0)] ^ RotateRight(d[Byte(state[f1[c]], 1)], 8) ^
                      RotateRight(d[Byte(state[f2[c]], 2)], 16) ^
                      RotateRight(d[Byte(state[f3[c]], 3)], 24) ^ key[c];
        }
        state = next;
    }
    const auto& v = kTables.inverseSbox;
    const std::uint32_t* key = &decryptKeys_[rounds_ * nb];
    for (int c = 0; c < nb; ++c) {
        const std::uint32_t w = Word(v[Byte(state[c], 0)], v[Byte(state[f1[c]], 1)],
                                     v[Byte(state[f2[c]], 2)], v[Byte(state[f3[c]], 3)]) ^
                                key[c];
        for (int row = 0; row < 4; ++row) {
            out[4 * c + row] = Byte(w, row);
        }
    }
    Wipe(state);
    Wipe(next);
}

}  // namespace engine::crypto
