#include "model/storage/fuzz/StorageReadersFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpus()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/storage/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files.push_back(s.str());
    }
    return files;
}

std::string check(const std::string& input)
{
    return voruzastorage::fuzz::readStorageAnswers(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

// A short, seeded run of the fuzz target's checks over the seeds and their mutations.
TEST(StorageReadersFuzz, SeedsAndMutationsReadCleanly)
{
    auto seeds = corpus();
    ASSERT_GE(seeds.size(), 10u);
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "null",
                                  "\"children\":",
                                  "\"name\":",
                                  "\"type\":\"application/vnd.voruza.directory+json\"",
                                  "\r\n",
                                  "\r\n\r\n",
                                  "%",
                                  "/",
                                  "..",
                                  "\xFF",
                                  std::string(1, '\0'),
                                  "1e999"};
    std::mt19937 random(39);
    for (const auto& seed : seeds) {
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 300; ++round) {
            std::string input = seed;
            for (int edits = 1 + int(random() % 4); edits > 0; --edits) {
                const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
                switch (random() % 3) {
                case 0:
                    input.insert(at, tokens[random() % std::size(tokens)]);
                    break;
                case 1:
                    input.erase(at, random() % 8);
                    break;
                default:
                    if (at < input.size())
                        input[at] = char(random());
                }
            }
            ASSERT_EQ(check(input), "") << input.substr(0, 120);
        }
    }
}
