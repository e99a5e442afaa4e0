// Writing and extracting a share package of PNG pages and SVG drawings (58 MB) through the kit's zip code,
// stored and at zlib's default level, beside minizip at the same level: its writer on the same entries, and
// its reader extracting the kit's archive into a folder. Medians of five rounds; each round runs both sides.
#include "kit/zippy/TWKZipArchiver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// One archive entry, held in memory so that neither writer reads a source file while it is timed.
// The name is a relative path with its folder, such as "pages/page-0.png".
struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// PNG integers go most significant byte first, so the shift runs 24, 16, 8, 0: a width of 1024
// becomes 00 00 04 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}

// Appends one PNG chunk: length, four-letter type, data, CRC. The length counts the data alone,
// while the CRC covers type and data but not the length. An empty chunk such as IEND therefore has
// length 0 and a CRC over its four type bytes.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, std::uint32_t(data.size()));
    // Kept as an offset, not a pointer, because the inserts below may reallocate the vector.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A real RGBA PNG of a soft gradient with grain, as a painted page compresses.
std::vector<std::uint8_t> makePNG(int w, int h, unsigned seed)
{
    // A fixed seed gives the same grain on every run, so timings and archive sizes can be compared
    // between runs.
    std::minstd_rand random(seed);
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(h) * (w * 4 + 1));
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter byte, 0 for unfiltered. That is the + 1 in the reserve:
        // 768 rows of 1024 pixels take 768 * 4097 = 3,146,496 bytes.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            raw.push_back(std::uint8_t(x * 255 / w + random() % 24));
            raw.push_back(std::uint8_t(y * 255 / h + random() % 24));
            // The sine keeps this channel between 28 and 228. It carries no grain, and the seed
            // shifts its phase from page to page.
            raw.push_back(std::uint8_t(128 + 100 * std::sin((x + y + seed) * 0.01)));
            raw.push_back(255);
        }
    }
    std::vector<std::uint8_t> z(compressBound(uLong(raw.size())));
    // Goes in as the capacity and comes back as the compressed size. compressBound covers the
    // worst case, and the resize then cuts off the unused tail, which must not reach the IDAT
    // chunk.
    uLongf zlen = uLongf(z.size());
    compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6);
    z.resize(zlen);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, std::uint32_t(w));
    put32(ihdr, std::uint32_t(h));
    // Bit depth 8 and colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing. These must agree with the four bytes per pixel and the row order written
    // above.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> makeSVG(std::size_t approxBytes, unsigned seed)
{
    std::minstd_rand random(seed);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2048\" height=\"1536\">\n";
    // The size is checked before each path, so the text ends up to one path, plus the closing tag,
    // past the requested size.
    while (s.size() < approxBytes) {
        // 100000 to 899999 always has six digits, so it reads as a valid hex colour without
        // padding.
        s += "<path fill=\"none\" stroke=\"#" + std::to_string(100000 + random() % 800000) + "\" stroke-width=\"" +
             std::to_string(1 + random() % 9) + "\" d=\"M";
        // The first point belongs to the M and is followed by the C. The other 39 make 13 cubic
        // segments of three points each.
        for (int i = 0; i < 40; ++i) {
            s += std::to_string(random() % 2048) + "." + std::to_string(random() % 100) + " " +
                 std::to_string(random() % 1536) + "." + std::to_string(random() % 100) + (i ? " " : " C");
        }
        s += "\"/>\n";
    }
    s += "</svg>\n";
    return {s.begin(), s.end()};
}

const std::vector<File>& files()
{
    // Built once, on the first call. Later calls return the same entries, so both writers get
    // identical input.
    static const std::vector<File> all = [] {
        std::vector<File> v;
        for (unsigned i = 0; i < 14; ++i) {
            v.push_back({"pages/page-" + std::to_string(i) + ".png", makePNG(1024, 768, i)});
        }
        for (unsigned i = 0; i < 120; ++i) {
            v.push_back({"drawings/d-" + std::to_string(i) + ".svg", makeSVG(200000, 100 + i)});
        }
        return v;
    }();
    return all;
}

std::size_t totalBytes()
{
    std::size_t n = 0;
    for (const File& f : files()) {
        n += f.bytes.size();
    }
    return n;
}

std::string scratch(const std::string& name)
{
    // Made again on each call: every benchmark removes the folder when it ends.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelloc-bench-zip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty; five values
// give the third smallest, and an even count gives the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeArchive(const std::string& archive, bool deflated)
{
    auto archiver = TWKZipArchiver::zipArchiver();
    if (archiver->open(archive))
        std::abort();
    for (const File& f : files()) {
        ns::Data data(f.bytes);
        // The archiver's calls return an error, so a true result means failure. A deflated entry
        // is opened first and then fed its data, while a stored one receives its data with the
        // call that opens it.
        if (deflated) {
            if (archiver->putDeflatedEntry(f.name) || archiver->writeData(data))
                std::abort();
        } else if (archiver->putStoredEntry(f.name, data)) {
            std::abort();
        }
    }
    if (archiver->close()) {
        std::abort();
    }
}

// The peer: minizip at the same level, writing the same entries from memory and extracting the kit's archive
// into a folder as its own unzip tool does (folders made, each file written through stdio, CRC checked).
void minizipWrite(bool deflated, const std::string& out)
{
    zipFile zip = zipOpen64(out.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::abort();
    }
    for (const File& f : files()) {
        zip_fileinfo info{};
        // Method 0 with level 0 stores the bytes as they are. The calls depend on each other, and
        // || stops at the first that fails.
        if (zipOpenNewFileInZip64(zip, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  deflated ? Z_DEFLATED : 0, deflated ? Z_DEFAULT_COMPRESSION : 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, f.bytes.data(), unsigned(f.bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            std::abort();
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) {
        std::abort();
    }
}

void minizipExtract(const std::string& archive, const std::string& out)
{
    unzFile unz = unzOpen64(archive.c_str());
    if (!unz) {
        std::abort();
    }
    std::vector<char> buffer(64 * 1024);
    for (int status = unzGoToFirstFile(unz); status == UNZ_OK; status = unzGoToNextFile(unz)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            std::abort();
        }
        const std::filesystem::path path = std::filesystem::path(out) / name;
        // files() lists no folders of its own, so they are made from each entry's path.
        std::filesystem::create_directories(path.parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || unzOpenCurrentFile(unz) != UNZ_OK) {
            std::abort();
        }
        for (;;) {
            // A positive result is a byte count, 0 is the end of the entry and a negative value is
            // an error.
            const int got = unzReadCurrentFile(unz, buffer.data(), unsigned(buffer.size()));
            if (got < 0) {
                std::abort();
            }
            if (got == 0) {
                break;
            }
            std::fwrite(buffer.data(), 1, std::size_t(got), file);
        }
        std::fclose(file);
        // minizip reports a CRC mismatch here, and only after the entry has been read to its end,
        // as the loop above does.
        if (unzCloseCurrentFile(unz) != UNZ_OK) {
            std::abort();
        }
    }
    unzClose(unz);
}

void BM_WriteAndExtract(benchmark::State& state)
{
    const bool deflated = state.range(0) != 0;
    // Builds the entries before the first clock reading; otherwise the first kit write would
    // include making them.
    files();
    std::vector<double> kitWrite, peerWrite, kitExtract, peerExtract;
    std::size_t archiveSize = 0;
    for (auto _ : state) {
        const std::string archive = scratch(deflated ? "deflated.zip" : "stored.zip");
        auto t0 = std::chrono::steady_clock::now();
        writeArchive(archive, deflated);
        auto t1 = std::chrono::steady_clock::now();
        minizipWrite(deflated, scratch("minizip.zip"));
        auto t2 = std::chrono::steady_clock::now();
        // Clearing the previous round's output counts towards the kit's extraction, as clearing
        // "peer" counts towards minizip's.
        std::filesystem::remove_all(scratch("out"));
        std::filesystem::create_directories(scratch("out"));
        ns::ErrorPtr error;
        // Returns true on success, unlike the archiver's calls.
        if (!TWKZipUnarchiver::extractArchive(archive, scratch("out"), &error)) {
            std::abort();
        }
        auto t3 = std::chrono::steady_clock::now();
        std::filesystem::remove_all(scratch("peer"));
        minizipExtract(archive, scratch("peer"));
        auto t4 = std::chrono::steady_clock::now();
        kitWrite.push_back(seconds(t1 - t0));
        peerWrite.push_back(seconds(t2 - t1));
        kitExtract.push_back(seconds(t3 - t2));
        peerExtract.push_back(seconds(t4 - t3));
        archiveSize = std::filesystem::file_size(archive);
    }
    state.counters["MB"] = double(totalBytes()) / 1e6;
    state.counters["archive_MB"] = double(archiveSize) / 1e6;
    state.counters["kit_write_s"] = median(kitWrite);
    state.counters["minizip_write_s"] = median(peerWrite);
    // Above 1 means the kit took longer than minizip.
    state.counters["write_ratio"] = median(kitWrite) / median(peerWrite);
    state.counters["kit_extract_s"] = median(kitExtract);
    state.counters["minizip_extract_s"] = median(peerExtract);
    state.counters["extract_ratio"] = median(kitExtract) / median(peerExtract);
    // "x" is never created; its path only serves to find the scratch folder.
    std::filesystem::remove_all(std::filesystem::path(scratch("x")).parent_path());
}

// Argument 0 stores and 1 deflates. The fixed five iterations are the rounds the medians are taken
// from.
BENCHMARK(BM_WriteAndExtract)->Arg(0)->Arg(1)->ArgName("deflated")->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
