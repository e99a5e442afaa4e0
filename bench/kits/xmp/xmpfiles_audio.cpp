// The WAVE handler growing the packet of a 1 GB WAVE (written by python, with INFO and bext before its samples)
// against the ceiling of a plain 64 KiB read loop of the same file from the page cache. "ratio" is the update's
// time over the read loop's (lower is better): only the metadata chunks are written and the samples never move,
// so it should stay at 0.01 or below.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

const fs::path& BigWAVE()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.wav";
        const std::string script = "import struct,sys\n"
                                   "def ck(i,b): return i+struct.pack('<I',len(b))+b+(b'\\0' if len(b)%2 else b'')\n"
                                   "fmt=ck(b'fmt ',struct.pack('<HHIIHH',1,2,48000,192000,4,16))\n"
                                   "info=ck(b'LIST',b'INFO'+ck(b'INAM',b'Big')+ck(b'IART',b'Pelloc'))\n"
                                   "bext=ck(b'bext',b'Bench'+b'\\0'*597)\n"
                                   "n=1<<30\n"
                                   "head=b'WAVE'+fmt+info+bext+b'data'+struct.pack('<I',n)\n"
                                   "out=open(sys.argv[1],'wb'); out.write(b'RIFF'+struct.pack('<I',len(head)+n)+head)\n"
                                   "block=bytes(range(256))*4096\n"
                                   "for _ in range(n//len(block)): out.write(block)\n"
                                   "out.close()\n";
        xmpfilesbench::RunPython(script, "big_wave.py", file);
        return file;
    }();
    return path;
}

double ReadLoopSeconds(const fs::path& path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(64 * 1024);
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
        benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
    return Seconds(start);
}

void BM_WAVEPacketGrowthAgainstReadLoop(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& path = BigWAVE();
    ReadLoopSeconds(path); // warm the page cache
    double ceiling = 0, update = 0;
    int round = 0;
    for (auto _ : state) {
        ceiling += ReadLoopSeconds(path);
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        if (!files.OpenFile(path.string(), kXMP_WAVFile, kXMPFiles_OpenForUpdate)) {
            state.SkipWithError("the WAVE did not open");
            break;
        }
        SXMPMeta meta;
        files.GetXMP(&meta);
        // Each round the packet grows by 4 KB, so it never fits where it was.
        meta.SetProperty(kXMP_NS_XMP, "Label", std::string(size_t(4096 * ++round), 'g'));
        files.PutXMP(meta);
        files.CloseFile();
        update += Seconds(start);
    }
    state.counters["ratio"] = update / ceiling;
}

BENCHMARK(BM_WAVEPacketGrowthAgainstReadLoop)->Iterations(5)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
