// Throughput of the engine's Base64 sinks and of writing a layer raster as a tiled zip image, against
// deflating the same bytes in one piece with zlib.
#include "engine/base/Base64Decoder.h"
#include "engine/base/Base64Encoder.h"
#include "engine/base/ImageDataProvider.h"
#include "engine/base/TiledImageDataProvider.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

class NullSink : public base::Sink {
public:
    // The range is half open, so begin == end adds nothing. Since the data is dropped here, the
    // timings show the cost of the Base64 code and not of a destination.
    void write(const unsigned char* begin, const unsigned char* end) override { bytes += end - begin; }
    void flush() override {}
    std::size_t bytes = 0;
};

std::vector<unsigned char> randomBytes(std::size_t n)
{
    // The fixed seed gives the same bytes on each run, so results from separate runs can be
    // compared.
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// The argument is the raw input size: 4096 or 1048576 bytes. Input, sink and encoder are built
// before the loop, so their setup is not timed, and flush() ends the text within each pass.
void Base64Encode(benchmark::State& state)
{
    auto input = randomBytes(state.range(0));
    NullSink sink;
    base::Base64Encoder encoder(&sink);
    for (auto _ : state) {
        encoder.write(input.data(), input.data() + input.size());
        encoder.flush();
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(Base64Encode)->Arg(4 << 10)->Arg(1 << 20);

// The input is encoded once, untimed, to get real Base64 text for the decoder.
void Base64Decode(benchmark::State& state)
{
    auto input = randomBytes(state.range(0));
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
    // The rate counts Base64 text read, not bytes produced. As three raw bytes become four
    // characters, it is not directly comparable with the encoder's rate, which counts raw bytes.
    state.SetBytesProcessed(state.iterations() * encoded.text.size());
}
BENCHMARK(Base64Decode)->Arg(4 << 10)->Arg(1 << 20);

// A 2048 x 1536 RGBA layer: strokes of smooth colour over an empty canvas, so about half its tiles are blank.
constexpr std::uint64_t kWidth = 2048, kHeight = 1536, kStep = 4;

std::vector<unsigned char> layerRaster()
{
    std::vector<unsigned char> pixels(kWidth * kHeight * kStep, 0);
    for (std::uint64_t y = 0; y < kHeight; ++y)
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            // Cells of 256 x 256 pixels form a checkerboard of 8 x 6, of which 24 are painted.
            // Pixel (300, 10) has 1 + 0 = 1, odd, and stays zero; pixel (300, 260) has 1 + 1 = 2
            // and is painted.
            if ((x / 256 + y / 256) % 2 != 0)
                continue;
            unsigned char* p = &pixels[(y * kWidth + x) * kStep];
            // The casts wrap modulo 256: at (300, 260) the bytes are 44, 4, 70 and 255.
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
    // A row takes 2048 * 4 = 8192 bytes. The provider is given a bare pointer, and pixels is
    // declared first so that it outlives the image.
    auto image = base::ImageDataProvider::create(kWidth, kHeight, 4, kStep, kWidth * kStep, 8, false, pixels.data());
    auto tiled = std::static_pointer_cast<base::TiledImageDataProviderAdapter>(
        base::TiledImageDataProviderAdapter::adapt(image, 256, 256));
    // Blank tiles are marked absent, as the layer views do.
    for (auto it = tiled->beginTiles(); it != tiled->endTiles(); ++it)
        if (((*it).first + (*it).second) % 2 != 0)
            tiled->setTileExists((*it).first, (*it).second, false);
    std::string path = (std::filesystem::temp_directory_path() / "bench_engine_base_io.zimg").string();
    for (auto _ : state)
        base::ImageDataProvider::save(path, tiled);
    // Every pass saves to the same path, so this is the size left by the last one. file_size
    // throws if no file is there.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * pixels.size());
}
BENCHMARK(TiledZipWrite)->Unit(benchmark::kMillisecond);

void ZlibDeflateWhole(benchmark::State& state)
{
    auto pixels = layerRaster();
    std::vector<unsigned char> out(compressBound(pixels.size()));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 reads size as the room in out and overwrites it with the compressed length, so
        // it has to be reset before each pass. compressBound made the buffer large enough for the
        // worst case.
        size = out.size();
        compress2(out.data(), &size, pixels.data(), pixels.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    // Counts the whole raster, blank cells included, as the tiled benchmark does, so the two rates
    // can be compared.
    state.SetBytesProcessed(state.iterations() * pixels.size());
}
BENCHMARK(ZlibDeflateWhole)->Unit(benchmark::kMillisecond);

} // namespace
