/*
 * Exercises the MPEG-2 handler, which keeps a movie's XMP in a sidecar file next to it and does
 * not touch the movie. Movies come from ffmpeg, and sidecars are written by the handler, by
 * ExifTool or by the test itself. The tests check that other programs can read what is written,
 * that foreign sidecars read back, how the sidecar's path is derived, and that a failed safe
 * update leaves the old sidecar in place.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG2_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/AudioHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <sys/stat.h>
#include <utime.h>

namespace mpeg2_handler_test {

using namespace audiotest;

namespace {

// Held in a variable only so that the registration runs before main.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

class MPEG2Test : public AudioTest {
protected:
    // Five small frames: 0.2 seconds at 25 a second. The path is put between single quotes, so a
    // name must not contain one.
    std::string FfmpegMPEG(const std::string& name)
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i testsrc=duration=0.2:size=64x48:rate=25 -f mpeg '" + path + "'"),
                  "");
        return path;
    }

    // Gives false both when the file does not open and when it opens without XMP; callers that
    // expect false cannot tell the two apart. Errors thrown by the toolkit pass through.
    static bool Read(const std::string& path, XMP_FileFormat format, SXMPMeta* xmp)
    {
        XMPFiles file;
        if (!file.OpenFile(path.c_str(), format, kXMPFiles_OpenForRead))
            return false;
        const bool found = file.GetXMP(xmp, nullptr, nullptr, nullptr);
        file.CloseFile();
        return found;
    }
};

// Follows one movie from having no sidecar, through an update that creates it, to reading the
// properties back.
TEST_F(MPEG2Test, PuttingXMPWritesASidecarThatPeersReadAndLeavesTheMovieAlone)
{
    const std::string movie = FfmpegMPEG("a.mpg");
    const std::string before = ReadFile(movie);
    SXMPMeta xmp;
    EXPECT_FALSE(Read(movie, kXMP_MPEGFile, &xmp));

    XMPFiles file;
    ASSERT_TRUE(file.OpenFile(movie.c_str(), kXMP_MPEGFile, kXMPFiles_OpenForUpdate));
    XMP_OptionBits flags = 0;
    file.GetFileInfo(nullptr, nullptr, nullptr, nullptr, &flags);
    // Compares the whole flag word, so a change to any single flag of the handler shows up here.
    EXPECT_EQ(flags, 0x0B67u);
    XMP_DateTime date;
    EXPECT_FALSE(file.handler->GetFileModDate(&date)); // no sidecar yet
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Sidecar title");
    xmp.SetProperty(kXMP_NS_DM, "scene", "Opening");
    file.PutXMP(xmp);
    file.CloseFile();

    EXPECT_EQ(ReadFile(movie), before);
    const std::string sidecar = Path("a.xmp");
    ASSERT_TRUE(fs::exists(sidecar));
    EXPECT_EQ(Sh("xmllint --noout '" + sidecar + "'"), "");
    // ExifTool knows only the public namespace names, so it gets a converted copy, and the sidecar
    // itself stays as the handler wrote it.
    const std::string copy = Path("public.xmp");
    WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(sidecar)));
    const auto tags = ExifTool(copy, "-G1");
    EXPECT_EQ(Tag(tags, "XMP-dc:Title"), "Sidecar title");
    EXPECT_EQ(Tag(tags, "XMP-xmpDM:Scene"), "Opening");

    // With the format left unknown the extension map names it.
    SXMPMeta reread;
    ASSERT_TRUE(Read(movie, kXMP_UnknownFile, &reread));
    EXPECT_EQ(LangAlt(reread, kXMP_NS_DC, "title"), "Sidecar title");
}

TEST_F(MPEG2Test, ASidecarFromExifToolReadsBackAndTheDateIsTheSidecars)
{
    const std::string movie = FfmpegMPEG("b.mpg");
    const std::string theirs = Path("theirs.xmp");
    ASSERT_EQ(
        Sh("exiftool -q -o '" + theirs + "' -XMP-dc:Title='From ExifTool' -XMP-xmpDM:Artist=Someone '" + movie + "'"),
        "");
    // ExifTool's packet has no padding to take our longer names: a sidecar needs no wrapper, so it goes first.
    std::string unwrapped = ReadFile(theirs);
    // Removes the opening and the closing processing instruction, each up to and including its
    // "?>"; the + 2 covers those two characters. The search starts over from the front because
    // erasing shifts the text.
    for (size_t at = unwrapped.find("<?xpacket"); at != std::string::npos; at = unwrapped.find("<?xpacket"))
        unwrapped.erase(at, unwrapped.find("?>", at) + 2 - at);
    WriteFile(Path("b.xmp"), xmpfiles::testing::FromPublicNames(unwrapped));
    // 1200000000 seconds after the epoch is 2008-01-10 21:20:00 UTC, the date expected below. It
    // has to be set after the sidecar is written, since writing would renew the time; the freshly
    // made movie has a different one.
    struct utimbuf old {
        1200000000, 1200000000
    };
    ASSERT_EQ(::utime(Path("b.xmp").c_str(), &old), 0);
    SXMPMeta xmp;
    ASSERT_TRUE(Read(movie, kXMP_MPEG2File, &xmp));
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "From ExifTool");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "artist"), "Someone");

    XMPFiles file;
    ASSERT_TRUE(file.OpenFile(movie.c_str(), kXMP_MPEGFile, kXMPFiles_OpenForRead));
    XMP_DateTime date{};
    ASSERT_TRUE(file.handler->GetFileModDate(&date));
    std::string text;
    SXMPUtils::ConvertFromDate(date, &text);
    EXPECT_EQ(text, "2008-01-10T21:20Z");
    std::vector<std::string> resources;
    file.handler->FillAssociatedResources(&resources);
    // The movie comes first and its sidecar second; the comparison depends on that order.
    EXPECT_EQ(resources, (std::vector<std::string>{movie, Path("b.xmp")}));
    file.CloseFile();

    // An empty sidecar: no XMP and no error.
    WriteFile(Path("b.xmp"), "");
    EXPECT_FALSE(Read(movie, kXMP_MPEGFile, &xmp));
}

TEST_F(MPEG2Test, SidecarNamesAndClientStreams)
{
    // Only the last dot of the file name itself counts. The dot in "clips.old/a" belongs to the
    // directory, so the extension is appended, and "a.b.mpg" loses just ".mpg".
    const std::pair<const char*, const char*> names[] = {
        {"clips/a.mpg", "clips/a.xmp"}, {"clips.old/a", "clips.old/a.xmp"},
        {"dir/.x", "dir/.xmp"},         {"a.b.mpg", "a.b.xmp"},
        {"noext", "noext.xmp"},
    };
    for (const auto& [media, sidecar] : names)
        EXPECT_EQ(MPEG2_MetaHandler::SidecarPathFor(media), sidecar);

    // The check gets no stream at all and goes by the format already set in the XMPFiles object.
    // The same path is turned down once that format is unknown, so the caller has to fill it in
    // first.
    XMPFiles files;
    files.format = kXMP_MPEGFile;
    EXPECT_TRUE(MPEG2_CheckFormat(kXMP_MPEGFile, "x.mpg", nullptr, &files));
    files.format = kXMP_UnknownFile;
    EXPECT_FALSE(MPEG2_CheckFormat(kXMP_MPEGFile, "x.mpg", nullptr, &files));
    // A sidecar is found through the movie's path, so the handler refuses to work on a stream
    // supplied by the client instead of looking for one.
    files.ioRef.reset(new xmpfiles::testing::MemoryIO("\0\0\x01\xBA"));
    MPEG2_MetaHandler handler(&files);
    const XMP_Error error = ErrorOf([&] { handler.CacheFileData(); });
    EXPECT_EQ(error.GetID(), kXMPErr_InternalFailure);
    EXPECT_STREQ(error.GetErrMsg(), "MPEG2 cannot be used with client-managed I/O");
}

TEST_F(MPEG2Test, ASafeUpdateFailingHalfWayLeavesTheSidecarAsItWas)
{
    const std::string movie = FfmpegMPEG("c.mpg");
    SXMPMeta xmp;
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Before");
    std::string packet;
    xmp.SerializeToBuffer(&packet, 0, 0);
    WriteFile(Path("c.xmp"), packet);
    const std::string original = ReadFile(Path("c.xmp"));
    // The limit lies at least 100 bytes above the larger of the two existing files, so neither
    // goes over it as it stands; the size passed to the update is twice the limit.
    const off_t limit = off_t(std::max(ReadFile(movie).size(), original.size()) + 100);
    EXPECT_EQ(SafeUpdateUnderLimit(movie, kXMP_MPEGFile, limit, size_t(limit) * 2), "115");
    EXPECT_EQ(ReadFile(Path("c.xmp")), original);
    // Nothing besides the movie and its sidecar may be left in the directory.
    EXPECT_EQ(Leftovers({"c.mpg", "c.xmp"}), std::vector<std::string>{});
}

} // namespace

} // namespace mpeg2_handler_test
