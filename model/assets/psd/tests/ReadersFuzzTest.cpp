/*
 * Feeds the fuzz readers their seed files and then 1,500 mutated inputs per target. The readers
 * return nothing, so the code here checks just that seeds were found; other trouble has to show
 * itself from inside a reader.
 */
#include "model/assets/psd/fuzz/PSDReadersFuzz.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

// The fuzz targets' checks over short runs of mutations of their seeds, so the suite replays them on every build.
TEST(PSDReadersFuzz, SeedsAndTheirMutationsReadWithoutFault)
{
    struct Target {
        const char* corpus;
        void (*read)(const std::uint8_t*, std::size_t);
    };
    const Target targets[] = {{"preview-corpus", voruzapsd::fuzz::readPreview},
                              {"manifest-corpus", voruzapsd::fuzz::readManifest},
                              {"answer-corpus", voruzapsd::fuzz::readAnswer},
                              {"render-corpus", voruzapsd::fuzz::readRenderDocument},
                              {"manifest-corpus", voruzapsd::fuzz::readPushAnswer}};
    for (const Target& target : targets) {
        SCOPED_TRACE(target.corpus);
        auto corpus =
            ns::testing::readCorpus(std::string(PELLOC_SOURCE_DIR) + "/model/assets/psd/fuzz/" + target.corpus);
        ASSERT_GE(corpus.size(), 2u);
        // A new generator with a fixed start value for each target gives the same random numbers
        // on every run, so a failing input comes up again.
        std::minstd_rand0 random(81);
        for (const auto& seed : corpus)
            target.read(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        // The remainder takes the seeds in turn as the mutation's starting point.
        for (int i = 0; i < 1500; ++i) {
            std::string input = ns::testing::mutateInput(corpus[i % corpus.size()], corpus, random, "{}[]:,\"0-.e");
            target.read(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
    }
}
