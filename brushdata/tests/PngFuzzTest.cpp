/*
 * Feeds PNG files from a corpus directory, and then 1500 seeded mutations of them, through
 * brushdata::fuzz::checkPNG. The files are sorted after loading and the generator starts from a
 * constant, so a failing input comes up again on the next run as long as the corpus is unchanged.
 * Adding or removing a corpus file shifts the picks.
 */
#include "brushdata/fuzz/PngFuzzCheck.h"

#include "PngTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace png_fuzz_test {

namespace {

using pngtest::Bytes;

std::vector<Bytes> readCorpus()
{
    std::vector<Bytes> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/brushdata/fuzz/png-corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::sort(corpus.begin(), corpus.end()); // directory order is not stable
    return corpus;
}

// Mutations that keep the chunk CRCs right, so they reach the header, the tables and the filters rather
// than stopping at the first checksum; a raw flip now and then tests the checksums themselves.
Bytes mutate(const Bytes& file, std::minstd_rand0& random)
{
    std::vector<pngtest::Chunk> chunks = pngtest::chunksOf(file);
    // A file without a complete chunk can only take the raw path; otherwise about one input in
    // eight does.
    if (chunks.empty() || random() % 8 == 0) {
        Bytes raw = file;
        if (!raw.empty())
            raw[random() % raw.size()] ^= std::uint8_t(1u << (random() % 8));
        return raw;
    }
    const int steps = 1 + int(random() % 3);
    for (int step = 0; step < steps; ++step) {
        // Fetched anew in each step, because an erase or insert in the step before invalidates
        // references into chunks.
        pngtest::Chunk& c = chunks[random() % chunks.size()];
        const std::size_t at = c.data.empty() ? 0 : random() % c.data.size();
        switch (random() % 6) {
        case 0:
            if (!c.data.empty())
                c.data[at] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (!c.data.empty())
                c.data[at] = std::uint8_t(random() % 2 ? 0xFF : 0);
            break;
        case 2:
            // Cuts the payload to its first at bytes, so a 13-byte payload keeps 0 to 12; the
            // length field follows in assemble.
            c.data.resize(at);
            break;
        case 3:
            c.data.insert(c.data.begin() + at, std::uint8_t(random()));
            break;
        case 4:
            chunks.erase(chunks.begin() + (random() % chunks.size()));
            // The next step would take random() modulo zero, so an emptied list ends here with no
            // bytes, not even the signature.
            if (chunks.empty())
                return {};
            break;
        default:
            chunks.insert(chunks.begin() + (random() % chunks.size()), chunks[random() % chunks.size()]);
            break;
        }
    }
    return pngtest::assemble(chunks);
}

TEST(PngFuzzTest, MutatedFilesDecodeWholeOrNotAtAll)
{
    const std::vector<Bytes> corpus = readCorpus();
    ASSERT_GE(corpus.size(), 15u);
    std::minstd_rand0 random(2026);
    for (const Bytes& seed : corpus) {
        brushdata::fuzz::checkPNG(seed.data(), seed.size());
        plume_png* png = plume_png_init(seed.data(), std::uint32_t(seed.size()), false);
        EXPECT_NE(png, nullptr); // every seed is a real PNG
        plume_png_close(png);
    }
    for (int i = 0; i < 1500; ++i) {
        const Bytes input = mutate(corpus[random() % corpus.size()], random);
        brushdata::fuzz::checkPNG(input.data(), input.size());
    }
}

} // namespace

} // namespace png_fuzz_test
