// The ASF handler rewriting a 500 MB Windows Media file (written by python: a header with 100 bytes of padding, an
// XMP object, 500 MB of data) whose new title outgrew the padding, against the ceiling of copying the file.
// "ratio" is the median over the rounds of the rewrite's time over the copy's (lower is better); it should stay
// at 1.5 or below. The rewrite, like any safe replacement, also syncs the new file and unlinks the old one.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::CopySeconds;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

const fs::path& BigASF()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.wmv";
        const std::string script =
            "import struct,sys\n"
            "def guid(t):\n"
            "  h=t.replace('-','')\n"
            "  return struct.pack('<IHH',int(h[0:8],16),int(h[8:12],16),int(h[12:16],16))+bytes.fromhex(h[16:])\n"
            "def obj(g,b): return guid(g)+struct.pack('<Q',24+len(b))+b\n"
            "fp=obj('8CABDCA1-A947-11CF-8EE4-00C00C205365',b'\\0'*16+struct.pack('<QQ',0,125911584000000000)+"
            "b'\\0'*32+struct.pack('<I',2)+b'\\0'*12)\n"
            "t='Title\\0'.encode('utf-16-le')\n"
            "cd=obj('75B22633-668E-11CF-A6D9-00AA0062CE6C',struct.pack('<5H',len(t),0,0,0,0)+t)\n"
            "pad=obj('1806D474-CADF-4509-A4BA-9AABCB96AAE8',b'\\0'*100)\n"
            "hdr=obj('75B22630-668E-11CF-A6D9-00AA0062CE6C',struct.pack('<I',3)+b'\\1\\2'+fp+cd+pad)\n"
            "n=500*1000*1000\n"
            "pkt=b'<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"voruza:ns:meta/\"/>'+"
            "b' '*2048+b'<?xpacket end=\"w\"?>'\n"
            "out=open(sys.argv[1],'wb'); out.write(hdr)\n"
            "out.write(guid('75B22636-668E-11CF-A6D9-00AA0062CE6C')+struct.pack('<Q',24+n))\n"
            "block=bytes(range(256))*4096\n"
            "for _ in range(n//len(block)): out.write(block)\n"
            "out.write(block[:n%len(block)])\n"
            "out.write(obj('BE7ACFCB-97A9-42E8-9C71-999491E3AFAC',pkt)); out.close()\n";
        const fs::path scriptPath = Folder() / "big_asf.py";
        FILE* out = std::fopen(scriptPath.c_str(), "w");
        std::fputs(script.c_str(), out);
        std::fclose(out);
        if (std::system(("python3 '" + scriptPath.string() + "' '" + file.string() + "'").c_str()) != 0)
            std::abort();
        return file;
    }();
    return path;
}

void BM_ASFRewriteAgainstCopy(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& source = BigASF();
    const fs::path work = Folder() / "work.wmv";
    const fs::path copied = Folder() / "copied.wmv";
    CopySeconds(source, copied); // warm the page cache
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        // Both files to be replaced are written afresh, so that freeing their old data costs each side the same.
        state.PauseTiming();
        CopySeconds(source, work);
        CopySeconds(source, copied);
        state.ResumeTiming();
        // The sides take turns going first, so that neither always writes behind the other's dirty pages.
        const bool copyFirst = round++ % 2 == 0;
        double ceiling = copyFirst ? CopySeconds(source, copied) : 0;
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        if (!files.OpenFile(work.string(), kXMP_WMAVFile, kXMPFiles_OpenForUpdate)) {
            state.SkipWithError("the ASF file did not open");
            break;
        }
        SXMPMeta meta;
        files.GetXMP(&meta);
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", std::string(400, 'T'));
        files.PutXMP(meta);
        files.CloseFile();
        const double rewrite = Seconds(start);
        if (!copyFirst)
            ceiling = CopySeconds(source, copied);
        ratios.push_back(rewrite / ceiling);
        if (fs::file_size(work) <= fs::file_size(source))
            state.SkipWithError("the file was not rewritten");
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

BENCHMARK(BM_ASFRewriteAgainstCopy)->Iterations(6)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
