/*
 * Feeds each stored seed to checkSegments unchanged, then 150 inputs, each made by one to three
 * random edits to a copy of a randomly picked seed. The generator starts from a fixed number, so
 * the same seeds in the same order give the same inputs on each run.
 */
#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPJPEGFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A short replay of the JPEG segment reader's target: its seeds, then mutations of either packet.
TEST(XMPJPEGFuzz, SeedsAndMutationsPassTheChecks)
{
    const std::vector<std::string> seeds =
        ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpcore/fuzz/jpeg");
    ASSERT_GE(seeds.size(), 4u);
    for (const std::string& seed : seeds)
        xmpcore::jpegfuzz::checkSegments(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());

    // The array holds a zero byte in its middle, so its length is taken with sizeof less the
    // terminator.
    static const char interesting[] = "<>/&;\"'=: \0\xc3\xa9\xff";
    std::minstd_rand0 random(60);
    for (int i = 0; i < 150; ++i) {
        std::string input = seeds[random() % seeds.size()];
        for (int step = 1 + static_cast<int>(random() % 3); step > 0; --step) {
            // The position may equal the size, which insert, erase and substr all accept; only the
            // bit flip has to skip it.
            const size_t at = random() % (input.size() + 1);
            switch (random() % 4) {
            case 0:
                if (at < input.size())
                    input[at] = static_cast<char>(input[at] ^ (1u << (random() % 8)));
                break;
            case 1:
                input.insert(at, 1, interesting[random() % (sizeof(interesting) - 1)]);
                break;
            case 2:
                input.erase(at, 1 + random() % 32);
                break;
            default:
                input.insert(at, input.substr(at, 1 + random() % 4096));
                break;
            }
        }
        xmpcore::jpegfuzz::checkSegments(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
