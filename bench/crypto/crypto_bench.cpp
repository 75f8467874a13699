// Cost of the save-file cipher: a whole record each way (the key derivation dominates), and the
// block cipher and CBC alone.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/crypto/cbc.h"
#include "platform/crypto/deterministic_random.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/rijndael.h"

#include "game/data/security.h"

namespace {

const std::string kRecord =
    R"({"nCoins":48210,"level":57,"playCount":913,"firstTime":"07/04/2026 18:05:09",)"
    R"("skins":["Boy","Ninja","Girl"],"currentSkin":2})";

void BM_Encrypt(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Corvane::Security::Encrypt(kRecord, "Tovi5086"));
    }
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMicrosecond);

void BM_Decrypt(benchmark::State& state) {
    const std::string save = Corvane::Security::Encrypt(kRecord, "Tovi5086");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Corvane::Security::Decrypt(save, "Tovi5086"));
    }
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMicrosecond);

void BM_KeyDerivation(benchmark::State& state) {
    const std::vector<std::uint8_t> pass{'T', 'o', 'v', 'i', '5', '0', '8', '6'};
    const std::vector<std::uint8_t> salt(32, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::crypto::Pbkdf2HmacSha1(pass, salt, 1000, 32));
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMicrosecond);

void BM_RijndaelBlock256(benchmark::State& state) {
    engine::crypto::SeededRandom random(1);
    std::vector<std::uint8_t> key(32);
    std::vector<std::uint8_t> block(32);
    random.Fill(key);
    random.Fill(block);
    const engine::crypto::Rijndael cipher(key, 32);
    for (auto _ : state) {
        cipher.EncryptBlock(block, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_RijndaelBlock256);

void BM_RijndaelDecryptBlock256(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    std::vector<std::uint8_t> block(32, 5);
    const engine::crypto::Rijndael cipher(key, 32);
    for (auto _ : state) {
        cipher.DecryptBlock(block, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_RijndaelDecryptBlock256);

void BM_CbcEncrypt64KiB(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    const std::vector<std::uint8_t> iv(32, 4);
    const std::vector<std::uint8_t> plain(64 * 1024, 5);
    const engine::crypto::Rijndael cipher(key, 32);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::crypto::EncryptCbcPkcs7(cipher, iv, plain));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_CbcEncrypt64KiB);

}  // namespace
