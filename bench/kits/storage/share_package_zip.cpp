// The zip step of a share package with ten placed images (about 20 MB of PNG) through the kit's writer at
// level 4 with the stored "mimetype" first, against Info-ZIP's `zip -4 -X` on the same files. Both sides run
// as whole processes (this program runs its own step again as a child), median of five runs each.
#include "kit/zippy/TWKZipArchiver.h"

#include "platform/foundation/text/Data.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ; run passes it on so that the child gets the
// same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Path of this executable, set in main before any benchmark runs, because run starts its program
// by path without a search.
std::string self;

// A photograph-like picture: gradients with grain, written by the program's own PNG encoder, about 2 MB.
std::vector<std::uint8_t> makePNG(int w, int h, unsigned seed)
{
    // A fixed seed makes the same picture on every run, while a different seed for each file keeps
    // the ten images from being equal.
    std::minstd_rand random(seed);
    auto image = cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            // The grain can push the sum past 255, and the cast then wraps. At x = 1023 and w =
            // 1024 the gradient is 254, and grain of 11 gives 265, stored as 9.
            p[0] = std::uint8_t(x * 255 / w + random() % 12);
            p[1] = std::uint8_t(y * 255 / h + random() % 12);
            // The wave stays between 28 and 228, so this channel never wraps; the seed shifts its
            // phase.
            p[2] = std::uint8_t(128 + 100 * std::sin((x + y + seed) * 0.01));
            // With full opacity, premultiplied and plain colour values are the same, so the
            // channels need no scaling.
            p[3] = 255;
        }
    return cg::encodeImage(image, cg::ImageType::PNG);
}

fs::path folder()
{
    // The files are made once, on the first call. The process id in the name keeps programs
    // running at the same time out of each other's folder.
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("pelloc-bench-package-" + std::to_string(::getpid()));
        fs::create_directories(d / "files");
        const std::string mime = "application/vnd.voruza.pelloc.document";
        // The text is written without a line end, so the file holds the same bytes as the entry
        // that zipStep stores from memory.
        std::FILE* f = std::fopen((d / "files" / "mimetype").c_str(), "wb");
        std::fwrite(mime.data(), 1, mime.size(), f);
        std::fclose(f);
        for (unsigned i = 0; i < 10; ++i) {
            const auto png = makePNG(1024, 1200, i + 1);
            f = std::fopen((d / "files" / ("image" + std::to_string(i) + ".png")).c_str(), "wb");
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        return d;
    }();
    return dir;
}

// Both sides take the names from here, so their archives hold the images in the same order.
std::vector<std::string> imageNames()
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < 10; ++i)
        names.push_back("image" + std::to_string(i) + ".png");
    return names;
}

// The child's work: what the share package's zip step does with these files.
int zipStep(const fs::path& files, const std::string& out)
{
    // The archiver's calls return a true value on failure. Each failure becomes exit code 1, which
    // run in the parent turns into an abort.
    auto zip = TWKZipArchiver::zipArchiver();
    zip->setCompressionLevel(4);
    if (zip->open(out))
        return 1;
    if (zip->putStoredEntry("mimetype", ns::Data::fromString("application/vnd.voruza.pelloc.document")))
        return 1;
    for (const std::string& name : imageNames())
        if (zip->addFile((files / name).string(), name))
            return 1;
    return zip->close() ? 1 : 0;
}

// Returns the wall time from just before the spawn until the child has been waited for, so process
// start and exit count on both sides.
double run(std::vector<std::string> argv, const fs::path& cwd)
{
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn. The
    // list ends with a null pointer, as the call requires.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child only. This lets zip find, and store, the files by their bare
    // names.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return seconds;
}

// Needs at least one sample. With five runs it returns index 2, the true middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_SharePackageZipStep(benchmark::State& state)
{
    const fs::path dir = folder();
    const std::string ours = (dir / "ours.pelc").string(), theirs = (dir / "theirs.zip").string();
    std::vector<double> ourTimes, zipTimes;
    for (auto _ : state) {
        // The two sides alternate, so a slow drift of the machine affects both alike.
        for (int i = 0; i < 5; ++i) {
            // Old archives are removed first, because zip would update an existing one instead of
            // building it anew.
            fs::remove(ours);
            fs::remove(theirs);
            ourTimes.push_back(run({self, "--zip-step", (dir / "files").string(), ours}, dir));
            std::vector<std::string> zip = {"/usr/bin/zip", "-q", "-4", "-X", theirs, "mimetype"};
            for (const auto& name : imageNames())
                zip.push_back(name);
            zipTimes.push_back(run(zip, dir / "files"));
        }
        // Manual time makes the reported figure the median of our own runs; otherwise it would
        // include the zip runs as well.
        state.SetIterationTime(median(ourTimes));
    }
    const double size = double(fs::file_size(ours)), peerSize = double(fs::file_size(theirs));
    state.counters["ours_s"] = median(ourTimes);
    state.counters["zip_s"] = median(zipTimes);
    state.counters["time_ratio"] = median(ourTimes) / median(zipTimes);
    state.counters["size_ratio"] = size / peerSize;
    state.counters["MB"] = size / 1e6;
}
BENCHMARK(BM_SharePackageZipStep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Checked before the benchmark library sees the arguments, so the child does only the zip step
    // and exits. The four arguments are the program, the flag, the folder and the output path.
    if (argc == 4 && std::string(argv[1]) == "--zip-step")
        return zipStep(argv[2], argv[3]);
    // An absolute path still works after the child has changed its folder, which a relative
    // argv[0] would not.
    self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}
