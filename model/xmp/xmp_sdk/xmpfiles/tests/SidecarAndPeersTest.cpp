// Files we write, read back by outside readers (xmllint, ExifTool), and what ExifTool writes read by us.

#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/tests/FilesTestSupport.h"
#include "platform/foundation/testing/Command.h"

#include <thread>

namespace {

using namespace filestest;
using ns::testing::run;
using ns::testing::shellQuoted;

// Uses one localised text, one ordered array and one simple property, so the exchange with
// ExifTool covers three shapes of value.
SXMPMeta Described()
{
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Sidecar title");
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ada");
    meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "Pelloc sidecar");
    return meta;
}

// Error output is joined to the JSON, so a failed run shows its cause in the test's message.
std::string ExifToolValues(const std::string& path)
{
    int status = -1;
    const std::string json =
        run("exiftool -j -XMP-dc:Title -XMP-dc:Creator -XMP-xmp:CreatorTool " + shellQuoted(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << json;
    return json;
}

// Goes both ways: our sidecar is read by xmllint and ExifTool, then a sidecar written by ExifTool
// is read by us. The names are mapped at each crossing.
TEST_F(FilesTest, SidecarIsCreatedAndReadByPeers)
{
    // No row accepts these bytes, and the generic handler puts the metadata beside the file.
    const std::string path = Write("a.dat", "no handler knows these bytes");
    {
        SXMPFiles files;
        ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate | kXMPFiles_OpenUseGenericHandler));
        XMP_OptionBits handlerFlags = 0;
        ASSERT_TRUE(files.GetFileInfo(nullptr, nullptr, nullptr, &handlerFlags));
        EXPECT_EQ(handlerFlags, 0x0B67u);
        SXMPMeta none;
        EXPECT_FALSE(files.GetXMP(&none));
        files.PutXMP(Described());
        files.CloseFile();
    }
    // The suffix is added to the whole name, giving "a.dat.xmp".
    const std::string sidecar = path + ".xmp";
    ASSERT_TRUE(fs::exists(sidecar));
    const std::string written = Read(sidecar);
    EXPECT_NE(written.find("rdfhash=\""), std::string::npos);
    int status = -1;
    const std::string lint = run("xmllint --noout " + shellQuoted(sidecar) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;

    const std::string publicCopy = Write("public.xmp", xmpfiles::testing::ToPublicNames(written));
    const std::string values = ExifToolValues(publicCopy);
    EXPECT_NE(values.find("\"Title\": \"Sidecar title\""), std::string::npos) << values;
    // ExifTool prints an array with one item as a plain string, not as a JSON list.
    EXPECT_NE(values.find("\"Creator\": \"Ada\""), std::string::npos) << values;
    EXPECT_NE(values.find("\"CreatorTool\": \"Pelloc sidecar\""), std::string::npos) << values;

    // ExifTool writes its own sidecar from ours; mapped back, it reads as the same values.
    const std::string exiftoolOut = (dir / "exiftool.xmp").string();
    const std::string made =
        run("exiftool -q -o " + shellQuoted(exiftoolOut) + " " + shellQuoted(publicCopy) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    // A second file with its own name, so the values read back can only come from ExifTool's
    // sidecar and not from ours.
    const std::string other = Write("b.dat", "other bytes");
    Write("b.dat.xmp", xmpfiles::testing::FromPublicNames(Read(exiftoolOut)));
    SXMPFiles files;
    ASSERT_TRUE(files.OpenFile(other, kXMP_UnknownFile, kXMPFiles_OpenForRead | kXMPFiles_OpenUseGenericHandler));
    SXMPMeta back;
    ASSERT_TRUE(files.GetXMP(&back));
    std::string title, creator, tool;
    EXPECT_TRUE(back.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr));
    // Array items count from 1, so this is the first creator.
    EXPECT_TRUE(back.GetArrayItem(kXMP_NS_DC, "creator", 1, &creator, nullptr));
    EXPECT_TRUE(back.GetProperty(kXMP_NS_XMP, "CreatorTool", &tool, nullptr));
    EXPECT_EQ(title, "Sidecar title");
    EXPECT_EQ(creator, "Ada");
    EXPECT_EQ(tool, "Pelloc sidecar");
}

TEST_F(FilesTest, PublicNamesCopyRoundTripsAndKeepsThePacketLength)
{
    // The 100 bytes of padding absorb the difference between the names, which is why the size
    // stays equal and the way back restores the exact bytes.
    const std::string ours = SVGWith(OurPacket("Round trip", 100));
    const std::string publicNames = xmpfiles::testing::ToPublicNames(ours);
    EXPECT_EQ(publicNames.size(), ours.size());
    EXPECT_EQ(publicNames.find("ns.voruza.com"), std::string::npos);
    EXPECT_NE(publicNames.find("adobe:ns:meta/"), std::string::npos);
    EXPECT_EQ(xmpfiles::testing::FromPublicNames(publicNames), ours);

    // The trailer follows the element at once, so there is no padding from which the mapping back
    // could take the bytes it needs.
    const std::string tight = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>";
    EXPECT_THROW(xmpfiles::testing::FromPublicNames(tight), xmpfiles::testing::PaddingTooSmall);
}

// The file is larger than 200000 bytes and writing is limited to 100000, so the safe update's copy
// cannot be completed. The original must stay whole and the partial copy must go.
TEST_F(FilesTest, AWriteFailingHalfWayLeavesTheOriginal)
{
    const std::string original = SVGWith(OurPacket("Big file")) + std::string(200000, ' ') + "\n";
    const std::string path = Write("big.svg", original);
    // The body returns its outcome as text for the report. "closed" would mean that the limit had
    // no effect, and "not opened" that the update was never reached.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(100000, [&]() -> std::string {
        try {
            SXMPFiles files;
            if (!files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return "not opened";
            SXMPMeta meta;
            files.GetXMP(&meta);
            meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Half written");
            files.PutXMP(meta);
            files.CloseFile(kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            // The id, a space and the message, to match the single string expected below.
            return std::to_string(error.GetID()) + " " + error.GetErrMsg();
        }
    });
    ASSERT_TRUE(report.exitedNormally);
    EXPECT_EQ(report.text, "115 Host_IO::Write, write failure");
    EXPECT_EQ(Read(path), original);
    EXPECT_TRUE(Leftovers().empty());
}

// Each call on the shared object is serialised, but the get and the put after it are not one step.
// Either thread may overwrite the other's title, so the test asks for a whole title and not for a
// certain one.
TEST_F(FilesTest, OneObjectFromTwoThreadsIsSerialised)
{
    const std::string path = Write("shared.svg", SVGWith(OurPacket("Shared")));
    SXMPFiles files;
    ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
    auto work = [&](const char* title) {
        for (int i = 0; i < 100; ++i) {
            SXMPMeta meta;
            // Inside the lambda a failed ASSERT ends only this thread's work; the other thread and
            // the joins go on.
            ASSERT_TRUE(files.GetXMP(&meta));
            meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
            files.PutXMP(meta);
            XMP_OptionBits flags = 0;
            ASSERT_TRUE(files.GetFileInfo(nullptr, nullptr, nullptr, &flags));
            ASSERT_EQ(flags, 0x0260u);
        }
    };
    std::thread one(work, "one");
    std::thread two(work, "two");
    one.join();
    two.join();
    // The file is closed after both joins, so no thread can still be using the object.
    files.CloseFile();
    SXMPFiles reread;
    ASSERT_TRUE(reread.OpenFile(path, kXMP_UnknownFile, 0x01));
    SXMPMeta meta;
    std::string title;
    ASSERT_TRUE(reread.GetXMP(&meta));
    ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr));
    EXPECT_TRUE(title == "one" || title == "two") << title;
}

} // namespace
