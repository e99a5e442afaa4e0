// The photo handlers' rewrites against the ceiling of copying the file ("cp" in process, from the page cache).
// "ratio" is the rewrite's time over the copy's (lower is better; at most 1.5): a 50 MB JPEG that gains its
// image-resource segment, and a 50 MB PSD that gains the IPTC digest. "readKiB" is what opening the same file for
// reading reads (under 256 KiB, whatever the image size).

#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PSD_Handler.hpp"

#include "bench/kits/xmp/xmpfiles_bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using xmpfilesbench::CopySeconds;
using xmpfilesbench::Folder;
using xmpfilesbench::Seconds;

constexpr size_t kImageBytes = 50u << 20;

std::string BE16(size_t v)
{
    return {char(v >> 8), char(v & 0xFF)};
}

std::string BE32(size_t v)
{
    return BE16(v >> 16) + BE16(v & 0xFFFF);
}

// Entropy-coded bytes without markers.
std::string ImageData(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char(((i * 2654435761u) >> 24) & 0x7F);
    return data;
}

std::string Packet()
{
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A photo");
    std::string packet;
    meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat);
    return packet;
}

// A JPEG of 50 MB of scan data with a JFIF segment and a packet, without image resources.
const fs::path& BigJPEG()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.jpg";
        std::ofstream out(file, std::ios::binary);
        const std::string jfif = std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
        const std::string xmp = std::string(kXMP_NS_XMP) + '\0' + Packet();
        out << "\xFF\xD8"
            << "\xFF\xE0" << BE16(jfif.size() + 2) << jfif << "\xFF\xE1" << BE16(xmp.size() + 2) << xmp;
        out << "\xFF\xDA" << BE16(8) << std::string("\x01\x01\x00\x00\x3F\x00", 6) << ImageData(kImageBytes)
            << "\xFF\xD9";
        return file;
    }();
    return path;
}

// A PSD of 50 MB of layers and pixels whose image resources hold a packet but no IPTC digest.
const fs::path& BigPSD()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "big.psd";
        std::ofstream out(file, std::ios::binary);
        std::string packet = Packet();
        if (packet.size() % 2)
            packet += ' ';
        const std::string resource = "8BIM" + BE16(1060) + std::string(2, '\0') + BE32(packet.size()) + packet;
        out << "8BPS" << BE16(1) << std::string(6, '\0') << BE16(3) << BE32(4096) << BE32(4096) << BE16(8) << BE16(3);
        out << BE32(0) << BE32(resource.size()) << resource << ImageData(kImageBytes);
        return file;
    }();
    return path;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A file stream that counts what is read through it.
class CountingIO : public XMP_IO {
public:
    explicit CountingIO(std::unique_ptr<XMP_IO> inner) : inner(std::move(inner)) {}
    XMP_Uns32 Read(void* buffer, XMP_Uns32 count, bool readAll) override
    {
        const XMP_Uns32 got = inner->Read(buffer, count, readAll);
        bytesRead += got;
        return got;
    }
    void Write(const void* buffer, XMP_Uns32 count) override { inner->Write(buffer, count); }
    XMP_Int64 Seek(XMP_Int64 offset, SeekMode mode) override { return inner->Seek(offset, mode); }
    XMP_Int64 Length() override { return inner->Length(); }
    void Truncate(XMP_Int64 length) override { inner->Truncate(length); }
    XMP_IO* DeriveTemp() override { return inner->DeriveTemp(); }
    void AbsorbTemp() override { inner->AbsorbTemp(); }
    void DeleteTemp() override { inner->DeleteTemp(); }

    std::unique_ptr<XMP_IO> inner;
    XMP_Int64 bytesRead = 0;
};

template <class Handler> double KiBReadOnOpen(const fs::path& path)
{
    XMPFiles files;
    auto* counting = new CountingIO(XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true));
    files.ioRef.reset(counting);
    files.openFlags = kXMPFiles_OpenForRead;
    Handler handler(&files);
    handler.CacheFileData();
    handler.ProcessXMP();
    return double(counting->bytesRead) / 1024.0;
}

void RewriteAgainstCopy(benchmark::State& state, const fs::path& base, const fs::path& work, double readKiB)
{
    SXMPFiles::Initialize();
    const fs::path other = Folder() / ("other" + work.extension().string());
    CopySeconds(base, other); // warm the page cache
    SXMPMeta meta;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(base, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        const double copy = CopySeconds(base, other);
        const auto start = std::chrono::steady_clock::now();
        SXMPFiles files;
        const bool opened = files.OpenFile(work.string(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate);
        if (opened) {
            files.GetXMP(&meta);
            meta.SetProperty(kXMP_NS_XMP, "Rating", "4");
            files.PutXMP(meta);
            files.CloseFile();
        }
        ratios.push_back(Seconds(start) / copy);
        if (!opened)
            state.SkipWithError("the file did not open");
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["readKiB"] = readKiB;
}

void BM_JPEGRewriteAgainstCopy(benchmark::State& state)
{
    SXMPFiles::Initialize();
    RewriteAgainstCopy(state, BigJPEG(), Folder() / "work.jpg", KiBReadOnOpen<JPEG_MetaHandler>(BigJPEG()));
}

void BM_PSDRewriteAgainstCopy(benchmark::State& state)
{
    SXMPFiles::Initialize();
    RewriteAgainstCopy(state, BigPSD(), Folder() / "work.psd", KiBReadOnOpen<PSD_MetaHandler>(BigPSD()));
}

BENCHMARK(BM_JPEGRewriteAgainstCopy)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PSDRewriteAgainstCopy)->Iterations(7)->Unit(benchmark::kMillisecond);

xmpfilesbench::Cleanup cleanup;

} // namespace
