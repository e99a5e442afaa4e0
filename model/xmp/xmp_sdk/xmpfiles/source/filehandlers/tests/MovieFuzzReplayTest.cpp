/*
 * Replays stored seed corpora through the checks of four fuzz targets as ordinary tests. Replay
 * hands a check every seed unchanged and then thirty mutations of it, and each test initializes
 * the libraries its check needs before calling it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/FLVFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MP3FuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MPEG4FuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/SWFFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace movie_fuzz_replay_test {

namespace {

using namespace std::string_view_literals;

void Replay(const char* folder, void (*check)(const std::string&), std::string_view interesting)
{
    const auto corpus = ns::testing::readCorpus(
        PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/" + std::string(folder));
    // An empty corpus would let the loop pass without running the check, so it fails here.
    ASSERT_FALSE(corpus.empty()) << folder;
    // The constant seed gives the same mutations on each run while the corpus stays the same. One
    // generator serves all seeds, so an added seed also changes the mutations of those after it.
    std::minstd_rand0 random(124);
    for (const std::string& seed : corpus) {
        check(seed);
        for (int round = 0; round < 30; ++round)
            check(ns::testing::mutateInput(seed, corpus, random, interesting));
    }
}

} // namespace

TEST(MovieFuzz, HandlerAndMovieBoxChecksHoldOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    // The sv suffix keeps the zero bytes, where a plain C string would end at the first.
    Replay("mpeg4-corpus", moviefuzz::CheckHandler, "\0\0\0\0\0\0\0\x01moovuuidfree"sv);
    Replay("moov-corpus", moviefuzz::CheckMovieBox, "\0\0\0\0\0\0\0\x01trakudtameta"sv);
}

TEST(MP3Fuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    ASSERT_TRUE(ID3_Support::InitializeGlobals());
    Replay("mp3-corpus", mp3fuzz::CheckHandler, "ID3\x04\0\0\0\0\x7fPRIVTIT2COMMeng"sv);
}

TEST(FLVFuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay("flv-corpus", flvfuzz::CheckHandler, "FLV\x01\x05\x12onXMPDataonMetaDataliveXML"sv);
}

TEST(SWFFuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay("swf-corpus", swffuzz::CheckHandler, "FWSCWS\x7f\x13\x44\x11\x3f"sv);
}

} // namespace movie_fuzz_replay_test
