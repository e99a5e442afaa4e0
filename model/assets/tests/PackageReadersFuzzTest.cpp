#include "model/assets/fuzz/PackageReadersFuzz.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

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
    const auto seeds = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/assets/fuzz/corpus-packages");
    ASSERT_GE(seeds.size(), 6u);
    // The manifest's punctuation and the values its readers weigh: ids that leave a folder, out-of-range colours.
    const std::string interesting = "{}[],:\"./%-0123456789e";
    std::minstd_rand0 random(164);
    for (const auto& seed : seeds) {
        EXPECT_EQ(readPackage(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 150; ++round) {
            const std::string input = ns::testing::mutateInput(seed, seeds, random, interesting);
            ASSERT_EQ(readPackage(input), "") << input.substr(0, 160);
        }
    }
}
