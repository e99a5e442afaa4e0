// The movie handler's layout optimisation of a 500 MB movie whose movie box comes last (built by python: "ftyp",
// the media, then a movie box whose 4,000 chunk offsets point into it) against the ceiling of copying the file.
// "ratio" is the optimisation's time over the copy's (lower is better): the file is copied once, in the new order,
// and only the chunk offset tables are rewritten, so it should stay at 1.5 or below.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::CopySeconds;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

const fs::path& MoovLastMovie()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "last.mp4";
        const std::string script =
            "import struct,sys\n"
            "box=lambda t,b: struct.pack('>I',8+len(b))+t+b\n"
            "n=500*1000*1000; chunks=4000; step=n//chunks\n"
            "ftyp=box(b'ftyp',b'isom\\0\\0\\2\\0isommp42')\n"
            "start=len(ftyp)+8\n"
            "stco=box(b'stco',struct.pack('>II',0,chunks)+b''.join(struct.pack('>I',start+i*step) for i in "
            "range(chunks)))\n"
            "stsc=box(b'stsc',struct.pack('>IIIII',0,1,1,1,1))\n"
            "hdlr=box(b'hdlr',struct.pack('>II',0,0)+b'vide'+bytes(13))\n"
            "trak=box(b'trak',box(b'mdia',hdlr+box(b'minf',box(b'stbl',stsc+stco))))\n"
            "moov=box(b'moov',box(b'mvhd',bytes(100))+trak)\n"
            "out=open(sys.argv[1],'wb'); out.write(ftyp+struct.pack('>I',8+n)+b'mdat')\n"
            "block=bytes(range(256))*4096\n"
            "left=n\n"
            "while left: k=min(left,len(block)); out.write(block[:k]); left-=k\n"
            "out.write(moov); out.close()\n";
        xmpfilesbench::RunPython(script, "last_movie.py", file);
        return file;
    }();
    return path;
}

void BM_MovieLayoutOptimisationAgainstCopy(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& source = MoovLastMovie();
    const fs::path work = Folder() / "work.mp4";
    const fs::path copy = Folder() / "copy.mp4";
    CopySeconds(source, copy); // warm the page cache
    double ceiling = 0, layout = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(source, work, fs::copy_options::overwrite_existing); // moov last again
        // Both timed parts start with nothing dirty, so neither pays for the other's writeback.
        ::sync();
        state.ResumeTiming();
        ceiling += CopySeconds(source, copy);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        if (!files.OpenFile(work.string(), kXMP_MPEG4File, kXMPFiles_OpenForUpdate | kXMPFiles_OptimizeFileLayout)) {
            state.SkipWithError("the movie did not open");
            break;
        }
        files.CloseFile();
        layout += Seconds(start);
    }
    state.counters["ratio"] = layout / ceiling;
}

BENCHMARK(BM_MovieLayoutOptimisationAgainstCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
