/*
 * Tests how a file's handler is found and how a handler then rewrites its file. The registry part
 * covers registration, extensions and the folder names of camera cards, with FolderTest building
 * real folders on disk. The handler part opens a small test format on a MemoryIO stream, where the
 * bytes after an update can be compared directly and write failures can be provoked. The last test
 * checks the base class's guard for reconciling handlers.
 */
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/tests/PacketTextSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFormatRows.hpp"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Common::HandlerRegistry;
using namespace xmpfiletest;

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs and neighbouring tests out of each
        // other's folders.
        root = fs::temp_directory_path() / ("pelloc-xmpreg-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root);
    }
    // The result is dropped on purpose, so a failed cleanup does not fail the test.
    void TearDown() override { (void)ns::testing::removeTree(root); }
    void Folder(const std::string& path) { fs::create_directories(root / path); }
    // The parent folder must exist already. The temporary stream closes at the end of the
    // statement, so the file is on disk when the method returns.
    void File(const std::string& path) { std::ofstream(root / path) << "x"; }

    fs::path root;
};

TEST(RegistryTest, ADuplicateCodeFailsInitialisationWithNine)
{
    HandlerRegistry registry;
    try {
        (void)registry.initialize(xmpfiles::testing::RegisterTestFormatRowsTwice);
        // Reached only if initialize neither throws nor stops: a duplicate must surface as an
        // XMP_Error, not as a false return value.
        FAIL() << "a duplicate code was registered";
    } catch (const XMP_Error& error) {
        EXPECT_EQ(error.GetID(), kXMPErr_InternalFailure);
        EXPECT_STREQ(error.GetErrMsg(), "Failure initializing linked-in file handlers");
    }
}

TEST(RegistryTest, RowsAndTheExtensionMap)
{
    HandlerRegistry registry;
    ASSERT_TRUE(registry.initialize(xmpfiles::testing::RegisterTestFormatRows));
    // JPEG already has a row from the initialisation, so a second registration is turned down and
    // the first one stays in force.
    EXPECT_FALSE(registry.registerOwningHandler(kXMP_JPEGFile, 0, nullptr, nullptr));
    ASSERT_TRUE(registry.getHandlerInfo(kXMP_P2File));
    EXPECT_EQ(registry.getHandlerInfo(kXMP_P2File)->flags, 0x137Fu);
    EXPECT_EQ(registry.getFileFormat("jpeg"), kXMP_JPEGFile);
    // The extension map is independent of the rows: "dng" leads to TIFF although no TIFF handler
    // is registered, which is why pickDefaultHandler finds nothing for "tif" below.
    EXPECT_EQ(registry.getFileFormat("dng"), kXMP_TIFFFile);
    EXPECT_EQ(registry.getFileFormat("dvr-ms"), kXMP_MPEGFile);
    EXPECT_EQ(registry.getFileFormat("JPG"), kXMP_UnknownFile) << "callers lower-case";
    EXPECT_EQ(registry.getFileFormat(""), kXMP_UnknownFile);
    ASSERT_TRUE(registry.pickDefaultHandler(kXMP_UnknownFile, "jpg"));
    EXPECT_EQ(registry.pickDefaultHandler(kXMP_UnknownFile, "jpg")->format, kXMP_JPEGFile);
    EXPECT_FALSE(registry.pickDefaultHandler(kXMP_UnknownFile, "tif")) << "no TIFF row";
    registry.removeHandler(kXMP_JPEGFile);
    EXPECT_FALSE(registry.getHandlerInfo(kXMP_JPEGFile));
}

// Folders pile up under one root and are not removed between checks. Each added layout must win
// over those already there, so the steps run from the lowest priority to the highest; reordering
// them would break the expectations.
TEST_F(FolderTest, TopFolderNamesInTheirOrder)
{
    const std::string path = root.string();
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_UnknownFile);
    Folder("Clip");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_UnknownFile) << "Clip without MEDIAPRO.XML goes on";
    Folder("BDMV/CLIPINF");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_AVCHDFile);
    Folder("VIDEO/HVR");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_SonyHDVFile);
    Folder("BPAV/CLPR");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_XDCAM_EXFile);
    Folder("PROAV/CLPR");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_XDCAM_SAMFile);
    // Completes the pair begun with "Clip" above, and the result changes although no folder was
    // added.
    File("MEDIAPRO.XML");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_XDCAM_FAMFile);
    Folder("CONTENTS/CLIP");
    EXPECT_EQ(HandlerRegistry::checkTopFolderName(path), kXMP_P2File);
}

TEST(RegistryTest, ParentFolderNames)
{
    struct Row {
        std::string root, gp, parent;
        XMP_FileFormat want;
    };
    // No folders are created for these rows, so the names have to decide. The deciding name may be
    // the end of the root path, the grandparent or the parent, and "proav" shows that lower case
    // is accepted too.
    const std::vector<Row> rows = {
        {"/card", "CONTENTS", "VOICE", kXMP_P2File},
        {"/card/BPAV", "CLPR", "C0001", kXMP_XDCAM_EXFile},
        {"/card", "X", "SUB", kXMP_XDCAM_FAMFile},
        {"/card/proav", "EDTR", "E0001", kXMP_XDCAM_SAMFile},
        {"/card", "VIDEO", "HVR", kXMP_SonyHDVFile},
        {"/card", "BDMV", "STREAM", kXMP_AVCHDFile},
        {"/CONTENTS", "CLIPS001", "AA0001", kXMP_CanonXFFile},
        {"/card", "PICTURES", "2024", kXMP_UnknownFile},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HandlerRegistry::checkParentFolderNames(row.root, row.gp, row.parent, "leaf"), row.want)
            << row.gp << "/" << row.parent;
}

// Basic_MetaHandler through the test format, on a memory stream.
class BasicHandlerTest : public ::testing::Test {
protected:
    // Puts the bytes behind files.ioRef, creates the handler and lets it read the stream, so the
    // caller gets a handler whose packet is already cached. The handler is given a pointer to the
    // fixture's files member and must not outlive the fixture.
    std::unique_ptr<XMPFileHandler> Open(const std::string& bytes)
    {
        registry.initialize(xmpfiles::testing::RegisterTestFormatRows);
        files.ioRef = std::make_unique<xmpfiles::testing::MemoryIO>(bytes);
        std::unique_ptr<XMPFileHandler> handler(
            registry.getHandlerInfo(xmpfiles::testing::kTestBasicFormat)->handlerCTor(&files));
        handler->CacheFileData();
        return handler;
    }
    // Frames a packet as "<XMP", a four-byte big-endian length, the packet and "XMP>", 12 bytes
    // more than the packet. For "old packet" the length bytes are 00 00 00 0A and the block has 22
    // bytes.
    static std::string Block(const std::string& packet)
    {
        const XMP_Uns32 n = XMP_Uns32(packet.size());
        return std::string("<XMP") + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + packet + "XMP>";
    }
    // The cast holds because Open stores a MemoryIO there; call it only after Open.
    xmpfiles::testing::MemoryIO& Stream() { return static_cast<xmpfiles::testing::MemoryIO&>(*files.ioRef); }

    HandlerRegistry registry;
    XMPFiles files;
};

TEST_F(BasicHandlerTest, UpdateMovesTrailingContentDownAndAppendsTheBlock)
{
    auto handler = Open("TSTBhead" + Block("old packet") + "trailing content");
    ASSERT_TRUE(handler->containsXMP);
    EXPECT_EQ(handler->xmpPacket, "old packet");
    handler->xmpPacket = "a much longer new packet";
    handler->needsUpdate = true;
    handler->UpdateFile(false);
    EXPECT_EQ(Stream().Bytes(), "TSTBhead" + std::string("trailing content") + Block("a much longer new packet"));
    // The packet now follows 8 bytes of head, 16 of moved content and the block's 8-byte prefix,
    // so it starts at 32.
    EXPECT_EQ(handler->packetInfo.offset, XMP_Int64(8 + 16 + 8));
    EXPECT_FALSE(handler->needsUpdate);
}

TEST_F(BasicHandlerTest, UpdateWithoutTrailingContentTruncatesAtTheOldPrefix)
{
    auto handler = Open("TSTBhead" + Block("old"));
    handler->xmpPacket = "new";
    handler->needsUpdate = true;
    handler->UpdateFile(false);
    // The new block starts at offset 8, where the old one began, with nothing left of the old
    // block.
    EXPECT_EQ(Stream().Bytes(), "TSTBhead" + Block("new"));
}

TEST_F(BasicHandlerTest, TempFileGetsTheWholeNewFile)
{
    const std::string original = "TSTBhead" + Block("old packet") + "tail";
    auto handler = Open(original);
    handler->xmpPacket = "replacement";
    handler->needsUpdate = true;
    xmpfiles::testing::MemoryIO temp("stale bytes in the temp");
    handler->WriteTempFile(&temp);
    // Unlike UpdateFile, this keeps the order of the parts: the tail stays behind the block. The
    // temp's earlier content must vanish, and the source stream must not change.
    EXPECT_EQ(temp.Bytes(), "TSTBhead" + Block("replacement") + "tail");
    EXPECT_EQ(Stream().Bytes(), original);
}

TEST_F(BasicHandlerTest, AFailingWriteStopsTheUpdate)
{
    auto handler = Open("TSTBhead" + Block("old") + "tail");
    handler->xmpPacket = "new";
    handler->needsUpdate = true;
    Stream().FailWritesAfter(2);
    try {
        handler->UpdateFile(false);
        FAIL() << "the write went through";
    } catch (const XMP_Error& error) {
        EXPECT_EQ(error.GetID(), kXMPErr_WriteError);
    }
    // The flag may be cleared only after a complete write; otherwise a failed update would look
    // finished.
    EXPECT_TRUE(handler->needsUpdate);
}

TEST(HandlerBaseTest, AReconcilingHandlerMustProcessItsOwnXMP)
{
    // Only the pure overrides are stubbed, so the call below reaches the base ProcessXMP. The
    // reconcile flag together with existing XMP is the combination it must refuse.
    struct Reconciling : XMPFileHandler {
        Reconciling()
        {
            handlerFlags = kXMPFiles_CanReconcile;
            containsXMP = true;
        }
        void CacheFileData() override {}
        void UpdateFile(bool) override {}
        void WriteTempFile(XMP_IO*) override {}
    } handler;
    try {
        handler.ProcessXMP();
        FAIL() << "processed";
    } catch (const XMP_Error& error) {
        EXPECT_EQ(error.GetID(), kXMPErr_InternalFailure);
        EXPECT_STREQ(error.GetErrMsg(), "Reconciling file handlers must implement ProcessXMP");
    }
}

} // namespace
