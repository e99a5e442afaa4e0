#include "model/assets/fuzz/PackageReadersFuzz.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

std::vector<std::string> packageSeeds()
{
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/assets/fuzz/corpus-packages")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files.push_back(s.str());
    }
    return files;
}

std::string readPackage(const std::string& input)
{
    return voruzaassets::fuzz::readPackageInputs(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

// A short, seeded run of the package fuzz target's checks over the written manifests and their mutations.
TEST(PackageReadersFuzz, SeedsAndMutationsReadPagesAndElementsCleanly)
{
    kittest::TempDir roots;
    ns::testing::FileRoots::use(roots.path());
    struct Restore {
        ~Restore()
        {
            ns::testing::SharedInstance<VoruzaCommonCache>::drop();
            ns::testing::FileRoots::use("");
        }
    } restore;
    auto seeds = packageSeeds();
    ASSERT_GE(seeds.size(), 6u);
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  "\"",
                                  "null",
                                  "\"id\":\"..\",",
                                  "\"id\":\"a/b\",",
                                  "\"rel\":\"rendition\",",
                                  "\"type\":\"image/png\",",
                                  "300",
                                  "-7",
                                  "1e999",
                                  "\"mode\":\"gray\",",
                                  "\"value\":",
                                  "\"children\":[{\"id\":\"x\"}],",
                                  "%2F"};
    std::mt19937 random(164);
    for (const auto& seed : seeds) {
        EXPECT_EQ(readPackage(seed), "") << seed.substr(0, 80);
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
            ASSERT_EQ(readPackage(input), "") << input.substr(0, 160);
        }
    }
}
