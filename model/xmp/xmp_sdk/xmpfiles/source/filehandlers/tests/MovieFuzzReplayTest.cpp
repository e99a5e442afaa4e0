#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/FLVFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MP3FuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/MPEG4FuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/SWFFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

void Replay(const char* folder, void (*check)(const std::string&), std::string_view interesting)
{
    const auto corpus = ns::testing::readCorpus(
        PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/" + std::string(folder));
    ASSERT_FALSE(corpus.empty()) << folder;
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
    Replay("mpeg4-corpus", moviefuzz::CheckHandler, std::string_view("\0\0\0\0\0\0\0\x01moovuuidfree", 20));
    Replay("moov-corpus", moviefuzz::CheckMovieBox, std::string_view("\0\0\0\0\0\0\0\x01trakudtameta", 20));
}

TEST(MP3Fuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    ASSERT_TRUE(ID3_Support::InitializeGlobals());
    Replay("mp3-corpus", mp3fuzz::CheckHandler, std::string_view("ID3\x04\0\0\0\0\x7fPRIVTIT2COMMeng", 24));
}

TEST(FLVFuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay("flv-corpus", flvfuzz::CheckHandler, std::string_view("FLV\x01\x05\x12onXMPDataonMetaDataliveXML", 37));
}

TEST(SWFFuzz, HandlerCheckHoldsOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay("swf-corpus", swffuzz::CheckHandler, std::string_view("FWSCWS\x7f\x13\x44\x11\x3f", 11));
}
