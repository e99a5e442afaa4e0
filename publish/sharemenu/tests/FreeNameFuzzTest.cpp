#include "publish/sharemenu/fuzz/FreeNameFuzz.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A short, seeded run of the fuzz target's checks over its seeds (root listing pages) and their mutations.
TEST(FreeNameFuzz, SeedsAndMutationsAlwaysChooseAnUntakenName)
{
    const auto seeds = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/publish/sharemenu/fuzz/corpus");
    ASSERT_GE(seeds.size(), 4u);
    auto check = [](const std::string& input) {
        return sharemenufuzz::searchFreeName(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    };
    std::minstd_rand0 random(191);
    for (const auto& seed : seeds) {
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 200; ++round) {
            const std::string input = ns::testing::mutateInput(seed, seeds, random, "{}[],:\"\\/._\n0123456789PpXx");
            ASSERT_EQ(check(input), "") << input.substr(0, 120);
        }
    }
}

// The seeds list names: the page reader is what the search sees, so a seed that lists nothing pins nothing.
TEST(FreeNameFuzz, TheSeedPagesListTheirNames)
{
    const auto seeds = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/publish/sharemenu/fuzz/corpus");
    std::size_t listed = 0;
    for (const auto& seed : seeds) {
        auto listing = VoruzaStorageResourceCollection::collectionFromHref("files/");
        ns::ErrorPtr error;
        if (listing->updateFromData(ns::Data(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()), false,
                                    &error))
            if (auto children = listing->children())
                listed += children->size();
    }
    EXPECT_GE(listed, 20u);
}

} // namespace
