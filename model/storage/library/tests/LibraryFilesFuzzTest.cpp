#include "model/storage/library/fuzz/LibraryFilesFuzz.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Check = std::function<void(const std::uint8_t*, std::size_t)>;

// The suite's stand-in for the fuzzer over one target's seeds, with the bytes that matter to its format.
void replay(const std::string& seeds, const Check& check, std::string_view interesting, int rounds)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/storage/library/fuzz/" + seeds);
    ASSERT_FALSE(corpus.empty()) << seeds;
    auto run = [&](const std::string& input) {
        check(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    };
    std::minstd_rand0 random(23);
    for (const auto& seed : corpus)
        run(seed);
    for (int i = 0; i < rounds; ++i)
        run(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random, interesting));
    for (const std::string& input : {std::string(), std::string(20000, '['), std::string("\0\0\0", 3)})
        run(input);
}

} // namespace

TEST(LibraryFilesFuzzTest, MutatedPlistsSwatchesAndManifestsKeepTheReadersInvariants)
{
    static const char plist[] = "bplist00\x10\x11\x50\x5f\xa0\xd0\x80\x08\x00\xff";
    static const char json[] = "{}[]\":,0.5e-1nulltrue/\\\0\xff";
    replay("plists", libraryfuzz::checkLibraryPlist, {plist, sizeof(plist) - 1}, 2000);
    replay("swatches", libraryfuzz::checkSwatches, {json, sizeof(json) - 1}, 2000);
    replay("manifests", libraryfuzz::checkManifest, {json, sizeof(json) - 1}, 300);
}
