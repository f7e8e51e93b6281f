// The digests and ciphers against a raw OpenSSL EVP loop of the same calls, in the same run, at 16 B to 1 MiB:
// "layer" is the platform layer (Insecure.MD5, SHA256, AES.GCM, CCCrypt in CBC and ECB), "text" the kit's text
// functions on top of it (UTF-8 conversion, hexadecimal digits, the output copy), "evp" the raw loop. The table
// at the end gives each layer's time over the raw loop's; `openssl speed -evp <cipher>` is the ceiling.

#include "PZKit/Services/StringCrypto.h"

#include "Platform/Foundation/AESGCM.h"
#include "Platform/Foundation/CommonCryptor.h"
#include "Platform/Foundation/InsecureMD5.h"
#include "Platform/Foundation/SHA256.h"
#include "Platform/Foundation/SymmetricKey.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QByteArray key16(16, 'k');
const QByteArray iv16(16, 'v');
const platform::SymmetricKey gcmKey(key16);

QByteArray payload(int64_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char('a' + i % 26);
    }
    return bytes;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Fetched once, as the layer does.
const EVP_MD* fetchedMD(const char* name)
{
    return EVP_MD_fetch(nullptr, name, nullptr);
}
const EVP_CIPHER* fetchedCipher(const char* name)
{
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

// Digests -------------------------------------------------------------------------------------------------------

void rawDigest(benchmark::State& state, const EVP_MD* md, int length)
{
    const QByteArray in = payload(state.range(0));
    for (auto _ : state) {
        QByteArray out(length, Qt::Uninitialized);
        unsigned int written = 0;
        EVP_Digest(
            in.constData(), size_t(in.size()), reinterpret_cast<unsigned char*>(out.data()), &written, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void MD5_evp(benchmark::State& state)
{
    static const EVP_MD* md = fetchedMD("MD5");
    rawDigest(state, md, 16);
}
void MD5_layer(benchmark::State& state)
{
    const QByteArray in = payload(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::Insecure::MD5::hash(in));
    }
    finish(state);
}
void MD5_text(benchmark::State& state)
{
    const QString in = QString::fromLatin1(payload(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pz::md5(in));
    }
    finish(state);
}

void SHA256_evp(benchmark::State& state)
{
    static const EVP_MD* md = fetchedMD("SHA256");
    rawDigest(state, md, 32);
}
void SHA256_layer(benchmark::State& state)
{
    const QByteArray in = payload(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::SHA256::hash(in));
    }
    finish(state);
}
void SHA256_text(benchmark::State& state)
{
    const QString in = QString::fromLatin1(payload(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pz::sha256(in));
    }
    finish(state);
}

// GCM sealing -----------------------------------------------------------------------------------------------------

void GCM_evp(benchmark::State& state)
{
    static const EVP_CIPHER* cipher = fetchedCipher("AES-128-GCM");
    const QByteArray in = payload(state.range(0));
    const auto* key = reinterpret_cast<const unsigned char*>(key16.constData());
    for (auto _ : state) {
        unsigned char nonce[12];
        RAND_bytes(nonce, sizeof nonce);
        QByteArray out(in.size(), Qt::Uninitialized);
        unsigned char tag[16];
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        EVP_EncryptInit_ex2(context, cipher, key, nonce, nullptr);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
            reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &written);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(tag);
    }
    finish(state);
}
void GCM_layer(benchmark::State& state)
{
    const QByteArray in = payload(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::AES::GCM::seal(in, gcmKey));
    }
    finish(state);
}
void GCM_text(benchmark::State& state)
{
    const QString in = QString::fromLatin1(payload(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pz::aesGCMEncrypt(in, gcmKey));
    }
    finish(state);
}

// CBC and ECB with padding ---------------------------------------------------------------------------------------

void rawBlock(benchmark::State& state, const EVP_CIPHER* cipher, const unsigned char* iv)
{
    const QByteArray in = payload(state.range(0));
    const auto* key = reinterpret_cast<const unsigned char*>(key16.constData());
    for (auto _ : state) {
        QByteArray out(in.size() + 16, Qt::Uninitialized);
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int tail = 0;
        EVP_CipherInit_ex2(context, cipher, key, iv, 1, nullptr);
        EVP_CIPHER_CTX_set_padding(context, 1);
        EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
            reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
        EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &tail);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}
void layerBlock(benchmark::State& state, platform::CCOptions options)
{
    const QByteArray in = payload(state.range(0));
    for (auto _ : state) {
        QByteArray out(in.size() + 16, Qt::Uninitialized);
        size_t moved = 0;
        platform::CCCrypt(platform::kCCEncrypt, platform::kCCAlgorithmAES, options, key16.constData(), 16,
            iv16.constData(), 16, in.constData(), size_t(in.size()), out.data(), size_t(out.size()), &moved);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void CBC_evp(benchmark::State& state)
{
    static const EVP_CIPHER* cipher = fetchedCipher("AES-128-CBC");
    rawBlock(state, cipher, reinterpret_cast<const unsigned char*>(iv16.constData()));
}
void CBC_layer(benchmark::State& state)
{
    layerBlock(state, platform::kCCOptionPKCS7Padding);
}
void CBC_text(benchmark::State& state)
{
    const QString in = QString::fromLatin1(payload(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pz::aesCBCEncrypt(in, key16, iv16));
    }
    finish(state);
}

void ECB_evp(benchmark::State& state)
{
    static const EVP_CIPHER* cipher = fetchedCipher("AES-128-ECB");
    rawBlock(state, cipher, nullptr);
}
void ECB_layer(benchmark::State& state)
{
    layerBlock(state, platform::kCCOptionPKCS7Padding | platform::kCCOptionECBMode);
}
void ECB_text(benchmark::State& state)
{
    const QString in = QString::fromLatin1(payload(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pz::aesECBEncrypt(in, key16));
    }
    finish(state);
}

#define VELMO_SIZES ->RangeMultiplier(4)->Range(16, 1 << 20)
BENCHMARK(MD5_evp) VELMO_SIZES;
BENCHMARK(MD5_layer) VELMO_SIZES;
BENCHMARK(MD5_text) VELMO_SIZES;
BENCHMARK(SHA256_evp) VELMO_SIZES;
BENCHMARK(SHA256_layer) VELMO_SIZES;
BENCHMARK(SHA256_text) VELMO_SIZES;
BENCHMARK(GCM_evp) VELMO_SIZES;
BENCHMARK(GCM_layer) VELMO_SIZES;
BENCHMARK(GCM_text) VELMO_SIZES;
BENCHMARK(CBC_evp) VELMO_SIZES;
BENCHMARK(CBC_layer) VELMO_SIZES;
BENCHMARK(CBC_text) VELMO_SIZES;
BENCHMARK(ECB_evp) VELMO_SIZES;
BENCHMARK(ECB_layer) VELMO_SIZES;
BENCHMARK(ECB_text) VELMO_SIZES;

// Keeps each run's time per iteration and prints every layer against its raw loop at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median stands for the run; without, the one iteration run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || run.iterations == 0)) {
                continue;
            }
            // "MD5_layer/1024" -> algorithm MD5, kind layer, size 1024.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const auto underscore = name.find('_');
            const auto slash = name.find('/');
            if (underscore == std::string::npos || slash == std::string::npos) {
                continue;
            }
            const std::string algorithm = name.substr(0, underscore);
            const std::string kind = name.substr(underscore + 1, slash - underscore - 1);
            const long size = std::stol(name.substr(slash + 1));
            auto& slot = times_[{ algorithm, size }];
            if (median || !slot.count(kind + "#median")) {
                slot[kind] = run.GetAdjustedRealTime();
            }
            if (median) {
                slot[kind + "#median"] = 1;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %9s %12s %12s %12s %9s %9s\n", "cipher", "bytes", "evp ns", "layer ns", "text ns",
            "layer/evp", "text/evp");
        for (const auto& [key, kinds] : times_) {
            const auto evp = kinds.find("evp");
            const auto layer = kinds.find("layer");
            const auto text = kinds.find("text");
            if (evp == kinds.end() || layer == kinds.end() || text == kinds.end()) {
                continue;
            }
            std::printf("%-8s %9ld %12.0f %12.0f %12.0f %9.3f %9.3f\n", key.first.c_str(), key.second, evp->second,
                layer->second, text->second, layer->second / evp->second, text->second / evp->second);
        }
    }

private:
    std::map<std::pair<std::string, long>, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
