/*
 * Feeds every corpus file, then 600 mutated copies, to checkInput, which does the checking of the
 * stroke code. The corpus is sorted and the generator has a fixed seed, so with an unchanged
 * corpus each run tries the same inputs in the same order.
 */
#include "engine/brushengine/fuzz/StrokeFuzzCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> readCorpus()
{
    std::vector<Bytes> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/engine/brushengine/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Seeds are picked by index, both in the test and when splicing, so their order decides which
    // inputs are made.
    std::sort(corpus.begin(), corpus.end()); // directory order is not stable
    return corpus;
}

// Flips, bytes that matter to the layout (extremes, zero times, equal points), deletions, repeated slices
// and splices, as a fuzzer would make them.
Bytes mutate(Bytes bytes, const std::vector<Bytes>& corpus, std::minstd_rand0& random)
{
    static const std::uint8_t interesting[] = {0, 1, 2, 3, 4, 0x7f, 0x80, 0xff, 0xfe, 100, 200};
    const int steps = 1 + int(random() % 6);
    for (int step = 0; step < steps; ++step) {
        // An emptied input gets position 0, which avoids a modulo by zero; only the splice below
        // can fill it again.
        const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 5) {
        case 0:
            if (!bytes.empty()) {
                bytes[at] = std::uint8_t(bytes[at] ^ (1u << (random() % 8)));
            }
            break;
        case 1:
            if (!bytes.empty()) {
                bytes[at] = interesting[random() % sizeof interesting];
            }
            break;
        case 2:
            if (at < bytes.size()) {
                // Removes 1 to 12 bytes, fewer where the input ends sooner.
                bytes.erase(bytes.begin() + std::ptrdiff_t(at),
                            bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + 1 + random() % 12)));
            }
            break;
        case 3:
            if (at < bytes.size()) {
                // The slice is copied out first, because insert must not read from the vector it
                // is changing.
                const Bytes slice(bytes.begin() + std::ptrdiff_t(at),
                                  bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + 6 + random() % 60)));
                bytes.insert(bytes.begin() + std::ptrdiff_t(at), slice.begin(), slice.end());
            }
            break;
        default: {
            const Bytes& other = corpus[random() % corpus.size()];
            // from may equal the other seed's size, which appends nothing. For example, 10 bytes
            // cut at 4 and joined to an 8-byte seed from 5 give 4 + 3 = 7 bytes.
            const std::size_t from = random() % (other.size() + 1);
            bytes.resize(std::min(bytes.size(), at));
            bytes.insert(bytes.end(), other.begin() + std::ptrdiff_t(from), other.end());
            break;
        }
        }
    }
    return bytes;
}

TEST(BrushStrokeFuzz, SeedsAndMutationsKeepTheInvariants)
{
    const std::vector<Bytes> corpus = readCorpus();
    // Stops the test here if too few seeds were read; the loop below takes a modulo by the corpus
    // size.
    ASSERT_GE(corpus.size(), 6u);
    for (const Bytes& seed : corpus) {
        BrushEngine::fuzz::checkInput(seed.data(), seed.size());
    }
    std::minstd_rand0 random(20);
    for (int i = 0; i < 600; ++i) {
        // The generator runs on between rounds, so a seed that comes up again is mutated
        // differently.
        const Bytes input = mutate(corpus[std::size_t(i) % corpus.size()], corpus, random);
        BrushEngine::fuzz::checkInput(input.data(), input.size());
    }
}

} // namespace
