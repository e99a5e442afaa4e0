/*
 * Feeds damaged copies of a well-formed journal to the fuzz target's reader. The journal is built
 * by the real tiled writer, so mutations start from input that gets deep into the parser. There
 * are no expectations on the result: the test passes if readJournal returns normally for the
 * intact journal and for each of 300 mutated ones.
 */
#include "engine/view/fuzz/LayerStateReaderFuzz.h"

#include "engine/base/tests/TestSupport.h"
#include "engine/view/tests/StateImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

using view::LayerStates;
using view::impl::TiledLayerStates;

// A real journal: three sparse states of a 300 by 200 image, each changing one cell, as our writer stores them.
std::string writtenJournal(const base::testing::TemporaryDirectory& dir)
{
    LayerStates states;
    TiledLayerStates tiled(states);
    auto image = view::testing::patternImage(300, 200, 3);
    std::vector<std::string> files;
    for (std::uint64_t k = 0; k < 3; ++k) {
        // The image is carried over from round to round, so state 2 also holds the cells changed
        // for states 0 and 1. The cell arguments are 0 0, 1 1 and 2 0, with values 0, 50 and 100.
        image = view::testing::withCell(image, k, k % 2, static_cast<unsigned char>(50 * k));
        const std::string root = dir.file("w" + std::to_string(k));
        states.put(k, base::FileSystemKeyValueStore::create(root), false, true);
        struct Writer : TiledLayerStates::Writer {
            std::shared_ptr<base::ImageDataProvider> image;
            void operator()(base::KeyValueStore& store) override { store.put("color.tiff", image); }
        } writer;
        writer.image = image;
        tiled.write(k, writer, false);
        files.push_back(base::testing::readFile(root + "/color.tiff.zimg"));
    }
    return view::fuzz::joinJournal(files);
}

// A short, seeded run of the fuzz target's input handling over mutations of a journal we wrote.
TEST(LayerStateReaderFuzz, MutatedJournalsFailCleanly)
{
    base::testing::TemporaryDirectory dir;
    const std::string seed = writtenJournal(dir);
    if (const char* seeds = std::getenv("PELLOC_FUZZ_SEED_DIR"))
        base::testing::writeFile(std::string(seeds) + "/three_sparse_states.journal", seed);
    const std::string scratch = dir.file("states");
    view::fuzz::readJournal(scratch, reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());

    // The fixed seed makes each run repeat the same mutations, so a failure can be reproduced.
    std::mt19937 random(20261217);
    for (int run = 0; run < 300; ++run) {
        std::string input = seed;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % input.size();
            switch (random() % 3) {
            case 0:
                input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                input[at] = static_cast<char>(random());
                break;
            default:
                // The position is below the size and erase stops at the end of the string, so a
                // count of up to 63 may overrun it.
                input.erase(at, random() % 64);
                break;
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (input.empty())
                input = seed;
        }
        view::fuzz::readJournal(scratch, reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
