/*
 * Replays stored fuzz seeds and random mutations of them through each handler as one ordinary
 * gtest. Replay reads a corpus folder and passes every input to the shared CheckOne, together with
 * the format, its check procedure and, for the mutator, a short byte string. The test initialises
 * SXMPMeta first, then runs the handlers one after another.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PSD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/Pagera_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/PostScript_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/TIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

template <class Handler>
void Replay(const char* folder, XMP_FileFormat format, photofuzz::CheckProc check, std::string_view interesting)
{
    const auto corpus = ns::testing::readCorpus(
        PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/" + std::string(folder));
    // An empty folder would let the loops pass without checking anything. The assertion leaves
    // Replay only, so the test goes on to the next handler.
    ASSERT_FALSE(corpus.empty()) << folder;
    // The fixed seed, set anew in each call, starts every run from the same random sequence.
    std::minstd_rand0 random(100);
    for (const std::string& seed : corpus) {
        photofuzz::CheckOne<Handler>(seed, format, check);
        for (int round = 0; round < 20; ++round)
            photofuzz::CheckOne<Handler>(ns::testing::mutateInput(seed, corpus, random, interesting), format, check);
    }
}

} // namespace

TEST(PhotoHandlerFuzz, HandlerChecksHoldOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    // The explicit lengths keep the zero bytes, at which a plain C string would end.
    Replay<JPEG_MetaHandler>("jpeg-corpus", kXMP_JPEGFile, JPEG_CheckFormat, std::string_view("\xff\xe1\xed\xda\0", 5));
    Replay<TIFF_MetaHandler>("tiff-corpus", kXMP_TIFFFile, TIFF_CheckFormat, std::string_view("\0\x02\xbc\x87\xff", 5));
    Replay<PSD_MetaHandler>("psd-corpus", kXMP_PhotoshopFile, PSD_CheckFormat, std::string_view("8BIM\x04\x24\0", 7));
    Replay<UCF_MetaHandler>("ucf-corpus", kXMP_UCFFile, UCF_CheckFormat, std::string_view("PK\x01\x02\xff\0", 6));
    Replay<Pagera_MetaHandler>("pagelayout-corpus", kXMP_PageraFile, Pagera_CheckFormat,
                               std::string_view("\xDE\x39\x39\x79\xff\0", 6));
    for (XMP_FileFormat format : {kXMP_EPSFile, kXMP_PostScriptFile})
        Replay<PostScript_MetaHandler>("postscript-corpus", format, PostScript_CheckFormat,
                                       std::string_view("%%\n\xC5\xD0\xD3\xC6", 7));
}
