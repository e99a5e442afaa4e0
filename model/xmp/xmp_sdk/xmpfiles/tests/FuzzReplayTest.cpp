/*
 * Replays the scanner's fuzz checks over the stored corpus, giving each seed once unchanged and
 * then in twenty mutated forms.
 */
#include "model/xmp/xmp_sdk/xmpfiles/fuzz/XMPFilesScanFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/tests/FilesTestSupport.h"
#include "platform/foundation/testing/FuzzCorpus.h"

namespace {

using namespace filestest;

TEST_F(FilesTest, ScanFuzzChecksHoldOverMutatedSeeds)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/fuzz/corpus");
    // With an empty corpus the loop would check nothing and still pass.
    ASSERT_FALSE(corpus.empty());
    const std::string folder = (dir / "ram").string();
    fs::create_directories(folder);
    // A fixed seed repeats the same mutations on each run as long as the corpus, its order and the
    // mutator stay the same.
    std::minstd_rand0 random(79);
    for (const std::string& seed : corpus) {
        xmpfilesfuzz::CheckScanInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size(), folder);
        for (int round = 0; round < 20; ++round) {
            const std::string input = ns::testing::mutateInput(seed, corpus, random, "<?>\"'=x \x00\xFE\xFF");
            xmpfilesfuzz::CheckScanInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), folder);
        }
    }
}

} // namespace
