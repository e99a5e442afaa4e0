// Finding the end record of a zip package whose end comment is 65,535 bytes long, the longest search there is,
// against the ceiling of one read of the package's last 65,557 bytes. "ratio" is the open's time over the read's
// (at most 2: the handler searches one buffered tail, never one seek and read per candidate).

#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

void Put(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// One stored "mimetype" entry, its directory record and an end record with the longest comment.
const fs::path& LongCommentPackage()
{
    static const fs::path path = [] {
        const std::string mime = "application/vnd.voruza.gmv";
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(mime.data()), uInt(mime.size()));
        std::string local, record, end;
        Put(local, 0x04034B50, 4), Put(local, 20, 2), Put(local, 0, 2), Put(local, 0, 2), Put(local, 0, 4);
        Put(local, crc, 4), Put(local, mime.size(), 4), Put(local, mime.size(), 4), Put(local, 8, 2);
        Put(local, 0, 2);
        local += "mimetype" + mime;
        Put(record, 0x02014B50, 4), Put(record, 20, 2), Put(record, 20, 2), Put(record, 0, 2), Put(record, 0, 2);
        Put(record, 0, 4), Put(record, crc, 4), Put(record, mime.size(), 4), Put(record, mime.size(), 4);
        Put(record, 8, 2), Put(record, 0, 2), Put(record, 0, 2), Put(record, 0, 2), Put(record, 0, 2);
        Put(record, 0, 4), Put(record, 0, 4);
        record += "mimetype";
        Put(end, 0x06054B50, 4), Put(end, 0, 2), Put(end, 0, 2), Put(end, 1, 2), Put(end, 1, 2);
        Put(end, record.size(), 4), Put(end, local.size(), 4), Put(end, 65535, 2);
        end += std::string(65535, 'c');
        const fs::path file = Folder() / "long-comment.gmv";
        std::ofstream(file, std::ios::binary) << local << record << end;
        return file;
    }();
    return path;
}

void BM_EndRecordAgainstTailRead(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& path = LongCommentPackage();
    double read = 0, open = 0;
    std::string tail(65557, '\0');
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
            stream->Seek(-65557, kXMP_SeekFromEnd);
            stream->Read(tail.data(), XMP_Uns32(tail.size()), true);
            stream->Close();
        }
        read += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            XMPFiles files;
            files.ioRef = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
            UCF_MetaHandler handler(&files);
            handler.CacheFileData();
            benchmark::DoNotOptimize(handler.containsXMP);
        }
        open += Seconds(start);
    }
    state.counters["ratio"] = open / read;
}

BENCHMARK(BM_EndRecordAgainstTailRead)->Iterations(200)->Unit(benchmark::kMicrosecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
