// The packet scanner reading a 1 GB file through the file framework (open, read in 64 KiB blocks, scan, parse
// the one packet at the end) against the ceiling: a plain 64 KiB read loop of the same file from the page
// cache. "ratio" is the ceiling's time over the scanner's (1.0 is as fast as reading); "rss_growth_kb" is the
// scanner's resident memory growth.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFileBytes = size_t(1) << 30;
std::string gMadeFile;

const std::string& BigFile()
{
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path().string() + "/pelloc-xmpscan-bench-" +
                                 std::to_string(::getpid()) + ".svg";
        std::ofstream out(file, std::ios::binary);
        // Text with an angle bracket every few hundred bytes, as in a drawing's markup.
        std::string block;
        while (block.size() < (1 << 20))
            block += "<path d=\"M 10 10 L 200 300 C 40 50 60 70 80 90\" fill=\"#123456\" stroke-width=\"2\"/>\n";
        block.resize(1 << 20);
        for (size_t written = 0; written + block.size() <= kFileBytes; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
        out << "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"voruza:ns:meta/\"/>"
               "<?xpacket end=\"w\"?>";
        gMadeFile = file;
        return file;
    }();
    return path;
}

long ResidentKB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double ReadLoopSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(64 * 1024);
    size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += size_t(got);
    ::close(fd);
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ScanSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    SXMPFiles files;
    const bool opened = files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForRead | kXMPFiles_OpenUsePacketScanning);
    SXMPMeta meta;
    const bool found = opened && files.GetXMP(&meta);
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScanAgainstReadLoop(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const std::string& path = BigFile();
    ReadLoopSeconds(path); // warm the page cache
    double ceiling = 0, scan = 0;
    long growth = 0;
    for (auto _ : state) {
        ceiling += ReadLoopSeconds(path);
        const long before = ResidentKB();
        scan += ScanSeconds(path);
        growth = std::max(growth, ResidentKB() - before);
    }
    state.counters["ratio"] = ceiling / scan;
    state.counters["rss_growth_kb"] = double(growth);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

BENCHMARK(BM_ScanAgainstReadLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

struct Cleanup {
    ~Cleanup()
    {
        if (!gMadeFile.empty())
            std::remove(gMadeFile.c_str());
    }
} cleanup;

} // namespace
