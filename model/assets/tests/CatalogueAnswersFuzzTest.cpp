/*
 * Runs the catalogue reader over each seed and 150 mutations of it, with the main bundle pointed
 * at the source resources for the duration. An empty answer from the check means that the input
 * was read without complaint.
 */
#include "model/assets/fuzz/CatalogueAnswersFuzz.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

// A short, seeded run of the fuzz target's checks over its seeds and their mutations.
TEST(CatalogueAnswersFuzz, SeedsAndMutationsReadCleanly)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); // items read their category texts
    const auto seeds = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/assets/fuzz/catalogue-corpus");
    ASSERT_GE(seeds.size(), 8u);
    auto check = [](const std::string& input) {
        return voruzaassets::fuzz::readCatalogueInputs(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                       input.size());
    };
    std::minstd_rand0 random(167);
    for (const auto& seed : seeds) {
        // A seed that fails unchanged is recorded and its mutations still run; a failing mutation
        // ends the test at once.
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 150; ++round) {
            const std::string input = ns::testing::mutateInput(seed, seeds, random, "{}[],:\"\\/0123456789\r\n<>");
            ASSERT_EQ(check(input), "") << input.substr(0, 120);
        }
    }
    ns::Bundle::setMainBundlePath("");
}

} // namespace
