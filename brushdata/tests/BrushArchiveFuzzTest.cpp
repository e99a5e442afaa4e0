#include "brushdata/fuzz/BrushArchiveFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The import target's checks over its seeds (our default brushes and crafted archives) and mutations of them,
// as the fuzzer would start.
TEST(BrushArchiveFuzzTest, SeedsAndTheirMutationsKeepTheImportsPromises)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/brushdata/fuzz/archive-corpus");
    ASSERT_GE(corpus.size(), 9u);
    std::minstd_rand0 random(75);
    for (const std::string& seed : corpus) {
        brushdata::fuzz::checkArchive(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 20; ++i) {
            const std::string input = ns::testing::mutateInput(seed, corpus, random, "PK\x03\x04\x01\x02\x05\x06/.\\");
            brushdata::fuzz::checkArchive(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
    }
}

} // namespace
