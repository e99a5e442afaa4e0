// Writing and extracting a share package of PNG pages and SVG drawings through the kit's zip code, stored
// and at zlib's default level, beside raw zlib deflate and inflate of the same bytes in one call each.
// The ratio shows what the 1,024-byte buffers, the per-entry headers and the seek-back size patches cost.
#include "kit/zippy/TWKZipArchiver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Most significant byte first, the order PNG uses for lengths, checksums and dimensions: 1024 goes
// out as 00 00 04 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}

// The length counts the data alone while the CRC covers type and data, so start is taken after the
// length has been written. It is an index because the inserts may move the vector's storage. Empty
// data, as for IEND, still gives 12 bytes.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A real RGBA PNG of a soft gradient with grain, as a painted page compresses.
std::vector<std::uint8_t> makePNG(int w, int h, unsigned seed)
{
    std::minstd_rand random(seed);
    std::vector<std::uint8_t> raw;
    // A row is one filter byte and four bytes a pixel: 1024 x 768 gives 4,097 x 768 = 3,146,496
    // bytes.
    raw.reserve(std::size_t(h) * (w * 4 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // The grain, 0 to 23, goes into red and green only; blue is a smooth wave between 28
            // and 228, and alpha is constant.
            raw.push_back(std::uint8_t(x * 255 / w + random() % 24));
            raw.push_back(std::uint8_t(y * 255 / h + random() % 24));
            raw.push_back(std::uint8_t(128 + 100 * std::sin((x + y + seed) * 0.01)));
            raw.push_back(255);
        }
    }
    std::vector<std::uint8_t> z(compressBound(uLong(raw.size())));
    // zlen goes in as the room available and comes back as the length written. compressBound
    // covers the worst case, so the output cannot run out of room.
    uLongf zlen = uLongf(z.size());
    compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6);
    z.resize(zlen);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, std::uint32_t(w));
    put32(ihdr, std::uint32_t(h));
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
    // The size is tested before each path, so the text ends past approxBytes by at most one path
    // plus the closing tag.
    while (s.size() < approxBytes) {
        s += "<path fill=\"none\" stroke=\"#" + std::to_string(100000 + random() % 800000) + "\" stroke-width=\"" +
             std::to_string(1 + random() % 9) + "\" d=\"M";
        // The first point ends the move command and starts a curve with C; the other 39 points
        // make 13 cubic segments of three points each.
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
    // Built on the first call and shared afterwards. The seeds are fixed, so repeated runs handle
    // the same bytes; the 120 drawings alone come to a little over 24 MB.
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
    static const std::filesystem::path dir = [] {
        // The process id keeps two runs at the same time out of each other's files.
        auto d = std::filesystem::temp_directory_path() / ("pelloc-bench-zip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return (dir / name).string();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void writeArchive(const std::string& archive, bool deflated)
{
    auto archiver = TWKZipArchiver::zipArchiver();
    archiver->open(archive);
    for (const File& f : files()) {
        ns::Data data(f.bytes);
        if (deflated) {
            archiver->putDeflatedEntry(f.name);
            archiver->writeData(data);
        } else {
            archiver->putStoredEntry(f.name, data);
        }
    }
    // A true result from close counts as failure here, and aborting keeps a failed write from
    // being reported as a time.
    if (archiver->close()) {
        std::abort();
    }
}

// The peer: each file deflated in one call into one output file (or written as it is, for stored).
std::vector<std::vector<std::uint8_t>> rawDeflate(bool deflated, const std::string& out)
{
    // Stays empty for stored data; rawInflate looks at it only when deflated is set.
    std::vector<std::vector<std::uint8_t>> streams;
    FILE* file = std::fopen(out.c_str(), "wb");
    for (const File& f : files()) {
        if (!deflated) {
            std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
            continue;
        }
        z_stream z{};
        // Window bits of -15 give a bare deflate stream with no zlib header or checksum, the form
        // a zip entry holds; level -1 is zlib's default.
        deflateInit2(&z, -1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is asked after the init because it depends on the stream's settings. A
        // buffer of that size lets the single Z_FINISH call complete.
        std::vector<std::uint8_t> buffer(deflateBound(&z, uLong(f.bytes.size())));
        z.next_in = const_cast<Bytef*>(f.bytes.data());
        z.avail_in = uInt(f.bytes.size());
        z.next_out = buffer.data();
        z.avail_out = uInt(buffer.size());
        deflate(&z, Z_FINISH);
        buffer.resize(z.total_out);
        deflateEnd(&z);
        std::fwrite(buffer.data(), 1, buffer.size(), file);
        streams.push_back(std::move(buffer));
    }
    std::fclose(file);
    return streams;
}

void rawInflate(const std::vector<std::vector<std::uint8_t>>& streams, bool deflated, const std::string& out)
{
    std::filesystem::create_directories(out);
    std::size_t i = 0;
    // The streams were pushed in files() order, so i pairs each one with its source. It also names
    // the output, which leaves no subfolders to create.
    for (const File& f : files()) {
        std::vector<std::uint8_t> buffer(f.bytes.size());
        if (deflated) {
            z_stream z{};
            inflateInit2(&z, -15);
            z.next_in = const_cast<Bytef*>(streams[i].data());
            z.avail_in = uInt(streams[i].size());
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        } else {
            // For stored data the peer's work is a memory copy and a file write; nothing is read
            // back from disk.
            buffer = f.bytes;
        }
        FILE* file = std::fopen((out + "/" + std::to_string(i)).c_str(), "wb");
        std::fwrite(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        ++i;
    }
}

void BM_WriteAndExtract(benchmark::State& state)
{
    const bool deflated = state.range(0) != 0;
    // Builds the files before the first clock reading, or the first write would be charged for
    // making them.
    files();
    double kitWrite = 0, peerWrite = 0, kitExtract = 0, peerExtract = 0;
    std::size_t archiveSize = 0;
    for (auto _ : state) {
        const std::string archive = scratch(deflated ? "deflated.zip" : "stored.zip");
        auto t0 = std::chrono::steady_clock::now();
        writeArchive(archive, deflated);
        auto t1 = std::chrono::steady_clock::now();
        auto streams = rawDeflate(deflated, scratch("raw.bin"));
        auto t2 = std::chrono::steady_clock::now();
        // Clearing the previous output falls inside the timed span, here for the kit and below for
        // the peer, so both extraction times carry it.
        std::filesystem::remove_all(scratch("out"));
        std::filesystem::create_directories(scratch("out"));
        ns::ErrorPtr error;
        if (!TWKZipUnarchiver::extractArchive(archive, scratch("out"), &error)) {
            std::abort();
        }
        auto t3 = std::chrono::steady_clock::now();
        std::filesystem::remove_all(scratch("raw"));
        rawInflate(streams, deflated, scratch("raw"));
        auto t4 = std::chrono::steady_clock::now();
        kitWrite += seconds(t1 - t0);
        peerWrite += seconds(t2 - t1);
        kitExtract += seconds(t3 - t2);
        peerExtract += seconds(t4 - t3);
        archiveSize = std::filesystem::file_size(archive);
    }
    const double n = double(state.iterations());
    state.counters["MB"] = double(totalBytes()) / 1e6;
    state.counters["archive_MB"] = double(archiveSize) / 1e6;
    state.counters["kit_write_s"] = kitWrite / n;
    state.counters["zlib_write_s"] = peerWrite / n;
    // The ratio is taken from the sums, since the iteration count would cancel; above 1 the kit is
    // slower.
    state.counters["write_ratio"] = kitWrite / peerWrite;
    state.counters["kit_extract_s"] = kitExtract / n;
    state.counters["zlib_extract_s"] = peerExtract / n;
    state.counters["extract_ratio"] = kitExtract / peerExtract;
    std::filesystem::remove_all(std::filesystem::path(scratch("x")).parent_path());
}

BENCHMARK(BM_WriteAndExtract)->Arg(0)->Arg(1)->ArgName("deflated")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
