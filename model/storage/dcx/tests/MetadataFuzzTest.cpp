// The metadata fuzz target's checks over its seeds and a seeded run of mutations of them.

#include "model/storage/dcx/fuzz/MetadataPacketFuzz.h"

#include "ManifestTestSupport.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <filesystem>
#include <random>

namespace metadata_fuzz_test {

namespace {

std::vector<std::string> seeds()
{
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/storage/dcx/fuzz/metadata-corpus"))
        files.push_back(dcxtest::readFile(entry.path().string()));
    return files;
}

// The reader answers with a text, and the test expects an empty one for seeds and mutated inputs
// alike.
std::string check(const std::string& input)
{
    return voruzadcx::fuzz::readMetadataPacket(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

TEST(MetadataFuzzTest, SeedsParseAndMutationsFailCleanly)
{
    dcxtest::TempDir dir;
    ns::testing::FileRoots::use(dir / "roots");
    std::filesystem::create_directories(ns::FileManager::defaultManager()->temporaryDirectory());
    auto all = seeds();
    // The random pick below takes a remainder by all.size(), so an empty list has to stop the test
    // here.
    ASSERT_GE(all.size(), 7u);
    for (const auto& seed : all) {
        // A seed has to parse. A mutated input may fail to, so it goes through check alone.
        EXPECT_NE(VoruzaDCXXMPMetadata::initFromData(seed, VoruzaDCXXMPMetadata::Kind::Immutable), nullptr)
            << seed.substr(0, 80);
        EXPECT_EQ(check(seed), "");
    }
    const std::string tokens[] = {"<",
                                  ">",
                                  "/",
                                  "\"",
                                  "rdf:li",
                                  "rdf:Bag",
                                  "rdf:Seq",
                                  "[last()]",
                                  "xml:lang",
                                  "rdf:parseType=\"Resource\"",
                                  "stEvt:when=\"2015-13-45T99:00\"",
                                  "&#0;",
                                  "\xff"};
    // The fixed seed gives the same number sequence on each run. Which file an index picks follows
    // the order of the directory listing, so a failure prints the input itself.
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string input = all[random() % all.size()];
        // Makes one to four edits. The loop also ends once erasing has emptied the input, because
        // the remainder by its size would then be undefined.
        for (int edits = 1 + int(random() % 4); edits > 0 && !input.empty(); --edits) {
            // The position lies inside the input. An erase takes 1 to 16 bytes but stops at the
            // end: at 5 in an 8-byte input, a count of 10 removes 3.
            const size_t at = random() % input.size();
            if (random() % 2)
                input.insert(at, tokens[random() % std::size(tokens)]);
            else
                input.erase(at, 1 + random() % 16);
        }
        EXPECT_EQ(check(input), "") << input;
    }
}

} // namespace metadata_fuzz_test
