// The kit's file checksums (one at a time, and four at once on its queue of four) against raw EVP over
// read() of the same file and against md5sum, on a 256 MiB file kept in the page cache.
#include "model/storage/base/VoruzaStorageUtils.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFileSize = std::size_t(256) << 20;

// Made once and removed when the program ends.
struct BenchFile {
    BenchFile()
    {
        path = "/tmp/pelloc-md5-bench-XXXXXX";
        int fd = ::mkstemp(path.data());
        std::vector<std::uint64_t> block(1 << 17);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (std::size_t written = 0; written < kFileSize; written += block.size() * 8) {
            for (auto& v : block) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                v = x;
            }
            if (::write(fd, block.data(), block.size() * 8) < 0)
                std::abort();
        }
        ::close(fd);
    }
    ~BenchFile() { ::unlink(path.c_str()); }
    std::string path;
};

const std::string& benchFile()
{
    static const BenchFile file;
    return file.path;
}

// Every benchmark starts from the page cache.
void warm()
{
    std::vector<char> buf(1 << 20);
    int fd = ::open(benchFile().c_str(), O_RDONLY);
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
}

void hashWithTheKit(int atOnce)
{
    std::mutex mutex;
    std::condition_variable done;
    int left = atOnce;
    for (int i = 0; i < atOnce; ++i)
        VoruzaStorageUtils::MD5HashOfFile(benchFile(),
                                          [&](std::optional<std::string> checksum, std::int64_t, ns::ErrorPtr) {
                                              if (!checksum)
                                                  std::abort();
                                              std::lock_guard lock(mutex);
                                              --left;
                                              done.notify_all();
                                          });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return left == 0; });
}

void kitMD5OneAtATime(benchmark::State& state)
{
    warm();
    for (auto _ : state)
        hashWithTheKit(1);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}
BENCHMARK(kitMD5OneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void kitMD5FourAtOnce(benchmark::State& state)
{
    warm();
    for (auto _ : state)
        hashWithTheKit(4);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize * 4));
}
BENCHMARK(kitMD5FourAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The ceiling: OpenSSL's digest straight over read() in the same 64 KiB pieces.
void rawEVPOverRead(benchmark::State& state)
{
    warm();
    std::vector<unsigned char> buf(65536);
    for (auto _ : state) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        int fd = ::open(benchFile().c_str(), O_RDONLY);
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
            EVP_DigestUpdate(ctx, buf.data(), std::size_t(n));
        ::close(fd);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}
BENCHMARK(rawEVPOverRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The peer: coreutils' md5sum as a process, its start-up included.
void md5sumProcess(benchmark::State& state)
{
    warm();
    const std::string command = "md5sum '" + benchFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}
BENCHMARK(md5sumProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace
