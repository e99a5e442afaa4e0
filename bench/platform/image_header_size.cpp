// 1,000 JPEG and PNG files' pixel sizes through the header reader, beside libjpeg's jpeg_read_header and libpng's
// png_read_info on the same files, in paired rounds; "ratio" is the reader's time over the peers'.
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/graphics/ImageIO.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The run's own folder, removed when the program ends.
std::string& folder()
{
    static std::string path;
    return path;
}

void removeFolder()
{
    std::error_code ignored; // a folder left in the temporary directory only costs space
    std::filesystem::remove_all(folder(), ignored);
}

// 500 JPEGs and 500 PNGs of assorted sizes in a folder of the run's own.
const std::vector<std::string>& files()
{
    // Built on the first call only; later calls, repetitions included, get the same list and
    // files.
    static const std::vector<std::string> paths = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "header-bench.XXXXXX").string();
        std::vector<std::string> out;
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            return out;
        // Calling folder() before atexit matters: its static string is then built first and so
        // destroyed after removeFolder has run.
        folder() = pattern;
        std::atexit(removeFolder);
        for (int i = 0; i < 1000; ++i) {
            // Widths run from 16 to 255 and heights from 16 to 215; file 1 is 53 x 69.
            const int w = 16 + (i * 37) % 240, h = 16 + (i * 53) % 200;
            auto image = cg::Image::create(w, h, cg::PixelFormat::RGB8);
            std::uint8_t* p = image.mutableData();
            for (int k = 0; k < w * h * 3; ++k)
                p[k] = std::uint8_t((k * 7 + i) % 251);
            const bool jpeg = i % 2 == 0;
            const std::string path = pattern + "/" + std::to_string(i) + (jpeg ? ".jpg" : ".png");
            cg::writeImageFile(image, path, jpeg ? cg::ImageType::JPEG : cg::ImageType::PNG);
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

// libjpeg keeps only a pointer to the manager. As manager is the first member, that pointer is
// also the address of the whole struct, which lets jpegFailed reach jump.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    // error_exit must not return, and libjpeg's own ends the process. This lands in peerSize's
    // setjmp with 1, leaving the area at 0.
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// The peers' own header reads: the JPEG's frame header and the PNG's IHDR, nothing decoded.
std::uint64_t peerSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::uint64_t area = 0;
    if (path.back() == 'g' && path[path.size() - 2] == 'p' && path[path.size() - 3] == 'j') {
        jpeg_decompress_struct info{};
        JpegFailure failure{};
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = jpegFailed;
        if (setjmp(failure.jump) == 0) {
            jpeg_create_decompress(&info);
            jpeg_stdio_src(&info, file);
            if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
                area = std::uint64_t(info.image_width) * info.image_height;
        }
        // Reached after a failure too; info began zeroed, so there is nothing to free if creation
        // stopped early.
        jpeg_destroy_decompress(&info);
    } else {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // No error handlers were given, so libpng's default one jumps back here, and the area
        // stays 0.
        if (info && setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_read_info(png, info);
            area = std::uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info);
        }
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    std::fclose(file);
    return area;
}

std::uint64_t ourSize(const std::string& path)
{
    const auto size = cg::imagePixelSizeOfFile(path);
    // 0 stands for a file that could not be read, as in peerSize.
    return size ? std::uint64_t(size->width) * size->height : 0;
}

void headerSizePair(benchmark::State& state)
{
    const auto& paths = files();
    // Untimed check that both readers give the same area. Zero is refused by itself, or two
    // failures would pass as agreement. It also has both readers open each file before any timing.
    for (const std::string& path : paths)
        if (ourSize(path) == 0 || ourSize(path) != peerSize(path)) {
            state.SkipWithError(("the readers disagree on " + path).c_str());
            return;
        }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        std::uint64_t a = 0, b = 0;
        // Each round times one pass over all the files per reader, back to back, so a slow spell
        // of the machine tends to touch both.
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& path : paths)
            a += ourSize(path);
        const auto t1 = std::chrono::steady_clock::now();
        for (const std::string& path : paths)
            b += peerSize(path);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    // Below 1 the header reader is the faster. The two times are microseconds per round, not per
    // file: 5000 over 1,000 files is 5 each.
    state.counters["ratio"] = ours / peer;
    state.counters["ours_us"] = 1e6 * ours / double(state.iterations());
    state.counters["peer_us"] = 1e6 * peer / double(state.iterations());
}
// The benchmark's own time covers both readers together; the counters tell them apart.
BENCHMARK(headerSizePair)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
