/*
 * Runs the archive fuzz check as an ordinary test, first over each stored seed as it is and then
 * over 4000 mutated copies. The round-trip checks themselves are in checkArchive; this code only
 * produces its input.
 */
#include "platform/foundation/fuzz/KeyedArchiveFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The fuzz target's checks over its seeds and a few thousand mutations of them: flips, cuts, insertions
// of bytes binary property lists care about, and splices of two seeds.
TEST(KeyedArchiveFuzzTest, SeedsAndMutationsNeitherCrashNorBreakTheRoundTrip)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/foundation/fuzz/corpus");
    // Stops the test if the corpus is missing or too small; the picks below take a remainder by
    // its size, which must not be zero.
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& seed : corpus) {
        archivefuzz::checkArchive(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    }
    // A fixed starting value repeats the same choices in each run, so with an unchanged corpus a
    // failing round can be reproduced.
    std::minstd_rand0 random(20261217);
    static const std::uint8_t interesting[] = {0x00, 0xff, 0x7f, 0x80, 0x0f, 0x10, 0xd0, 0xa0, 0x50, 0x1f};
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = corpus[random() % corpus.size()];
        const int steps = 1 + int(random() % 4);
        // A cut at position 0 empties the string, and the next step would then take a remainder by
        // zero.
        for (int step = 0; step < steps && !bytes.empty(); ++step) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] = char(bytes[at] ^ (1u << (random() % 8)));
                break;
            case 1:
                bytes[at] = char(interesting[random() % sizeof interesting]);
                break;
            case 2:
                bytes.resize(at);
                break;
            case 3:
                bytes.insert(at, 1, char(interesting[random() % sizeof interesting]));
                break;
            default: {
                const std::string& other = corpus[random() % corpus.size()];
                // Keeps the start of one seed and continues with the other from the same offset.
                // The offset is capped because substr throws past the end: at 40 with a 30-byte
                // seed, nothing is appended.
                bytes = bytes.substr(0, at) + other.substr(std::min(other.size(), at));
                break;
            }
            }
        }
        archivefuzz::checkArchive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

} // namespace
