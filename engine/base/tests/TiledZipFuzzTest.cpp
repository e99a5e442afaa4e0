/*
 * Saves a small tiled archive with one absent tile, then feeds 2000 damaged copies of it to the
 * fuzz reader. Each copy starts from the unmodified bytes and takes 1 to 8 edits, so damage does
 * not build up between runs. The test passes when the reader lets no exception escape; it does not
 * look at what was read.
 */
#include "engine/base/images/TiledImageDataProvider.h"
#include "engine/base/fuzz/TiledZipReaderFuzz.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A short, seeded run of the fuzz target's input handling over mutations of a valid archive.
TEST(TiledZipFuzz, MutatedArchivesFailCleanly)
{
    base::testing::TemporaryDirectory dir;
    std::vector<unsigned char> pixels(21 * 13 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 31);
    auto tiled = base::TiledImageDataProviderAdapter::adapt(
        base::ImageDataProvider::create(21, 13, 4, 4, 84, 8, false, pixels.data()), 8, 8);
    std::static_pointer_cast<base::TiledImageDataProviderAdapter>(tiled)->setTileExists(1, 1, false);
    base::ImageDataProvider::save(dir.file("seed.zimg"), tiled);
    std::string seed = base::testing::readFile(dir.file("seed.zimg"));
    std::string scratch = dir.file("input.zimg");

    // The fixed seed gives the same inputs on a rerun of the same build, so the printed run number
    // identifies a failure.
    std::mt19937 random(20240613);
    for (int run = 0; run < 2000; ++run) {
        std::string input = seed;
        int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % input.size();
            switch (random() % 5) {
            case 0:
                input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                input[at] = static_cast<char>(random());
                break;
            case 2:
                input.resize(at);
                break;
            case 3:
                input.insert(at, 1 + random() % 16, static_cast<char>(random()));
                break;
            default:
                input.erase(at, 1 + random() % 16);
                break;
            }
            // Truncating at 0 or erasing the rest can empty the input, and the next edit's modulo
            // by input.size() would divide by zero.
            if (input.empty())
                input = "P";
        }
        ASSERT_NO_THROW(
            base::fuzz::readTiledZip(scratch, reinterpret_cast<const std::uint8_t*>(input.data()), input.size()))
            << "run " << run;
    }
}

} // namespace
