/*
 * Runs the fuzzing check as an ordinary test, first on each stored seed as it is and then on 5000
 * mutated inputs. Mutate draws its choices from one generator passed by reference, so every input
 * depends on all the draws before it. The test compares no output itself; judging an input is left
 * to checkInput.
 */
#include "model/xmp/xmp_sdk/xmpcore/fuzz/XMPCoreFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::vector<std::string> ReadCorpus()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpcore/fuzz/corpus");
}

// Mutations in the manner of a fuzzer: bit flips, bytes that matter to dates, paths and UTF-8, deletions,
// duplicated slices and splices of two inputs.
std::string Mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    static const char interesting[] = "[]/?@*=\"':-+TZ.0123456789x \t\xc3\xa9\xed\xa0\xf0\x9f\xef\xbf\xbe\x80\xff";
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // The position may equal the size, which lets an insert append. The cases that need an
        // existing byte test for that themselves.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(text[at] ^ (1u << (random() % 8)));
            break;
        case 1:
            // The size less one keeps the literal's closing null byte out of the choice.
            text.insert(at, 1, interesting[random() % (sizeof(interesting) - 1)]);
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1 + random() % 3);
            break;
        case 3:
            if (at < text.size())
                text.insert(at, text.substr(at, 1 + random() % 8));
            break;
        default: {
            // The remainder needs a corpus that is not empty, which the test asserts before the
            // first call. The tail taken from the other input may be empty.
            const std::string& other = corpus[random() % corpus.size()];
            text = text.substr(0, at) + other.substr(random() % (other.size() + 1));
            break;
        }
        }
    }
    return text;
}

TEST(XMPCoreFuzzCorpus, SeedsAndMutationsPassTheChecks)
{
    const std::vector<std::string> corpus = ReadCorpus();
    ASSERT_FALSE(corpus.empty());
    for (const std::string& seed : corpus)
        xmpcore::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    // A fixed seed gives the same sequence on each run, so a failing input can be produced again
    // as long as the corpus and its order stay the same.
    std::minstd_rand0 random(49);
    for (int i = 0; i < 5000; ++i) {
        const std::string input = Mutate(corpus[random() % corpus.size()], corpus, random);
        xmpcore::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
