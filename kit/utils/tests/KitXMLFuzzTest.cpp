/*
 * Runs the fuzzer's check as an ordinary test over the corpus, 2000 mutations of it from a fixed
 * random seed, and three built inputs. A broken rule aborts the process instead of failing an
 * expectation.
 */
#include "kit/utils/fuzz/KitXMLFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

void check(const std::string& input)
{
    kitxmlfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(KitXMLFuzzTest, MutatedDocumentsKeepTheReadersInvariants)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/kit/utils/fuzz/corpus");
    // Also keeps the modulo by the corpus size below from dividing by zero.
    ASSERT_GE(corpus.size(), 10u);
    std::minstd_rand0 random(38);
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 2000; ++i)
        check(
            ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random, "<>/=\"'&;!?[]- \n\t\0,MLCz#"));
    // Shapes the mutations rarely reach: deep nesting, an entity bomb, a huge attribute.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    check(deep);
    // Each entity level multiplies by ten, so the two w references stand for 20000 characters.
    check(
        "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">"
        "<!ENTITY z \"&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;\"><!ENTITY w \"&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;\">]><a>&w;&w;</a>");
    check("<svg><path d=\"" + std::string(200000, 'M') + "\"/></svg>");
}

} // namespace
