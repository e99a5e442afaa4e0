/*
 * Replays the stored seeds for the WAVE, AIFF and MPEG-2 handler checks, each followed by 30
 * mutations. The first two checks get the input alone, the third also a temporary folder that is
 * removed at the end.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/AIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/WAVE_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/fuzz/MPEG2FuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

const std::string kCorpora = PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/fuzz/";

// The check is a template parameter because the MPEG-2 one is a lambda that captures its folder,
// which could not be passed as a plain function pointer.
template <class Check> void Replay(const char* folder, std::string_view interesting, Check check)
{
    const auto corpus = ns::testing::readCorpus(kCorpora + folder);
    ASSERT_FALSE(corpus.empty()) << folder;
    std::minstd_rand0 random(115);
    for (const std::string& seed : corpus) {
        check(seed);
        for (int round = 0; round < 30; ++round)
            check(ns::testing::mutateInput(seed, corpus, random, interesting));
    }
}

TEST(AudioHandlerFuzz, HandlerChecksHoldOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay(
        "wave-corpus",
        std::string_view("\xff\xff\xff\xff"
                         "ds64JUNKLIST_PMX\0",
                         21),
        [](const std::string& input) { photofuzz::CheckOne<WAVE_MetaHandler>(input, kXMP_WAVFile, WAVE_CheckFormat); });
    // The explicit length keeps the zero byte inside the literal: 16 letters, the zero and 0x01
    // make 18.
    Replay("aiff-corpus", std::string_view("APPLFREEANNONAME\0\x01", 18), [](const std::string& input) {
        photofuzz::CheckOne<AIFF_MetaHandler>(input, kXMP_AIFFFile, AIFF_CheckFormat);
    });
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pelloc-mpeg2-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Replay("mpeg2-corpus", std::string_view("<>\"=rdf:li", 10),
           [&folder](const std::string& input) { mpeg2fuzz::CheckOne(folder.string(), input); });
    (void)ns::testing::removeTree(folder);
}

} // namespace
