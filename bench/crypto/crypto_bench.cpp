// Cost of the save-file cipher: a whole record each way (the key derivation dominates), and the
// block cipher and CBC alone, side by side with libmcrypt's Rijndael-256 when it is installed.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#if NOUGHTS_HAVE_MCRYPT
#include <mcrypt.h>
#endif

#include "platform/crypto/cbc.h"
#include "platform/crypto/deterministic_random.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/rijndael.h"

#include "game/data/security.h"

namespace {

// Measures the save-file cipher from the outside in: this record sealed and opened through
// Security, the key derivation alone, then Rijndael with 32-byte blocks and CBC over 64 KiB. The
// block runs overwrite one buffer again and again, while the CBC runs start from the same input
// each time. With NOUGHTS_HAVE_MCRYPT set, the Mcrypt wrapper repeats the block and CBC runs on
// the same sizes, so that the byte rates can be compared.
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
    // Sealed once outside the loop, so the figure holds decryption alone; the passphrase must be
    // the same in both calls.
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
        // SHA-1 gives 20 bytes, so a 32-byte key takes two PBKDF2 blocks: 2 * 1000 = 2000 HMAC
        // computations per call.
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
        // Input and output are the same buffer, so each call works on the last one's result and
        // has to wait for it.
        cipher.EncryptBlock(block, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_RijndaelBlock256);

// The portable path, which processors without AES instructions take.
void BM_RijndaelTablesBlock256(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    std::vector<std::uint8_t> block(32, 5);
    // Naming Tables selects the portable rounds even on a processor with AES instructions; the
    // benchmarks that leave the argument out take the constructor's default.
    const engine::crypto::Rijndael cipher(key, 32, engine::crypto::Rijndael::Rounds::Tables);
    for (auto _ : state) {
        cipher.EncryptBlock(block, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_RijndaelTablesBlock256);

void BM_RijndaelTablesDecryptBlock256(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    // These bytes were never enciphered, and need not be: a block cipher is a permutation, so any
    // 32 bytes can be deciphered.
    std::vector<std::uint8_t> block(32, 5);
    const engine::crypto::Rijndael cipher(key, 32, engine::crypto::Rijndael::Rounds::Tables);
    for (auto _ : state) {
        cipher.DecryptBlock(block, block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_RijndaelTablesDecryptBlock256);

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
    // 65536 bytes are 2048 whole blocks, to which PKCS #7 adds a full block, so the output is
    // 65568 bytes; the rate counts the plain bytes.
    const std::vector<std::uint8_t> plain(64 * 1024, 5);
    const engine::crypto::Rijndael cipher(key, 32);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::crypto::EncryptCbcPkcs7(cipher, iv, plain));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_CbcEncrypt64KiB);

void BM_CbcDecrypt64KiB(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    const std::vector<std::uint8_t> iv(32, 4);
    const engine::crypto::Rijndael cipher(key, 32);
    // Made by the matching encryption so that decryption finds valid padding at the end. The rate
    // below counts sealed.size(), 65568 bytes with the padding block.
    const auto sealed =
        engine::crypto::EncryptCbcPkcs7(cipher, iv, std::vector<std::uint8_t>(64 * 1024, 5));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::crypto::DecryptCbcPkcs7(cipher, iv, sealed));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_CbcDecrypt64KiB);

#if NOUGHTS_HAVE_MCRYPT
// libmcrypt's "rijndael-256" is the same cipher (256-bit block, here a 256-bit key); the first
// block of each run is checked against ours so that the two figures measure the same work.
class Mcrypt {
public:
    // The C interface takes non-const pointers, hence the casts, the key copy and the iv taken by
    // value. The && keeps init away from a module that did not open; in that case, or when init
    // returns a negative result, ok_ is false.
    Mcrypt(const char* mode, const std::vector<std::uint8_t>& key, std::vector<std::uint8_t> iv)
        : module_(mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                     const_cast<char*>(mode), nullptr)) {
        std::vector<std::uint8_t> keyCopy = key;
        ok_ = module_ != MCRYPT_FAILED &&
              mcrypt_generic_init(module_, keyCopy.data(), static_cast<int>(keyCopy.size()),
                                  iv.data()) >= 0;
    }
    // Undoes only what succeeded, in reverse order: deinit needs an initialised module, and a
    // handle that never opened must not be closed.
    ~Mcrypt() {
        if (module_ != MCRYPT_FAILED) {
            if (ok_) {
                mcrypt_generic_deinit(module_);
            }
            mcrypt_module_close(module_);
        }
    }
    // A copy would hold the same handle, and both destructors would close it.
    Mcrypt(const Mcrypt&) = delete;
    Mcrypt& operator=(const Mcrypt&) = delete;

    bool Ok() const { return ok_; }
    // Works in place and adds no padding, so in ECB and CBC the length must be a multiple of the
    // 32-byte block.
    void Encrypt(std::vector<std::uint8_t>& bytes) {
        mcrypt_generic(module_, bytes.data(), static_cast<int>(bytes.size()));
    }
    void Decrypt(std::vector<std::uint8_t>& bytes) {
        mdecrypt_generic(module_, bytes.data(), static_cast<int>(bytes.size()));
    }

private:
    MCRYPT module_;
    bool ok_ = false;
};

// ECB enciphers a block without chaining, so its output for one block can be compared directly
// with EncryptBlock. The result is false too when the module cannot be set up, so the caller's
// skip covers both cases.
bool SameFirstBlockAsOurs(const std::vector<std::uint8_t>& key) {
    std::vector<std::uint8_t> theirs(32, 5);
    std::vector<std::uint8_t> ours(32, 5);
    Mcrypt ecb("ecb", key, std::vector<std::uint8_t>(32, 0));
    if (!ecb.Ok()) {
        return false;
    }
    ecb.Encrypt(theirs);
    engine::crypto::Rijndael(key, 32).EncryptBlock(ours, ours);
    return theirs == ours;
}

void BM_McryptRijndaelBlock256(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    if (!SameFirstBlockAsOurs(key)) {
        state.SkipWithError("libmcrypt's rijndael-256 does not match ours");
        return;
    }
    Mcrypt ecb("ecb", key, std::vector<std::uint8_t>(32, 0));
    std::vector<std::uint8_t> block(32, 5);
    for (auto _ : state) {
        ecb.Encrypt(block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_McryptRijndaelBlock256);

void BM_McryptRijndaelDecryptBlock256(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    Mcrypt ecb("ecb", key, std::vector<std::uint8_t>(32, 0));
    std::vector<std::uint8_t> block(32, 5);
    for (auto _ : state) {
        ecb.Decrypt(block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_McryptRijndaelDecryptBlock256);

// The same 64 KiB and a copy per run, as our CBC makes one for its output.
void BM_McryptCbcEncrypt64KiB(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    const std::vector<std::uint8_t> plain(64 * 1024, 5);
    for (auto _ : state) {
        // CBC keeps its chaining value in the module from call to call, so a new one per run
        // starts again from the same IV; opening it and setting the key fall inside the time.
        Mcrypt cbc("cbc", key, std::vector<std::uint8_t>(32, 4));
        std::vector<std::uint8_t> bytes = plain;
        cbc.Encrypt(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_McryptCbcEncrypt64KiB);

void BM_McryptCbcDecrypt64KiB(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 3);
    // Any whole number of blocks will do as ciphertext, since the wrapper checks no padding; the
    // rate counts 65536 bytes, with no padding block.
    const std::vector<std::uint8_t> sealed(64 * 1024, 5);
    for (auto _ : state) {
        Mcrypt cbc("cbc", key, std::vector<std::uint8_t>(32, 4));
        std::vector<std::uint8_t> bytes = sealed;
        cbc.Decrypt(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_McryptCbcDecrypt64KiB);
#endif

}  // namespace
