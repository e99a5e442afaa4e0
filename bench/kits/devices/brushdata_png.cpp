// Brush images: our PNG decoder and a first parameter fill of a 1024² brush, each against libpng reading
// the same bytes into 8-bit blue, green, red, alpha, reported as a ratio (ours / libpng) of one run.
#include "brushdata/LocalClient.h"
#include "brushdata/PNG.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/SetParamsFromGUID.h"

#include "engine/brushengine/Parameters.h"

#include "brushdata/tests/PngTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A brush-like image: smooth shapes with a little grain, so it compresses as real textures do.
const pngtest::Bytes& image(bool rgba)
{
    static const auto make = [](bool colour) {
        pngtest::Spec s;
        s.width = s.height = 1024;
        s.colorType = colour ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_GRAY;
        const int channels = colour ? 4 : 1;
        std::vector<pngtest::Bytes> rows(1024, pngtest::Bytes(1024 * channels));
        std::uint32_t noise = 7;
        for (int y = 0; y < 1024; ++y) {
            for (int x = 0; x < 1024; ++x) {
                // A linear congruential generator in 32-bit unsigned arithmetic, where wrapping is
                // well defined. It starts from 7 for each image, so the grain repeats from run to
                // run.
                noise = noise * 1103515245u + 12345u;
                const int dx = x - 512, dy = y - 512;
                // A round falloff: 255 at the centre, 191 at 256 pixels out (65,536 / 1024 = 64),
                // and 0 from 511 pixels on.
                const int base = 255 - std::min(255, (dx * dx + dy * dy) / 1024);
                // Each channel takes three bits, one position higher than the last, which gives
                // grain of -3 to 4. The clamp holds the result in a byte: at the centre 255 + 4
                // stays 255.
                for (int c = 0; c < channels; ++c)
                    rows[y][x * channels + c] =
                        std::uint8_t(std::clamp(base + int((noise >> (24 + c)) & 7) - 3, 0, 255));
            }
        }
        return pngtest::write(s, rows);
    };
    // Both images are made on the first call, whichever is asked for, so callers fetch theirs
    // before starting a clock.
    static const pngtest::Bytes colour = make(true), grey = make(false);
    return rgba ? colour : grey;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double libpngSeconds(const pngtest::Bytes& file)
{
    const auto start = Clock::now();
    // The temporary lives to the end of this statement, so freeing the pixels is timed, as
    // plume_png_close is on our side.
    benchmark::DoNotOptimize(pngtest::readBGRA(file).data());
    return seconds(start);
}

void report(benchmark::State& state, double ours, double peer)
{
    state.counters["ours_ms"] = benchmark::Counter(ours * 1e3 / state.iterations());
    state.counters["libpng_ms"] = benchmark::Counter(peer * 1e3 / state.iterations());
    state.counters["ratio"] = ours / peer;
}

void BM_DecodeVersusLibpng(benchmark::State& state)
{
    const pngtest::Bytes& file = image(state.range(0) != 0);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        plume_png* png = plume_png_init(file.data(), std::uint32_t(file.size()), false);
        // The buffer is asked for between init and close, and all three calls are timed as one
        // decode.
        benchmark::DoNotOptimize(plume_png_buffer(png));
        plume_png_close(png);
        ours += seconds(start);
        peer += libpngSeconds(file);
    }
    state.SetLabel(state.range(0) ? "1024x1024 RGBA" : "1024x1024 grey");
    report(state, ours, peer);
}
BENCHMARK(BM_DecodeVersusLibpng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FirstParameterFillVersusLibpng(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("pelloc-bench-brush-" + std::to_string(::getpid()));
    const std::string guid = "11111111-2222-3333-4444-555555555555", texture = "AAAAAAAA-0000-0000-0000-000000000001";
    fs::create_directories(root / "Brushes" / "b");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before LoadAll runs. The preset names the texture by GUID, and the texture's JSON
    // and PNG use that GUID as their file name.
    std::ofstream(root / "Brushes" / "b" / "brush.json")
        << R"({"class": "brushPreset", "brush": {"class": "ribbonBrush", "sampledData": {"type": "char", "value": ")"
        << texture << R"("}}, "GUID": {"type": "char", "value": ")" << guid << R"("}})";
    std::ofstream(root / "Brushes" / "b" / (texture + ".json"))
        << R"({"GUID": ")" << texture
        << R"(", "Bounds": {"xmin": 0, "ymin": 0, "xmax": 1024, "ymax": 1024}, "ColorMode": "rgba", "Channels": 3})";
    const pngtest::Bytes& file = image(true);
    std::ofstream(root / "Brushes" / "b" / (texture + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // A new cache and store in each iteration keep the fill a first one. Loading the store
        // stays outside the clock. The store is given the cache's address, so it is declared later
        // and destroyed earlier.
        brushdata::ResolverCache cache;
        brushdata::LocalClient store(&cache, false);
        store.setDataDirectory(root.string());
        store.LoadAll();
        BrushEngine::Parameters parameters;
        const auto start = Clock::now();
        brushdata::SetParamsFromGUID(parameters, &cache, &store, guid, 1, {}, true);
        ours += seconds(start);
        peer += libpngSeconds(file);
    }
    fs::remove_all(root);
    report(state, ours, peer);
}
BENCHMARK(BM_FirstParameterFillVersusLibpng)->Unit(benchmark::kMillisecond);

} // namespace
