// A 2048 x 1536 layer state written whole and sparse (one changed tile), against zlib deflating the same
// pixels; and a state read back reassembled from 20 sparse states, against copying the image. Ratios of one run.
#include "engine/base/streams/DataProvider.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/view/TiledLayerStates.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using view::LayerStates;
using view::impl::TiledLayerStates;
using view::impl::TiledStateStoreImage;

constexpr std::uint64_t kWidth = 2048, kHeight = 1536, kStride = kWidth * 4;
// The key under which ImageWriter stores the image and LayerStateRead asks for it; the two must
// agree.
const std::string kName = "color.tiff";

// Soft strokes over an empty canvas, so tiles compress as a painting's would.
std::vector<unsigned char> layerPixels(int seed)
{
    std::vector<unsigned char> pixels(kStride * kHeight, 0);
    for (std::uint64_t y = 0; y < kHeight; ++y)
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            // Leaves every third diagonal of 256-pixel tiles transparent, 16 of the 48. The seed
            // shifts the pattern: with seed 0 tile (0, 0) is blank, with seed 1 the first blank
            // tile in the top row is column 2.
            if ((x / 256 + y / 256 + seed) % 3 == 0)
                continue;
            unsigned char* p = &pixels[y * kStride + x * 4];
            p[0] = static_cast<unsigned char>(x / 8 + seed);
            p[1] = static_cast<unsigned char>(y / 6);
            p[2] = static_cast<unsigned char>((x + y) / 16);
            p[3] = 255;
        }
    return pixels;
}

std::shared_ptr<base::ImageDataProvider> image(const std::vector<unsigned char>& pixels)
{
    // The image gets its own copy of the pixels, so a later changeTile on the vector cannot reach
    // an image already handed to a writer.
    auto* bytes = static_cast<unsigned char*>(std::malloc(pixels.size()));
    std::memcpy(bytes, pixels.data(), pixels.size());
    return base::ImageDataProvider::create(kWidth, kHeight, 4, 4, kStride, 8, false,
                                           std::make_shared<base::MemoryDataProvider>(bytes, pixels.size(), true));
}

// Fills one 128-pixel tile with a single value in all four channels, alpha included. Tiles are
// numbered along the rows of a grid of 16 columns by 12 rows, and numbers from 192 on wrap round
// to the start.
void changeTile(std::vector<unsigned char>& pixels, std::uint64_t tile, unsigned char value)
{
    // Tile 20 gives i = 4, j = 1, so the loop covers rows 128 to 255 and bytes 2048 to 2559 of
    // each.
    const std::uint64_t i = tile % (kWidth / 128), j = (tile / (kWidth / 128)) % (kHeight / 128);
    for (std::uint64_t y = j * 128; y < j * 128 + 128; ++y)
        std::memset(&pixels[y * kStride + i * 128 * 4], value, 128 * 4);
}

// Hands the image to whichever store it is called with, under the one shared key.
class ImageWriter : public TiledLayerStates::Writer {
public:
    explicit ImageWriter(std::shared_ptr<base::ImageDataProvider> image) : image_(std::move(image)) {}
    void operator()(base::KeyValueStore& store) override { store.put(kName, image_); }

private:
    std::shared_ptr<base::ImageDataProvider> image_;
};

// A temporary directory of its own for each run, deleted with everything in it at the end. The
// benchmarks declare it before the states, so the states are destroyed while their folders still
// exist.
struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_view_XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable and the path can be
        // taken only afterwards.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string state(std::uint64_t index) const { return path + "/" + std::to_string(index); }
    std::string path;
};

double deflateSeconds(const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> out(compressBound(pixels.size()));
    // Holds the buffer's capacity on entry and the compressed length on return. The buffer is
    // allocated before the clock starts, so the time is that of compress2.
    uLongf size = out.size();
    auto start = Clock::now();
    compress2(out.data(), &size, pixels.data(), pixels.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes total seconds over all iterations and reports the mean per iteration in milliseconds. The
// iteration count cancels out in the ratio.
void report(benchmark::State& state, double ours, double peer, const char* peerName)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters[std::string(peerName) + "_ms"] = peer * 1e3 / n;
    state.counters["ratio"] = ours / peer;
}

// range(0): 0 writes every tile, 1 a sparse state with one tile changed since the one before.
void LayerStateWrite(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    Folder folder;
    LayerStates states;
    TiledLayerStates tiled(states);
    auto pixels = layerPixels(0);
    std::uint64_t index = 0;
    auto writeNext = [&] {
        // The state has to be registered before tiled.write, which is told only its index.
        states.put(index, base::FileSystemKeyValueStore::createTemporary(folder.state(index)), false, sparse);
        ImageWriter writer(image(pixels));
        tiled.write(index, writer, false);
        // Two states are enough to diff against; older ones go with their folders.
        if (index >= 2)
            states.erase(index - 2);
        // Writing index 2 has just dropped state 0, leaving 1 and 2.
        ++index;
    };
    // State 0 is written before timing, so that each timed state has one before it to differ from.
    writeNext();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // Index 1 changes tile 1 to value 1, and so on. A lap is 192 tiles while values wrap at
        // 256, so a tile met again gets a different value from its last one: tile 1 goes from 1 to
        // 193.
        changeTile(pixels, index, static_cast<unsigned char>(index));
        auto start = Clock::now();
        // The timed span takes in the pixel copy made by image() and the removal of the older
        // state, besides the write.
        writeNext();
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        // The peer deflates the whole raster in both modes, so the sparse ratio compares one
        // changed tile with a full image.
        peer += deflateSeconds(pixels);
    }
    report(state, ours, peer, "deflate");
}
BENCHMARK(LayerStateWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LayerStateRead(benchmark::State& state)
{
    Folder folder;
    LayerStates states;
    TiledLayerStates tiled(states);
    auto pixels = layerPixels(1);
    constexpr std::uint64_t kStates = 20;
    for (std::uint64_t k = 0; k < kStates; ++k) {
        // Steps of 7 give tiles 0, 7, up to 133, all different and below 192, so each state
        // changes a tile that no other state touches and the last image depends on changes spread
        // over all 20.
        changeTile(pixels, k * 7, static_cast<unsigned char>(k));
        states.put(k, base::FileSystemKeyValueStore::createTemporary(folder.state(k)), false, true);
        ImageWriter writer(image(pixels));
        tiled.write(k, writer, false);
    }
    std::vector<unsigned char> copy(pixels.size());
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // Builds a new image for state 19, the last, in each iteration, and asks for its pixels
        // before the clock is read.
        auto read = TiledStateStoreImage::create(states, kName, kStates - 1);
        auto data = read->data();
        benchmark::DoNotOptimize(data.get());
        auto middle = Clock::now();
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        peer += std::chrono::duration<double>(end - middle).count();
    }
    report(state, ours, peer, "memcpy");
}
BENCHMARK(LayerStateRead)->Unit(benchmark::kMillisecond);

} // namespace
