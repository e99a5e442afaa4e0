#include "PhotoTestSupport.h"

#include "model/assets/fuzz/PhotoAnswersFuzz.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <random>

using namespace phototest;

namespace {

std::string check(const std::string& input)
{
    return photoanswers::fuzz::readPhotoAnswers(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

// A short, seeded run of the fuzz target's checks over its seeds, the server's own answers and mutations of both.
TEST_F(PhotoTest, AnswerReadersKeepTheirPromisesOverMutations)
{
    auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/assets/fuzz/photo-corpus");
    ASSERT_GE(corpus.size(), 10u);
    const std::string catalog = "0123456789abcdef0123456789abcdef";
    server.addCatalog(catalog, "Holiday", "lumaro");
    server.addPhoto(catalog, "p1", "lake.jpg");
    const std::string guard = voruza::testing::PhotoServiceServer::kGuard;
    corpus.push_back(guard + server.catalogJSON(catalog));
    corpus.push_back(guard + server.catalogsJSON("all"));
    corpus.push_back(guard + server.photoJSON(catalog, "p1"));
    for (const auto& seed : corpus)
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
    // The bytes that steer these readers: JSON's punctuation, the guard, slashes, escapes, letters beyond ASCII.
    static const char interesting[] = "{}[],:\"/?&=%.-_ \r\n\\while (1) {}\0\xff\xc3\xbc";
    std::minstd_rand0 random(203);
    for (int i = 0; i < 3000; ++i) {
        const std::string input = ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                           {interesting, sizeof(interesting) - 1});
        ASSERT_EQ(check(input), "") << input.substr(0, 160);
    }
}
