// Throughput of the engine's Base64 sinks and of writing a layer raster as a tiled zip image, against
// deflating the same tiles with zlib and OpenSSL's Base64 on the same bytes.
#include "engine/base/text/Base64Decoder.h"
#include "engine/base/text/Base64Encoder.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/images/TiledImageDataProvider.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// Counts the bytes it is given and drops them, so a timed loop pays for the coder and not for
// storing its output.
class NullSink : public base::Sink {
public:
    void write(const unsigned char* begin, const unsigned char* end) override { bytes += end - begin; }
    void flush() override {}
    std::size_t bytes = 0;
};

// The generator starts from the same seed on each call, so every run codes the same bytes. Each
// byte is the low 8 bits of one 32-bit draw, and random bytes reach all 64 letters of the
// alphabet.
std::vector<unsigned char> randomBytes(std::size_t n)
{
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

void Base64Encode(benchmark::State& state)
{
    auto input = randomBytes(state.range(0));
    NullSink sink;
    // One encoder serves all iterations. The flush at the end of each iteration closes that pass,
    // so the next write starts a new text instead of continuing the last one.
    base::Base64Encoder encoder(&sink);
    for (auto _ : state) {
        encoder.write(input.data(), input.data() + input.size());
        encoder.flush();
    }
    // The rate counts raw input bytes, not the longer text that comes out.
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(Base64Encode)->Arg(4 << 10)->Arg(1 << 20);

void Base64Decode(benchmark::State& state)
{
    auto input = randomBytes(state.range(0));
    // Gathers the encoded text in memory before the timed loop, so that only decoding is measured.
    struct Collect : base::Sink {
        void write(const unsigned char* b, const unsigned char* e) override { text.insert(text.end(), b, e); }
        void flush() override {}
        std::vector<unsigned char> text;
    } encoded;
    base::Base64Encoder encoder(&encoded);
    encoder.write(input.data(), input.data() + input.size());
    encoder.flush();
    NullSink sink;
    base::Base64Decoder decoder(&sink);
    for (auto _ : state) {
        decoder.write(encoded.text.data(), encoded.text.data() + encoded.text.size());
        decoder.flush();
    }
    // The rate here counts Base64 characters read, four for every three bytes decoded, so it is
    // not on the same basis as the encoder's rate.
    state.SetBytesProcessed(state.iterations() * encoded.text.size());
}
BENCHMARK(Base64Decode)->Arg(4 << 10)->Arg(1 << 20);

// A 2048 x 1536 RGBA layer: strokes of smooth colour over an empty canvas, so about half its tiles are blank.
constexpr std::uint64_t kWidth = 2048, kHeight = 1536, kStep = 4;

// Returns the raster with its rows packed, 2048 * 4 = 8192 bytes each. Pixels that are skipped
// keep the zeros of the allocation, which makes them transparent.
std::vector<unsigned char> layerRaster()
{
    std::vector<unsigned char> pixels(kWidth * kHeight * kStep, 0);
    for (std::uint64_t y = 0; y < kHeight; ++y)
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            // Paints a checkerboard of 256-pixel tiles: column plus row must be even. Pixel (300,
            // 0) is in column 1, row 0, sum 1, and stays blank; (300, 300) has sum 2 and is
            // painted. Of the 8 x 6 = 48 tiles, 24 are painted. The loops that mark tiles absent
            // test the same parity and must change together with this line.
            if ((x / 256 + y / 256) % 2 != 0)
                continue;
            unsigned char* p = &pixels[(y * kWidth + x) * kStep];
            // The casts wrap modulo 256, so red and green run from 0 to 255 once in each tile.
            // Blue climbs one step per 8 pixels of x + y and wraps too: at the far corner (2047 +
            // 1535) / 8 = 447 becomes 191.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>((x + y) / 8);
            p[3] = 255;
        }
    return pixels;
}

void TiledZipWrite(benchmark::State& state)
{
    auto pixels = layerRaster();
    // pixels is declared before image and tiled, so it is destroyed after both and the pointer
    // passed here stays valid for as long as they exist.
    auto image = base::ImageDataProvider::create(kWidth, kHeight, 4, kStep, kWidth * kStep, 8, false, pixels.data());
    // The adapter's own type is needed to walk the tiles and mark them. The cast is not checked at
    // run time, so it relies on adapt returning that type.
    auto tiled = std::static_pointer_cast<base::TiledImageDataProviderAdapter>(
        base::TiledImageDataProviderAdapter::adapt(image, 256, 256));
    // Blank tiles are marked absent, as the layer views do.
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
        if (((*it).first + (*it).second) % 2 != 0)
            tiled->setTileExists((*it).first, (*it).second, false);
    // All iterations save to this one path, so each save after the first meets a file that is
    // already there.
    std::string path = (std::filesystem::temp_directory_path() / "bench_engine_base_io.zimg").string();
    for (auto _ : state)
        base::ImageDataProvider::save(path, tiled);
    // The size has to be read after the last save and before the file is removed.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    // Counts the whole raster, 12,582,912 bytes, including the blank tiles, so this is a rate of
    // layer pixels and not of bytes deflated.
    state.SetBytesProcessed(state.iterations() * pixels.size());
}
BENCHMARK(TiledZipWrite)->Unit(benchmark::kMillisecond);

// The peer deflates exactly the tiles the archive stores (raw deflate at the same level, one thread),
// in the same run as the archive writes; "ratio" is the archive's time over the peer's.
void TiledZipWriteVsSameTiles(benchmark::State& state)
{
    auto pixels = layerRaster();
    auto image = base::ImageDataProvider::create(kWidth, kHeight, 4, kStep, kWidth * kStep, 8, false, pixels.data());
    auto tiled = std::static_pointer_cast<base::TiledImageDataProviderAdapter>(
        base::TiledImageDataProviderAdapter::adapt(image, 256, 256));
    // The painted tiles are copied out before timing starts, so the peer is not charged for
    // cutting them from the raster. There are 24 of them, each 256 * 256 * 4 = 262,144 bytes.
    std::vector<std::vector<unsigned char>> tiles;
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it) {
        // The iterator yields a pair with the column first and the row second, as the pixel
        // offsets below use them.
        const auto i = (*it).first, j = (*it).second;
        if ((i + j) % 2 != 0) {
            tiled->setTileExists(i, j, false);
            continue;
        }
        auto& tile = tiles.emplace_back();
        // Appends the tile row by row, 1024 bytes at a time. For i = 2, j = 0 the first row is
        // bytes 2048 to 3071 of the raster. The raster is a whole number of tiles in both
        // directions, so no tile needs clipping.
        for (std::uint64_t y = j * 256; y < (j + 1) * 256; ++y)
            tile.insert(tile.end(), &pixels[(y * kWidth + i * 256) * kStep],
                        &pixels[(y * kWidth + (i + 1) * 256) * kStep]);
    }
    std::string path = (std::filesystem::temp_directory_path() / "bench_engine_base_io_pair.zimg").string();
    // Large enough for the worst case of one tile, so a single deflate call with Z_FINISH can
    // complete the stream. The buffer is reused for each tile, since only the compressed length is
    // kept.
    std::vector<unsigned char> out(compressBound(256 * 256 * kStep) + 64);
    double ours = 0, peer = 0;
    std::size_t peerBytes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        base::ImageDataProvider::save(path, tiled);
        auto t1 = std::chrono::steady_clock::now();
        // Reset in each round so that the counter reports one pass over the tiles and not the sum
        // of all rounds.
        peerBytes = 0;
        for (const auto& tile : tiles) {
            // Zeroing the stream leaves its allocator hooks null, which makes zlib use its default
            // allocator.
            z_stream stream{};
            // Negative window bits select raw deflate, with no zlib header or checksum, which is
            // the form zip entries hold.
            deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // The cast only satisfies the field's type; deflate does not write to its input.
            stream.next_in = const_cast<unsigned char*>(tile.data());
            stream.avail_in = static_cast<uInt>(tile.size());
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, Z_FINISH);
            peerBytes += stream.total_out;
            // A zip entry carries a CRC-32 of its contents, so the peer computes one as well.
            // DoNotOptimize keeps the call from being dropped, as the result is not used.
            benchmark::DoNotOptimize(crc32(0, tile.data(), static_cast<uInt>(tile.size())));
            // Frees what deflateInit2 allocated for this tile. Setup and release are both inside
            // the timed span, once per tile.
            deflateEnd(&stream);
        }
        auto t2 = std::chrono::steady_clock::now();
        // Both sides add up over the same rounds, so a slow spell of the machine tends to touch
        // both and the ratio moves less than either time.
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = ours / peer;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["peer_bytes"] = static_cast<double>(peerBytes);
    std::filesystem::remove(path);
}
BENCHMARK(TiledZipWriteVsSameTiles)->Unit(benchmark::kMillisecond)->Iterations(10);

// The cost of durability: a layer save with its syncs (the file before the rename, the folder after it)
// against the same save with fsync made a no-op, in the same rounds; "ratio" is synced time over unsynced.
// fsync is interposed here, in the benchmark alone, because the engine's libraries are linked statically.
bool gSkipSyncs = false;
// Counts only the calls passed on to the kernel; skipped ones return before the increment.
int gSyncs = 0;

} // namespace

// Defined outside the unnamed namespace and with C linkage, so the symbol is visible to the linker
// under the plain name that callers of fsync refer to.
extern "C" int fsync(int fd)
{
    if (gSkipSyncs)
        return 0;
    ++gSyncs;
    // Goes to the kernel by number, because calling fsync by name would re-enter this function.
    // syscall returns -1 and sets errno on failure, so callers see errors as they would from the
    // library function.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

void TiledZipSaveWithSyncsVsWithout(benchmark::State& state)
{
    auto pixels = layerRaster();
    auto image = base::ImageDataProvider::create(kWidth, kHeight, 4, kStep, kWidth * kStep, 8, false, pixels.data());
    auto tiled = std::static_pointer_cast<base::TiledImageDataProviderAdapter>(
        base::TiledImageDataProviderAdapter::adapt(image, 256, 256));
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
        if (((*it).first + (*it).second) % 2 != 0)
            tiled->setTileExists((*it).first, (*it).second, false);
    // Beside the documents, not in a memory file system, so the syncs reach a disk.
    const char* home = std::getenv("HOME");
    // Without HOME the file goes to the current directory.
    const std::string path = std::string(home ? home : ".") + "/.bench_engine_base_sync.zimg";
    double synced = 0, unsynced = 0;
    // The counter is global and outlives a run, so it is cleared here in case the function is run
    // more than once.
    gSyncs = 0;
    for (auto _ : state) {
        // The flag is set outside both timed saves except for the one assignment between them. The
        // synced save goes first in each round, and both write the same path.
        gSkipSyncs = false;
        auto t0 = std::chrono::steady_clock::now();
        base::ImageDataProvider::save(path, tiled);
        auto t1 = std::chrono::steady_clock::now();
        gSkipSyncs = true;
        base::ImageDataProvider::save(path, tiled);
        auto t2 = std::chrono::steady_clock::now();
        // Leaves syncing on between rounds and after the last one, so that nothing else in the
        // process loses its syncs.
        gSkipSyncs = false;
        synced += std::chrono::duration<double>(t1 - t0).count();
        unsynced += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = synced / unsynced;
    state.counters["synced_ms"] = 1000 * synced / double(state.iterations());
    state.counters["unsynced_ms"] = 1000 * unsynced / double(state.iterations());
    // Each round has one save that syncs, so dividing by the rounds gives syncs per save: 20 calls
    // over 10 rounds would be 2.
    state.counters["syncs_per_save"] = double(gSyncs) / double(state.iterations());
    std::filesystem::remove(path);
}
BENCHMARK(TiledZipSaveWithSyncsVsWithout)->Unit(benchmark::kMillisecond)->Iterations(10);

// Base64 of 1 MB beside OpenSSL's block coder on the same bytes, in the same rounds.
void Base64VsOpenSSL(benchmark::State& state)
{
    // Argument 0 measures encoding and 1 decoding.
    const bool decode = state.range(0) != 0;
    auto input = randomBytes(1 << 20);
    // Four characters for every three bytes begun, plus the NUL that EVP_EncodeBlock appends. For
    // 1,048,576 bytes that is 4 * 349,526 + 1 = 1,398,105.
    std::vector<unsigned char> encoded(4 * ((input.size() + 2) / 3) + 1);
    EVP_EncodeBlock(encoded.data(), input.data(), static_cast<int>(input.size()));
    // Drops the NUL, so neither decoder is given a character outside the Base64 text.
    encoded.pop_back();
    // Serves both directions. Encoding is the larger need, with the text and its NUL; decoding
    // writes three bytes for every four characters.
    std::vector<unsigned char> scratch(encoded.size() + 1);
    struct Collect : base::Sink {
        void write(const unsigned char* b, const unsigned char* e) override { bytes.insert(bytes.end(), b, e); }
        void flush() override {}
        std::vector<unsigned char> bytes;
    } sink;
    // Reserves the length of the encoded text, the larger of the two outputs, so that appending
    // does not have to regrow the vector while the clock runs.
    sink.bytes.reserve(encoded.size());
    base::Base64Encoder encoder(&sink);
    base::Base64Decoder decoder(&sink);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // Clearing keeps the capacity, and it happens before the clock starts.
        sink.bytes.clear();
        auto t0 = std::chrono::steady_clock::now();
        if (decode) {
            decoder.write(encoded.data(), encoded.data() + encoded.size());
            decoder.flush();
        } else {
            encoder.write(input.data(), input.data() + input.size());
            encoder.flush();
        }
        auto t1 = std::chrono::steady_clock::now();
        // EVP_DecodeBlock turns padding into zero bytes instead of trimming it, so it writes
        // 1,048,578 bytes here, two more than the input had. The contents are not compared, only
        // the time.
        if (decode)
            EVP_DecodeBlock(scratch.data(), encoded.data(), static_cast<int>(encoded.size()));
        else
            EVP_EncodeBlock(scratch.data(), input.data(), static_cast<int>(input.size()));
        benchmark::DoNotOptimize(scratch.data());
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = ours / peer;
    state.SetLabel(decode ? "decode" : "encode");
}
BENCHMARK(Base64VsOpenSSL)->Arg(0)->Arg(1);

} // namespace
