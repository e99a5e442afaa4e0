// What every camera card handler shares: the sidecar size limit, refusing client streams, refusing
// WriteTempFile, and writes that never leave a sidecar or a clip XML half-written.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/AVCHD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CanonXF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/P2_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/SonyHDV_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAMEX_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAM_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <unistd.h>

namespace card_common_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ErrorOf;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// Each test walks one table of six card formats, so a new format is covered by adding a row. The
// refusal test constructs handlers directly; the others first build a card folder with the Python
// builders and then reach it through the framework, or through a constructor given a file path.
// Every check compares what the handler reports or leaves on disk with the row's paths. GoogleTest
// takes ownership of the environment, which is registered during static initialization, before the
// tests run.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

struct Card {
    const char* name;    // as the messages name the format
    const char* handler; // the handler class, less "_MetaHandler"
    const char* build;   // make_cards call on the card folder C
    const char* clip;    // the logical clip path below C
    const char* sidecar; // below C
    // Empty for formats with no XML beside the clip, which turns off the clip XML half of the
    // failed-write test.
    const char* clipXML; // below C, or empty
    // A real file, unlike the logical clip path. For XDCAM it is the clip XML itself.
    const char* file;    // a file of the clip below C
    XMPFileHandlerCTor ctor;
};

// The 20000-character notes push the clip XML past the 12000-byte limit of the failed-write test
// even when the title is short. Shrinking them below that limit would let the save succeed.
const Card kCards[] = {
    {"P2", "P2", "m.p2(C, clips=(('0001AB', dict(notes='n' * 20000)),))", "/0001AB", "/CONTENTS/CLIP/0001AB.XMP",
     "/CONTENTS/CLIP/0001AB.XML", "/CONTENTS/AUDIO/0001AB01.MXF", P2_MetaHandlerCTor},
    {"Canon XF", "CanonXF", "m.canonxf(C, notes='n' * 20000)", "/AA0001", "/CONTENTS/CLIPS001/AA0001/AA0001.XMP",
     "/CONTENTS/CLIPS001/AA0001/AA0001.XML", "/CONTENTS/CLIPS001/AA0001/AA000101.MXF", CanonXF_MetaHandlerCTor},
    {"SonyHDV", "SonyHDV", "m.hdv(C)", "/HDV_001_2007-03-04_102030", "/VIDEO/HVR/HDV_001_2007-03-04_102030.XMP", "",
     "/VIDEO/HVR/HDV_001_2007-03-04_102030.M2T", SonyHDV_MetaHandlerCTor},
    {"XDCAM", "XDCAM", "m.fam(C, notes='n' * 20000)", "/C0001", "/Clip/C0001.MXF.xmp", "/Clip/C0001M01.XML",
     "/Clip/C0001M01.XML", XDCAM_MetaHandlerCTor},
    {"XDCAMEX", "XDCAMEX", "m.ex(C, notes='n' * 20000)", "/438_0042_01", "/BPAV/CLPR/438_0042_01/438_0042_01M01.XMP",
     "/BPAV/CLPR/438_0042_01/438_0042_01M01.XML", "/BPAV/CLPR/438_0042_01/438_0042_01.MP4", XDCAMEX_MetaHandlerCTor},
    {"AVCHD", "AVCHD", "m.avchd(C)", "/00001", "/BDMV/STREAM/00001.xmp", "", "/BDMV/STREAM/00001.m2ts",
     AVCHD_MetaHandlerCTor},
};

class CardCommonTest : public CardTest {
protected:
    // The folder is named after the card, so the cards of one test sit side by side in its folder
    // without colliding. Failure is recorded with EXPECT, as ASSERT cannot be used in a function
    // that returns a value.
    std::string Build(const Card& card)
    {
        const std::string root = Path(card.name);
        EXPECT_EQ(Py("C = " + Quoted(root) + "\n" + card.build), "");
        return root;
    }
};

// The limit is inclusive: 100 * 1024 * 1024 = 104857600 bytes still opens, and 104857601 throws.
// Growing the file with truncate pads the packet with zero bytes, so the first open also shows
// that such a tail does not stop the clip from opening.
TEST_F(CardCommonTest, ASidecarOfTheLimitIsReadAndOneByteMoreRefused)
{
    for (const Card& card : kCards) {
        SCOPED_TRACE(card.name);
        const std::string root = Build(card);
        const std::string sidecar = root + card.sidecar;
        WriteFile(sidecar, Packet("<xmp:Label>Big</xmp:Label>"));
        // Sparse: the file system holds no 100 MiB for it.
        ASSERT_EQ(::truncate(sidecar.c_str(), 104857600), 0);
        {
            // This scope closes the first reader before the sidecar grows by its last byte.
            XMPFiles files;
            EXPECT_TRUE(files.OpenFile((root + card.clip).c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead));
        }
        ASSERT_EQ(::truncate(sidecar.c_str(), 104857601), 0);
        XMPFiles files;
        const XMP_Error error =
            ErrorOf([&] { (void)files.OpenFile((root + card.clip).c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead); });
        EXPECT_EQ(error.GetID(), kXMPErr_InternalFailure);
        EXPECT_EQ(std::string(error.GetErrMsg()), std::string(card.name) + " XMP is outrageously large");
    }
}

TEST_F(CardCommonTest, ClientStreamsAndWriteTempFileAreRefused)
{
    for (const Card& card : kCards) {
        SCOPED_TRACE(card.name);
        XMPFiles files;
        // A non-null ioRef is what makes the I/O look client-managed. No card folder is needed,
        // since the refusal is expected without one.
        files.ioRef = std::make_unique<xmpfiles::testing::MemoryIO>(std::string("bytes"));
        // Declared after files, so the handler is destroyed before the object it was constructed
        // with.
        std::unique_ptr<XMPFileHandler> handler(card.ctor(&files));
        EXPECT_EQ(handler->handlerFlags, 0x137Fu);
        const XMP_Error client = ErrorOf([&] { handler->CacheFileData(); });
        EXPECT_EQ(client.GetID(), kXMPErr_InternalFailure);
        EXPECT_EQ(std::string(client.GetErrMsg()), std::string(card.name) + " cannot be used with client-managed I/O");
        const XMP_Error temp = ErrorOf([&] { handler->WriteTempFile(files.ioRef.get()); });
        EXPECT_EQ(temp.GetID(), kXMPErr_InternalFailure);
        // This message uses the class name and the one above the display name, which is why a row
        // has both: "CanonXF" here, "Canon XF" there.
        EXPECT_EQ(std::string(temp.GetErrMsg()),
                  std::string(card.handler) + "_MetaHandler::WriteTempFile should not be called");
    }
}

// A card with a clip XML goes through four failing saves, two title lengths by two close flags;
// one without goes through two. Each save must leave the files untouched, because the next one
// starts from them and is compared with the same snapshots.
TEST_F(CardCommonTest, AWriteFailingHalfWayLeavesEveryFileAsItWas)
{
    for (const Card& card : kCards) {
        const std::string root = Build(card);
        const std::string clip = root + card.clip;
        // An earlier save made the sidecar.
        UpdateXMP(clip, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "First"); });
        const std::string sidecar = ReadFile(root + card.sidecar);
        // Without the check for an empty path, ReadFile would be handed the card folder itself.
        const std::string clipXML = *card.clipXML ? ReadFile(root + card.clipXML) : std::string();
        ASSERT_FALSE(sidecar.empty()) << card.name;

        // A long title fails the sidecar; a short one passes it and fails the far longer clip XML.
        for (const size_t titleLength : {size_t(30000), size_t(10)}) {
            // With no clip XML to overflow, a 10-character title would fit under the limit and the
            // save would succeed.
            if (titleLength == 10 && clipXML.empty())
                continue;
            for (const XMP_OptionBits closeFlags : {XMP_OptionBits(0), kXMPFiles_UpdateSafely}) {
                SCOPED_TRACE(std::string(card.name) + " title " + std::to_string(titleLength) + " flags " +
                             std::to_string(closeFlags));
                // Only the save runs under the limit. The 30000-character title alone exceeds
                // 12000 bytes, while the 10-character one leaves the overflow to the clip XML.
                const auto report = xmpfiles::testing::RunWithFileSizeLimit(12000, [&]() -> std::string {
                    try {
                        UpdateXMP(
                            clip,
                            [&](SXMPMeta& xmp) {
                                // Each handler writes one of them back into its clip XML.
                                xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default",
                                                     std::string(titleLength, 't'));
                                xmp.SetProperty(kXMP_NS_DM, "shotName", std::string(titleLength, 's'));
                            },
                            closeFlags);
                        // Reached only if nothing threw, so a save that wrongly succeeds shows up
                        // as "closed" in place of the error number.
                        return "closed";
                    } catch (const XMP_Error& error) {
                        return std::to_string(error.GetID());
                    }
                });
                ASSERT_TRUE(report.exitedNormally);
                EXPECT_EQ(report.text, "115");
                EXPECT_EQ(ReadFile(root + card.sidecar), sidecar);
                if (!clipXML.empty()) {
                    EXPECT_EQ(ReadFile(root + card.clipXML), clipXML);
                }
                // Searches the whole test folder, so leftovers beside earlier cards count too.
                EXPECT_TRUE(Temps().empty());
            }
        }
    }
}

// The constructor gets only a physical path and must work out the clip from it. Its resources must
// equal, order included, those found by opening the logical clip path.
TEST_F(CardCommonTest, AHandlerMadeForAFileOfTheClipFindsTheClip)
{
    for (const Card& card : kCards) {
        SCOPED_TRACE(card.name);
        const std::string root = Build(card);
        XMPFiles files;
        files.filePath = root + card.file;
        std::unique_ptr<XMPFileHandler> handler(card.ctor(&files));
        EXPECT_EQ(files.formatCheckData, nullptr);
        std::vector<std::string> list;
        handler->FillAssociatedResources(&list);
        EXPECT_EQ(list, Resources(root + card.clip));
        // Guards the comparison above, which two empty lists would also pass.
        EXPECT_TRUE(Has(list, root + card.file));
    }
}

TEST_F(CardCommonTest, MetadataFilesAreListedBeforeTheyExist)
{
    for (const Card& card : kCards) {
        SCOPED_TRACE(card.name);
        const std::string root = Build(card);
        auto files = Open(root + card.clip);
        // ASSERT leaves the test body, so a card that fails to open also ends the checks for the
        // remaining rows.
        ASSERT_NE(files, nullptr);
        std::vector<std::string> list;
        if (std::string(card.name) == "P2") {
            // P2 keeps the framework's answer for folder formats.
            EXPECT_EQ(ErrorOf([&] { files->handler->FillMetadataFiles(&list); }).GetID(), kXMPErr_InternalFailure);
            EXPECT_EQ(ErrorOf([&] { (void)files->handler->GetFileModDate(nullptr); }).GetID(), kXMPErr_InternalFailure);
            continue;
        }
        files->handler->FillMetadataFiles(&list);
        // Confirms the card starts without a sidecar; otherwise the listing below would prove
        // nothing about files yet to be written.
        ASSERT_FALSE(fs::exists(root + card.sidecar));
        EXPECT_TRUE(Has(list, root + card.sidecar));
        // A null date pointer is accepted, and the answer is still true while the sidecar is
        // missing.
        EXPECT_TRUE(files->handler->GetFileModDate(nullptr));
    }
}

} // namespace

} // namespace card_common_test
