/*
 * Runs checkInput over a corpus of seed files and then over 20000 mutated copies of them. Each
 * mutated input starts from an unmodified seed and goes through one to four random edits in mutate
 * before check hands it on. One generator with a fixed seed drives both the choice of file and the
 * edits, so the same corpus in the same order gives the same inputs again.
 */
#include "kit/zippy/fuzz/ZipReaderFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Flips, cuts, splices and the numbers that matter to zip records, over the seeds.
std::string mutate(std::string bytes, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    static const std::uint32_t interesting[] = {0, 1, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x06054B50, 0x02014B50, 12, 8};
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // The position may equal the size, one past the last byte: splicing and cutting accept
        // that, the other edits test for room first.
        const std::size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
        switch (random() % 5) {
        case 0:
            if (at < bytes.size()) {
                bytes[at] = char(bytes[at] ^ (1u << (random() % 8)));
            }
            break;
        case 1:
            // Four bytes must be left even when only two get written. The low byte goes first, so
            // 0x06054B50 becomes 50 4B 05 06.
            if (at + 4 <= bytes.size()) {
                std::uint32_t v = interesting[random() % std::size(interesting)];
                int width = random() % 2 ? 4 : 2;
                for (int i = 0; i < width; ++i) {
                    bytes[at + i] = char(v >> (8 * i));
                }
            }
            break;
        case 2: {
            const std::string& other = corpus[random() % corpus.size()];
            bytes = bytes.substr(0, at) + other.substr(random() % (other.size() + 1));
            break;
        }
        case 3:
            if (at < bytes.size()) {
                bytes.erase(at, 1 + random() % 16);
            }
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

void check(const std::string& input)
{
    zipfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(ZipReaderFuzz, SeedsAndMutationsPassTheChecks)
{
    auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/kit/zippy/fuzz/corpus");
    // An empty corpus would make the draws below take a remainder by zero.
    ASSERT_GE(corpus.size(), 5u);
    std::minstd_rand0 random(28);
    for (const std::string& seed : corpus) {
        check(seed);
    }
    for (int i = 0; i < 20000; ++i) {
        check(mutate(corpus[random() % corpus.size()], corpus, random));
    }
}

} // namespace
