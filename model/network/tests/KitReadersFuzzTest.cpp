#include "model/network/fuzz/KitReadersFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::vector<std::string> readCorpus()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/network/fuzz/corpus");
}

// Flips, insertions of bytes that matter to these readers, deletions, duplicated slices, splices and cuts.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    static const char interesting[] = "=?:;\r\n\t {}[]\"%-_+/wbBqQ\0\xff\xc3";
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6) {
        case 0:
            if (at < text.size())
                text[at] = char(text[at] ^ (1u << (random() % 8)));
            break;
        case 1:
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

void check(const std::string& input)
{
    kitfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

TEST(KitReadersFuzzTest, MutatedServerAnswersKeepTheReadersInvariants)
{
    const auto corpus = readCorpus();
    ASSERT_FALSE(corpus.empty());
    std::minstd_rand0 random(19);
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 3000; ++i)
        check(mutate(corpus[random() % corpus.size()], corpus, random));
    // Shapes the mutations rarely reach.
    for (const std::string& input :
         {std::string(), std::string(100000, '\n'), std::string(20000, '['), std::string(50000, '=') + "?=",
          "=?utf-8?b?" + std::string(4000, 'A') + "?=", std::string("\0\0\0", 3), std::string(10000, ':') + "\r\n\t"})
        check(input);
}
