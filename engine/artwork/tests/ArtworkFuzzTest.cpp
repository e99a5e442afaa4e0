/*
 * Replays the fuzz checks on the stored corpora and on a fixed number of mutated inputs. A broken
 * requirement inside those checks aborts the whole process instead of failing one expectation.
 */
#include "engine/artwork/fuzz/ArtworkFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

std::string scratch(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("pelloc_artwork_fuzz_" + std::to_string(::getpid()) + name))
        .string();
}

} // namespace

TEST(ArtworkFuzz, MutatedPagesReadThroughTheApplicationsFactoryOrAreRefused)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/engine/artwork/fuzz/pages");
    ASSERT_FALSE(corpus.empty());
    // The zero byte at the end is part of the alphabet: sizeof - 1 below drops only the terminator
    // that the compiler adds.
    static const char xml[] = "<>/=\"' :;#.-0123456789MLCZmlcz\n\xff\x00";
    // The constant seed repeats the same random sequence in every run, so a failing input can be
    // produced again.
    std::minstd_rand0 random(99);
    auto check = [](const std::string& input) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
        // Decided for each input after mutation, since a mutation can break the FXG root or bring
        // one in from another seed.
        const bool fxg = input.find("<Graphic") != std::string::npos;
        artwork::fuzz::checkPage(bytes, input.size(), scratch(fxg ? ".fxg" : ".svg"), fxg);
    };
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 800; ++i)
        check(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                       std::string_view(xml, sizeof xml - 1)));
}

TEST(ArtworkFuzz, MutatedHistoriesAreReadOrDroppedWhole)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/engine/artwork/fuzz/histories");
    ASSERT_FALSE(corpus.empty());
    static const char text[] = "|:, 0123456789-\n\x00";
    std::minstd_rand0 random(7);
    const std::string path = scratch(".history");
    // The unchanged seeds go first, so a failure here does not depend on the mutations.
    for (const auto& seed : corpus)
        artwork::fuzz::checkHistory(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size(), path);
    for (int i = 0; i < 1500; ++i) {
        const std::string input = ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                           std::string_view(text, sizeof text - 1));
        artwork::fuzz::checkHistory(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), path);
    }
    // One scratch path serves all inputs and is removed once at the end; checkHistory deletes its
    // own page file.
    std::filesystem::remove(path);
}
