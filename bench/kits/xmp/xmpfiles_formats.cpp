// The file writers of the native formats against the ceiling of copying the file ("cp" in process, from the page
// cache). "ratio" is the writer's time over the copy's (lower is better):
// - one tag of a 200 MB TIFF changed by the TIFF file writer: the update rewrites directories, never the image,
//   so it should stay far below a copy (at most 0.01);
// - XMP added to a 64 MB PNG without any: the handler rewrites the whole file through a temp file (at most 1.5).

#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::CopySeconds;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

void Put16(std::string& out, unsigned v)
{
    out += char(v >> 8);
    out += char(v & 0xFF);
}

void Put32(std::string& out, unsigned long v)
{
    Put16(out, unsigned(v >> 16));
    Put16(out, unsigned(v & 0xFFFF));
}

// A big-endian TIFF: one 200 MB grey strip, then its directory.
const fs::path& BigTIFF()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.tif";
        constexpr unsigned long kWidth = 10240, kHeight = 20480; // 200 MiB of 8-bit grey
        std::ofstream out(file, std::ios::binary);
        std::string header = "MM";
        Put16(header, 42);
        Put32(header, 8 + kWidth * kHeight);
        out << header;
        const std::string row(kWidth, '\x80');
        for (unsigned long y = 0; y < kHeight; ++y)
            out << row;
        std::string ifd;
        const unsigned long tags[][3] = {{256, 4, kWidth}, {257, 4, kHeight}, {258, 3, 8},
                                         {259, 3, 1},      {262, 3, 1},       {273, 4, 8},
                                         {277, 3, 1},      {278, 4, kHeight}, {279, 4, kWidth * kHeight}};
        Put16(ifd, sizeof tags / sizeof tags[0] + 1);
        for (const auto& tag : tags) {
            Put16(ifd, unsigned(tag[0]));
            Put16(ifd, unsigned(tag[1]));
            Put32(ifd, 1);
            if (tag[1] == 3) {
                Put16(ifd, unsigned(tag[2]));
                Put16(ifd, 0);
            } else {
                Put32(ifd, tag[2]);
            }
        }
        const unsigned long descriptionAt = 8 + kWidth * kHeight + 2 + 12 * 10 + 4;
        Put16(ifd, 270);
        Put16(ifd, 2);
        Put32(ifd, 12);
        Put32(ifd, descriptionAt);
        Put32(ifd, 0);
        ifd += std::string("Description", 12);
        out << ifd;
        return file;
    }();
    return path;
}

std::string Chunk(const char* type, const std::string& data)
{
    std::string out;
    Put32(out, data.size());
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return out;
}

// A PNG of 64 MB of IDAT chunks, without XMP.
const fs::path& BigPNG()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.png";
        std::ofstream out(file, std::ios::binary);
        out << std::string("\x89PNG\r\n\x1a\n", 8);
        std::string ihdr;
        Put32(ihdr, 4096);
        Put32(ihdr, 4096);
        ihdr += std::string("\x08\x02\x00\x00\x00", 5);
        out << Chunk("IHDR", ihdr);
        std::string data(1 << 20, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = char((i * 2654435761u) >> 24);
        const std::string idat = Chunk("IDAT", data);
        for (int i = 0; i < 64; ++i)
            out << idat;
        out << Chunk("IEND", "");
        return file;
    }();
    return path;
}

void BM_TIFFTagChangeAgainstCopy(benchmark::State& state)
{
    const fs::path& base = BigTIFF();
    const fs::path work = Folder() / "work.tif";
    CopySeconds(base, work); // warm the page cache
    double copy = 0, update = 0;
    for (auto _ : state) {
        copy += CopySeconds(base, work);
        const auto start = std::chrono::steady_clock::now();
        auto stream = XMPFiles_IO::New_XMPFiles_IO(work.c_str(), false);
        TIFF_FileWriter writer;
        writer.ParseFileStream(stream.get());
        writer.SetTag_ASCII(kTIFF_PrimaryIFD, 270, "A description longer than the one before");
        writer.UpdateFileStream(stream.get(), nullptr);
        stream->Close();
        update += Seconds(start);
    }
    state.counters["ratio"] = update / copy;
}

void BM_PNGRewriteAgainstCopy(benchmark::State& state)
{
    SXMPFiles::Initialize();
    const fs::path& base = BigPNG();
    const fs::path work = Folder() / "work.png";
    const fs::path other = Folder() / "other.png";
    CopySeconds(base, other);
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A title");
    double copy = 0, rewrite = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(base, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        copy += CopySeconds(base, other);
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        const bool opened = files.OpenFile(work.string(), kXMP_PNGFile, kXMPFiles_OpenForUpdate);
        if (opened) {
            files.PutXMP(meta);
            files.CloseFile();
        }
        rewrite += Seconds(start);
        if (!opened)
            state.SkipWithError("the PNG did not open");
    }
    state.counters["ratio"] = rewrite / copy;
}

BENCHMARK(BM_TIFFTagChangeAgainstCopy)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGRewriteAgainstCopy)->Iterations(5)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
