// The SWF handler opening and updating a 50 MB compressed SWF (built by python: a plain header, 50 MB of tags,
// deflated) against python3's zlib.decompress and zlib.compress of the same body, the peer doing the same two
// passes. "ratio" is the handler's time over the peer's (lower is better); it should stay at 1.5 or below.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

// Has Python build one large compressed SWF, then times two programs on it: a Python child that
// inflates and deflates the body, and the handler, which opens a copy, changes one property and
// closes it. The source is made on the first call and later calls return the same path. The peer
// reads that source while the handler writes to the copy, and both times are summed over the
// rounds before they are divided.
const fs::path& CompressedSWF()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.swf";
        // A tag body is 7,000 eight-byte words and 6,999 spaces, 62,999 bytes, or 63,005 with its
        // header, so the loop stops at 794 tags, just past 50,000,000. The low six bits set to 63
        // mark the long tag form, whose length follows in 32 bits.
        const std::string script =
            "import struct,sys,zlib,random\n"
            "random.seed(108)\n"
            "words=[bytes(random.choice(b'abcdefghij') for _ in range(8)) for _ in range(512)]\n"
            "tags=[]\n"
            "while sum(len(t) for t in tags) < 50*1000*1000:\n"
            "  body=b' '.join(random.choice(words) for _ in range(7000))\n"
            "  tags.append(struct.pack('<HI',(9<<6)|63,len(body))+body)\n"
            "body=b'\\0'+struct.pack('<HH',0x0C00,1)+b''.join(tags)+b'\\0\\0'\n"
            "out=open(sys.argv[1],'wb'); out.write(b'CWS\\x0a'+struct.pack('<I',8+len(body))+zlib.compress(body))\n";
        xmpfilesbench::RunPython(script, "big_swf.py", file);
        return file;
    }();
    return path;
}

// The child reads its own clock around the two zlib calls, so starting Python and loading the file
// stay out of the result. The slice at 8 skips the SWF's uncompressed header.
double PeerSeconds(const fs::path& path)
{
    const std::string script = "import sys,time,zlib\n"
                               "b=open(sys.argv[1],'rb').read()\n"
                               "t=time.perf_counter()\n"
                               "x=zlib.decompress(b[8:]); zlib.compress(x)\n"
                               "print(time.perf_counter()-t)\n";
    const fs::path scriptPath = Folder() / "peer.py";
    FILE* out = std::fopen(scriptPath.c_str(), "w");
    std::fputs(script.c_str(), out);
    std::fclose(out);
    FILE* pipe = ::popen(("python3 '" + scriptPath.string() + "' '" + path.string() + "'").c_str(), "r");
    char line[64] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe)
        ::pclose(pipe);
    return read ? std::stod(line) : 0;
}

void BM_SWFUpdateAgainstPythonZlib(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& source = CompressedSWF();
    const fs::path work = Folder() / "work.swf";
    double peer = 0, update = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous round's update changed the work file, so each round starts again from the
        // source.
        fs::copy_file(source, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        peer += PeerSeconds(source);
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        if (!files.OpenFile(work.string(), kXMP_SWFFile, kXMPFiles_OpenForUpdate)) {
            state.SkipWithError("the SWF did not open");
            break;
        }
        SXMPMeta meta;
        files.GetXMP(&meta);
        meta.SetProperty(kXMP_NS_XMP, "Label", std::to_string(++round));
        files.PutXMP(meta);
        // The close belongs in the timed span because the toolkit writes the packet handed to
        // PutXMP when the file is closed.
        files.CloseFile();
        update += Seconds(start);
    }
    state.counters["ratio"] = peer > 0 ? update / peer : 0;
}

BENCHMARK(BM_SWFUpdateAgainstPythonZlib)->Iterations(3)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
