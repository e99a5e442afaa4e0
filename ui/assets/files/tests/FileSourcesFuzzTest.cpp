/*
 * Feeds each corpus listing, then 150 mutations of it, to readListingIntoSources, which answers
 * with an empty string when its checks hold. File roots, user defaults, clock and bundle path are
 * set before the first input is read, and the roots, defaults and bundle path are set again after
 * the last.
 */
#include "ui/assets/files/fuzz/FileSourcesFuzz.h"

#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

namespace {

// A short, seeded run of the fuzz target's checks over its seeds (the store's listings) and their mutations.
TEST(FileSourcesFuzz, SeedsAndMutationsKeepTheCollationsAndTheSearchSound)
{
    kittest::TempDir roots;
    ns::testing::FileRoots::use(roots.path());
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::ManualClockScope clock;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); // the collations' titles
    const auto seeds = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/ui/assets/files/fuzz/corpus");
    ASSERT_GE(seeds.size(), 4u);
    auto check = [](const std::string& input) {
        return voruzafiles::fuzz::readListingIntoSources(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                         input.size());
    };
    // The fixed seed makes a run repeatable, as std::minstd_rand0 yields the same sequence with
    // every standard library. With the minimum of four seeds, 4 * 150 = 600 mutated inputs are
    // checked.
    std::minstd_rand0 random(180);
    for (const auto& seed : seeds) {
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 150; ++round) {
            const std::string input =
                ns::testing::mutateInput(seed, seeds, random, "{}[],:\"\\/0123456789-TZ\xC3\xA9\xF0\x9F\x98\x80");
            ASSERT_EQ(check(input), "") << input.substr(0, 120);
        }
    }
    ns::Bundle::setMainBundlePath("");
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use("");
}

} // namespace
