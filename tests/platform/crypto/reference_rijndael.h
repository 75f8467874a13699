// Rijndael written the slow way, straight from its authors' definition: the state a 4 × Nb byte
// matrix, the S-box computed from field inverses, each step a loop of its own. It
// shares no code and no table with the cipher it checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::crypto::reference {

inline std::uint8_t Times2(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0));
}

inline std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit & 1) != 0) {
            product ^= a;
        }
        a = Times2(a);
    }
    return product;
}

// The S-box from its definition: the field inverse, then the affine map.
inline std::uint8_t ComputeSubByte(std::uint8_t a) {
    std::uint8_t inverse = 0;  // 0 has no inverse and maps to 0
    for (int candidate = 1; a != 0 && candidate < 256; ++candidate) {
        if (Multiply(a, static_cast<std::uint8_t>(candidate)) == 1) {
            inverse = static_cast<std::uint8_t>(candidate);
        }
    }
    std::uint8_t out = 0x63;
    for (int bit = 0; bit < 8; ++bit) {
        const int b = (inverse >> bit ^ inverse >> ((bit + 4) % 8) ^ inverse >> ((bit + 5) % 8) ^
                       inverse >> ((bit + 6) % 8) ^ inverse >> ((bit + 7) % 8)) &
                      1;
        out = static_cast<std::uint8_t>(out ^ (b << bit));
    }
    return out;
}

// Computed once per test program: the search for the inverse is too slow to repeat per byte.
struct Boxes {
    std::uint8_t forward[256];
    std::uint8_t inverse[256];
    Boxes() {
        for (int a = 0; a < 256; ++a) {
            forward[a] = ComputeSubByte(static_cast<std::uint8_t>(a));
            inverse[forward[a]] = static_cast<std::uint8_t>(a);
        }
    }
};

inline const Boxes& TheBoxes() {
    static const Boxes boxes;
    return boxes;
}

inline std::uint8_t SubByte(std::uint8_t a) {
    return TheBoxes().forward[a];
}

inline std::uint8_t InverseSubByte(std::uint8_t a) {
    return TheBoxes().inverse[a];
}

class Rijndael {
public:
    Rijndael(const std::vector<std::uint8_t>& key, std::size_t blockBytes)
        : nb_(static_cast<int>(blockBytes / 4)) {
        const int nk = static_cast<int>(key.size() / 4);
        rounds_ = 6 + (nb_ > nk ? nb_ : nk);
        // The expanded key as bytes, four to a word.
        std::vector<std::uint8_t> w(key);
        std::uint8_t rcon = 1;
        for (int i = nk; i < nb_ * (rounds_ + 1); ++i) {
            std::uint8_t t[4];
            for (int j = 0; j < 4; ++j) {
                t[j] = w[static_cast<std::size_t>(4 * (i - 1) + j)];
            }
            if (i % nk == 0) {
                const std::uint8_t first = t[0];
                t[0] = static_cast<std::uint8_t>(SubByte(t[1]) ^ rcon);
                t[1] = SubByte(t[2]);
                t[2] = SubByte(t[3]);
                t[3] = SubByte(first);
                rcon = Times2(rcon);
            } else if (nk > 6 && i % nk == 4) {
                for (auto& b : t) {
                    b = SubByte(b);
                }
            }
            for (int j = 0; j < 4; ++j) {
                w.push_back(w[static_cast<std::size_t>(4 * (i - nk) + j)] ^ t[j]);
            }
        }
        schedule_ = w;
    }

    std::vector<std::uint8_t> Encrypt(std::vector<std::uint8_t> state) const {
        AddRoundKey(state, 0);
        for (int round = 1; round <= rounds_; ++round) {
            for (auto& b : state) {
                b = SubByte(b);
            }
            ShiftRows(state, false);
            if (round != rounds_) {
                MixColumns(state, {2, 3, 1, 1});
            }
            AddRoundKey(state, round);
        }
        return state;
    }

    std::vector<std::uint8_t> Decrypt(std::vector<std::uint8_t> state) const {
        AddRoundKey(state, rounds_);
        for (int round = rounds_ - 1; round >= 0; --round) {
            ShiftRows(state, true);
            for (auto& b : state) {
                b = InverseSubByte(b);
            }
            AddRoundKey(state, round);
            if (round != 0) {
                MixColumns(state, {14, 11, 13, 9});
            }
        }
        return state;
    }

private:
    // Byte r of column c sits at 4c + r, as the block arrives.
    void AddRoundKey(std::vector<std::uint8_t>& state, int round) const {
        for (std::size_t i = 0; i < state.size(); ++i) {
            state[i] ^= schedule_[static_cast<std::size_t>(round * nb_ * 4) + i];
        }
    }

    void ShiftRows(std::vector<std::uint8_t>& state, bool inverse) const {
        const int offsets[4] = {0, 1, nb_ == 8 ? 3 : 2, nb_ == 8 ? 4 : 3};
        const std::vector<std::uint8_t> before = state;
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < nb_; ++c) {
                const int from = inverse ? (c - offsets[r] + nb_) % nb_ : (c + offsets[r]) % nb_;
                state[static_cast<std::size_t>(4 * c + r)] =
                    before[static_cast<std::size_t>(4 * from + r)];
            }
        }
    }

    // Multiplies each column by the circulant matrix whose first row is `row`.
    void MixColumns(std::vector<std::uint8_t>& state, const std::vector<std::uint8_t>& row) const {
        for (int c = 0; c < nb_; ++c) {
            std::uint8_t column[4];
            for (int r = 0; r < 4; ++r) {
                column[r] = state[static_cast<std::size_t>(4 * c + r)];
            }
            for (int r = 0; r < 4; ++r) {
                std::uint8_t sum = 0;
                for (int k = 0; k < 4; ++k) {
                    sum ^= Multiply(row[static_cast<std::size_t>((k - r + 4) % 4)], column[k]);
                }
                state[static_cast<std::size_t>(4 * c + r)] = sum;
            }
        }
    }

    int nb_;
    int rounds_ = 0;
    std::vector<std::uint8_t> schedule_;
};

}  // namespace engine::crypto::reference
