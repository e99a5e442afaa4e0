/*
 * Keeps a folder of seed inputs equal to what the test server answers, then runs those seeds,
 * mutations of them and a few hand-made inputs through the market's fuzz check. One test compares
 * the stored files with fresh answers, or rewrites them first; the other reads the same folder
 * back as its starting material.
 */
#include "ui/market/fuzz/MarketAnswersFuzzCheck.h"
#include "ui/market/testing/MarketServer.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string kCorpus = PELLOC_SOURCE_DIR "/ui/market/fuzz/corpus";

// The seeds: the server's own answers behind a status byte (0: 200, 1: 202) and a rule byte.
std::vector<std::pair<std::string, std::string>> serverSeeds()
{
    voruza::testing::MarketServer server;
    // The server names its own port in absolute links; the seeds keep one fixed host.
    const std::string host = server.url("");
    const auto fixed = [&host](std::string text) {
        // The search resumes where the replacement was put, so the loop ends only as long as the
        // fixed host does not contain the server's own address.
        for (std::size_t at = text.find(host); at != std::string::npos; at = text.find(host, at))
            text.replace(at, host.size(), "http://market.invalid");
        return text;
    };
    // The explicit length keeps the zero bytes; from the bare literal the string would stop at the
    // first one and be empty.
    const std::string ok("\0\0", 2);
    const std::string accepted("\1\2", 2);
    return {
        {"categories.json", ok + server.categoriesJSON(true)},
        {"categories-flat.json", ok + server.categoriesJSON(false)},
        {"assets-first-page.json", ok + fixed(server.assetsPage(1, 20, "", {}, ""))},
        {"assets-last-page.json", ok + fixed(server.assetsPage(3, 20, "", {}, ""))},
        {"assets-search.json", ok + fixed(server.assetsPage(1, 10, "1", {"icons", "brushes"}, "creator-1"))},
        {"asset.json", ok + fixed(server.assetJSON(7))},
        {"creator.json", ok + fixed(server.creatorJSON("creator-2"))},
        {"copy.json", std::string("\1\1", 2) + R"({"ticket": "ticket-asset-1", "status": "queued"})"},
        {"add.json", accepted + R"({"asset": "asset-1", "library": "lib-1"})"},
        {"not-found.json",
         std::string("\6\0", 2) + R"({"reason": "not_found", "message": "asset-99 is not in the market."})"},
        {"array.json", ok + R"([{"id": "not an object"}])"},
        {"thumbnail.png", ok + voruza::testing::MarketServer::png("asset-1", "thumb")},
        {"absent.bin", std::string("\0\x80", 2)},
    };
}

std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    // The double backslash yields the six characters of a JSON escape, not a zero byte, and 0xff
    // occurs in no valid UTF-8.
    static const char interesting[] = "{}[]\":,_embedded categories sub_categories name id \\u0000\xff";
    return ns::testing::mutateInput(std::move(text), corpus, random, {interesting, sizeof(interesting) - 1});
}

void check(const std::string& input)
{
    marketfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

// The corpus is what the server answers; PELLOC_WRITE_FUZZ_SEEDS=1 writes it anew.
TEST(MarketAnswersFuzzTest, TheSeedsAreTheServersAnswers)
{
    // The variable's presence decides, not its value: setting it to 0 writes too.
    const bool write = std::getenv("PELLOC_WRITE_FUZZ_SEEDS") != nullptr;
    if (write)
        std::filesystem::create_directories(kCorpus);
    for (const auto& [name, bytes] : serverSeeds()) {
        SCOPED_TRACE(name);
        const std::string path = kCorpus + "/" + name;
        // The temporary stream closes at the end of this statement, so the read below sees all
        // bytes.
        if (write)
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::ifstream in(path, std::ios::binary);
        std::stringstream stored;
        stored << in.rdbuf();
        EXPECT_EQ(stored.str(), bytes);
    }
}

TEST(MarketAnswersFuzzTest, MutatedAnswersKeepTheReadersInvariants)
{
    const auto corpus = ns::testing::readCorpus(kCorpus);
    // An empty corpus has to stop here, since the modulo below would divide by zero.
    ASSERT_FALSE(corpus.empty());
    // A fixed seed repeats the same 3000 inputs for the same corpus in the same order.
    std::minstd_rand0 random(38);
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 3000; ++i)
        check(mutate(corpus[random() % corpus.size()], corpus, random));
    // No bytes at all, a status byte without its rule byte, 20000 nested arrays that strain a
    // recursive parser, and a category list of wrong kinds.
    for (const std::string& input :
         {std::string(), std::string("\0", 1), std::string("\0\0", 2) + std::string(20000, '['),
          std::string("\0\0", 2) + R"({"_embedded": {"categories": [1, null, {}, []]}})"})
        check(input);
}
