#include "engine/base/fuzz/JSONParserFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readCorpus()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/engine/base/fuzz/corpus");
}

// Mutations in the manner of a fuzzer: flips, insertions of bytes that matter to the grammar, deletions,
// duplicated slices, splices of two inputs and cuts.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    static const char interesting[] = "{}[]:,\"-+.0123456789eExXpPinfa \t\n\\\0\xff";
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6) {
        case 0:
            if (!text.empty() && at < text.size()) {
                text[at] = static_cast<char>(text[at] ^ (1u << (random() % 8)));
            }
            break;
        case 1:
            text.insert(at, 1, interesting[random() % (sizeof(interesting) - 1)]);
            break;
        case 2:
            if (at < text.size()) {
                text.erase(at, 1 + random() % 3);
            }
            break;
        case 3:
            if (at < text.size()) {
                text.insert(at, text.substr(at, 1 + random() % 8));
            }
            break;
        case 4: {
            const std::string& other = corpus[random() % corpus.size()];
            text = text.substr(0, at) + other.substr(random() % (other.size() + 1));
            break;
        }
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(JSONFuzzTest, MutatedCorpusKeepsTheParserInvariants)
{
    const std::vector<std::string> corpus = readCorpus();
    ASSERT_FALSE(corpus.empty());
    std::minstd_rand0 random(12345);
    for (const std::string& seed : corpus) {
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string input = mutate(corpus[random() % corpus.size()], corpus, random);
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    // Pathological shapes the mutations rarely reach.
    for (const std::string& input : {std::string(5000, '{'), "{\"a\":" + std::string(5000, '['),
                                     "{\"a\":" + std::string(100000, '9') + "}", std::string("{\"a\":\"\0\"}", 9)}) {
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
