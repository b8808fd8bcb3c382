// AES-256 (each block alone) and triple DES (CBC) of one 32,768-byte frame buffer, ours
// against OpenSSL's EVP in the same run; prints our throughput as a ratio to OpenSSL's.
#include "session/crypt/aes.h"
#include "session/crypt/des.h"

#include "FigureReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace session::crypt;

namespace {

constexpr size_t kFrame = 32768; // the largest frame the link sends

std::vector<uint8_t> pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 131 + seed);
    return v;
}

const std::vector<uint8_t> kAesKey = pattern(32, 7);
const std::vector<uint8_t> kDesKeys = pattern(24, 11); // three keys, as openssl takes them
const std::vector<uint8_t> kIv = pattern(8, 3);

// OpenSSL's keys are the standard's byte order; ours are the same bytes read the host's way.
uint64_t standardOrder(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

void setBytes(benchmark::State &state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame)); }

void oursAes(benchmark::State &state, bool decrypt)
{
    AesContext ctx;
    aesSetKey(ctx, kAesKey);
    auto buf = pattern(kFrame, 1);
    for (auto _ : state) {
        (decrypt ? aesDecryptBuffer : aesEncryptBuffer)(ctx, buf, buf);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void oursTripleDes(benchmark::State &state, bool decrypt)
{
    auto ks = makeTripleDesKeySchedules(standardOrder(&kDesKeys[0]), standardOrder(&kDesKeys[8]),
                                        standardOrder(&kDesKeys[16]));
    auto buf = pattern(kFrame, 1);
    for (auto _ : state) {
        (decrypt ? tripleDesCbcDecrypt : tripleDesCbcEncrypt)(ks, standardOrder(kIv.data()), buf);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void openssl(benchmark::State &state, const EVP_CIPHER *cipher, const uint8_t *iv, bool decrypt)
{
    const auto &key = cipher == EVP_aes_256_ecb() ? kAesKey : kDesKeys;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    auto buf = pattern(kFrame, 1);
    int outLen = 0;
    for (auto _ : state) {
        // A frame starts from the vector again, as the link does.
        EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv, decrypt ? 0 : 1);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        if (!EVP_CipherUpdate(ctx, buf.data(), &outLen, buf.data(), int(buf.size())))
            throw std::runtime_error("EVP_CipherUpdate failed");
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    setBytes(state);
}

// Keeps each benchmark's throughput so the ratios can be printed after the run.

} // namespace

int main(int argc, char **argv)
{
    for (bool decrypt : {false, true}) {
        const std::string dir = decrypt ? "decrypt" : "encrypt";
        benchmark::RegisterBenchmark(("ours/aes256-ecb/" + dir).c_str(), oursAes, decrypt);
        benchmark::RegisterBenchmark(("openssl/aes256-ecb/" + dir).c_str(), openssl, EVP_aes_256_ecb(), nullptr, decrypt);
        benchmark::RegisterBenchmark(("ours/3des-cbc/" + dir).c_str(), oursTripleDes, decrypt);
        benchmark::RegisterBenchmark(("openssl/3des-cbc/" + dir).c_str(), openssl, EVP_des_ede3_cbc(), kIv.data(), decrypt);
    }
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nthroughput ratio ours / OpenSSL EVP (%s AES instructions), medians of five:\n",
                aesHardwareAvailable() ? "with" : "without");
    for (const char *what : {"aes256-ecb/encrypt", "aes256-ecb/decrypt", "3des-cbc/encrypt", "3des-cbc/decrypt"}) {
        if (const auto ratio = reporter.ratio(std::string("ours/") + what, std::string("openssl/") + what))
            std::printf("  %-20s %.2fx\n", what, *ratio);
    }
    return 0;
}
