#include "platform/crypto/detail/aes_rounds.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOUGHTS_AES_ROUNDS 1
#endif

namespace engine::crypto::detail {

#if NOUGHTS_AES_ROUNDS
namespace {

// Row offsets of the eight-column ShiftRows.
constexpr std::array<int, 4> kWideOffsets{0, 1, 3, 4};

// The instruction shifts row r of each half left by r (right by r when deciphering). Before it,
// half h must hold at local column c, row r, the byte that the eight-column shift wants there after
// the four-column one: column 4h + (c -/+ r) +/- offset(r). For every row those are four
// consecutive columns, so each half takes each local byte position from exactly one of the two
// halves: a blend (which half, per position; the other half takes the other) and then one shuffle
// within the half, the same for both halves.
struct Shuffle {
    std::array<std::uint8_t, 16> blend{};   // 0x80: take this position from the other half
    std::array<std::uint8_t, 16> within{};  // source position inside the blended half
};

constexpr Shuffle MakeShuffle(bool inverse) {
    Shuffle s;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const int local = inverse ? (c + r) % 4 : (c - r + 4) % 4;
            const int offset = kWideOffsets[static_cast<std::size_t>(r)];
            const int column = inverse ? (local - offset + 8) % 8 : (local + offset) % 8;
            const int position = 4 * (column % 4) + r;
            s.within[static_cast<std::size_t>(4 * c + r)] = static_cast<std::uint8_t>(position);
            s.blend[static_cast<std::size_t>(position)] = column >= 4 ? 0x80 : 0x00;
        }
    }
    return s;
}

constexpr Shuffle kEncryptShuffle = MakeShuffle(false);
constexpr Shuffle kDecryptShuffle = MakeShuffle(true);

#define NOUGHTS_AES_TARGET __attribute__((target("aes,sse4.1")))

NOUGHTS_AES_TARGET __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

NOUGHTS_AES_TARGET void Store(__m128i v, std::uint8_t* p) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

template <bool Inverse>
NOUGHTS_AES_TARGET void Narrow(const std::uint8_t* keys, int rounds, const std::uint8_t* in,
                               std::uint8_t* out) {
    __m128i state = _mm_xor_si128(Load(in), Load(keys));
    for (int round = 1; round < rounds; ++round) {
        state = Inverse ? _mm_aesdec_si128(state, Load(keys + 16 * round))
                        : _mm_aesenc_si128(state, Load(keys + 16 * round));
    }
    state = Inverse ? _mm_aesdeclast_si128(state, Load(keys + 16 * rounds))
                    : _mm_aesenclast_si128(state, Load(keys + 16 * rounds));
    Store(state, out);
}

template <bool Inverse>
NOUGHTS_AES_TARGET void Wide(const std::uint8_t* keys, int rounds, const std::uint8_t* in,
                             std::uint8_t* out) {
    const Shuffle& shuffle = Inverse ? kDecryptShuffle : kEncryptShuffle;
    const __m128i blend = Load(shuffle.blend.data());
    const __m128i within = Load(shuffle.within.data());
    __m128i left = _mm_xor_si128(Load(in), Load(keys));
    __m128i right = _mm_xor_si128(Load(in + 16), Load(keys + 16));
    for (int round = 1; round <= rounds; ++round) {
        const __m128i newLeft = _mm_shuffle_epi8(_mm_blendv_epi8(left, right, blend), within);
        const __m128i newRight = _mm_shuffle_epi8(_mm_blendv_epi8(right, left, blend), within);
        const __m128i keyLeft = Load(keys + 32 * round);
        const __m128i keyRight = Load(keys + 32 * round + 16);
        if (round < rounds) {
            left =
                Inverse ? _mm_aesdec_si128(newLeft, keyLeft) : _mm_aesenc_si128(newLeft, keyLeft);
            right = Inverse ? _mm_aesdec_si128(newRight, keyRight)
                            : _mm_aesenc_si128(newRight, keyRight);
        } else {
            left = Inverse ? _mm_aesdeclast_si128(newLeft, keyLeft)
                           : _mm_aesenclast_si128(newLeft, keyLeft);
            right = Inverse ? _mm_aesdeclast_si128(newRight, keyRight)
                            : _mm_aesenclast_si128(newRight, keyRight);
        }
    }
    Store(left, out);
    Store(right, out + 16);
}

}  // namespace

bool HasAesRounds() {
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has;
}

void AesRoundsEncrypt(const std::uint8_t* keys, int columns, int rounds, const std::uint8_t* in,
                      std::uint8_t* out) {
    if (columns == 8) {
        Wide<false>(keys, rounds, in, out);
    } else {
        Narrow<false>(keys, rounds, in, out);
    }
}

void AesRoundsDecrypt(const std::uint8_t* keys, int columns, int rounds, const std::uint8_t* in,
                      std::uint8_t* out) {
    if (columns == 8) {
        Wide<true>(keys, rounds, in, out);
    } else {
        Narrow<true>(keys, rounds, in, out);
    }
}

#else

bool HasAesRounds() {
    return false;
}

void AesRoundsEncrypt(const std::uint8_t*, int, int, const std::uint8_t*, std::uint8_t*) {}
void AesRoundsDecrypt(const std::uint8_t*, int, int, const std::uint8_t*, std::uint8_t*) {}

#endif

}  // namespace engine::crypto::detail
