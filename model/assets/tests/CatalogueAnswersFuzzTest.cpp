#include "model/assets/fuzz/CatalogueAnswersFuzz.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

// A short, seeded run of the fuzz target's checks over its seeds and their mutations.
TEST(CatalogueAnswersFuzz, SeedsAndMutationsReadCleanly)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); // items read their category texts
    std::vector<std::string> seeds;
    for (const auto& entry :
         std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/assets/fuzz/catalogue-corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        seeds.push_back(s.str());
    }
    ASSERT_GE(seeds.size(), 8u);
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "null",
                                  "\"appId\":",
                                  "\"results\":",
                                  "\"href\":",
                                  "\"12a\"",
                                  "\"//evil\"",
                                  "\"http://x/\"",
                                  "\\r\\n",
                                  "\\u0000",
                                  std::string(1, '\0'),
                                  "\xFF",
                                  "1e999",
                                  "99999999999999999999",
                                  "-1"};
    std::mt19937 random(167);
    auto check = [](const std::string& input) {
        return voruzaassets::fuzz::readCatalogueInputs(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                       input.size());
    };
    for (const auto& seed : seeds) {
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 150; ++round) {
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
    ns::Bundle::setMainBundlePath("");
}

} // namespace
