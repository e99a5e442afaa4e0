/*
 * Checks the exchange between XMP and the native Exif, GPS and IPTC of a JPEG, with ExifTool as
 * the independent reader and writer. CameraJPEG makes a picture with known tags; one test opens it
 * and compares the imported XMP with those tags, the other saves changed XMP and reads the native
 * tags back. FirstSOS finds where the compressed image begins, so the save can be shown to leave
 * it alone.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace jpeg_handler_test {

using namespace phototest;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// A cjpeg JPEG to which ExifTool added Exif, GPS and IPTC.
const char kExifToolTags[] =
    "-Make=Pelloc -Model='Test Camera' '-DateTimeOriginal=2014:06:19 10:20:30' -SubSecTimeOriginal=5 "
    "-GPSLatitude=34.2083333 -GPSLatitudeRef=N -GPSLongitude=118.5 -GPSLongitudeRef=W '-GPSTimeStamp=10:20:30' "
    "-GPSDateStamp=2014:06:19 -EXIF:Flash#=25 -ISO=200 '-IPTC:ObjectName=Old title' -IPTC:Keywords=one "
    "-IPTC:Keywords=two -IPTC:City=Lund -ExifImageWidth=64 -ExifImageHeight=48";

class JPEGTest : public PhotoTest {
protected:
    std::string CameraJPEG(const std::string& name = "photo.jpg")
    {
        const std::string path = Path(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't
        // stand in a function that returns a string. Empty output is the sign that the tools
        // succeeded.
        EXPECT_EQ(Sh("convert -size 64x48 gradient:red-blue ppm:- | cjpeg -quality 90 > '" + path +
                     "' && exiftool -q -overwrite_original " + kExifToolTags + " '" + path + "'"),
                  "");
        return path;
    }

    // Walks from segment to segment, starting behind the two SOI bytes. A stored length counts its
    // own two bytes but not the marker, so a length of 16 moves 18 bytes on. It expects segments
    // that carry a length; without an SOS it returns the point where the walk ran out.
    static size_t FirstSOS(const std::string& bytes)
    {
        size_t at = 2;
        while (at + 4 <= bytes.size() && !(uint8_t(bytes[at]) == 0xFF && uint8_t(bytes[at + 1]) == 0xDA))
            at += 2 + ((size_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]));
        return at;
    }
};

TEST_F(JPEGTest, OpeningImportsTheExifGPSAndIPTCThatExifToolWrote)
{
    const std::string path = CameraJPEG();
    const auto native = ExifTool(path);
    const SXMPMeta xmp = ReadXMP(path);

    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Make"), Tag(native, "EXIF:Make"));
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Model"), Tag(native, "EXIF:Model"));
    // The separate sub-second tag, 5, becomes the fraction. The value has no zone because none was
    // given.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "DateTimeOriginal"), "2014-06-19T10:20:30.5");
    EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "DateCreated"), "2014-06-19T10:20:30.5");
    // 0.2083333 of a degree is 12.5 minutes; for the longitude below, half a degree is 30 minutes
    // and 0 seconds.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLatitude"), "34,12.5000N");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLongitude"), "118,30,0W");
    // Exif keeps the GPS date and time in two tags; XMP holds them as one value, in UTC.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSTimeStamp"), "2014-06-19T10:20:30Z");
    EXPECT_EQ(Items(xmp, kXMP_NS_EXIF, "ISOSpeedRatings"), Tag(native, "EXIF:ISO"));
    std::string fired, mode;
    xmp.GetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Fired", &fired, nullptr);
    xmp.GetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Mode", &mode, nullptr);
    EXPECT_EQ(Tag(native, "EXIF:Flash"), "25");
    // 25 is binary 11001: bit 0 says the flash fired, and bits 3 and 4 hold the mode, 3.
    EXPECT_EQ(fired + " " + mode, "True 3");
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), Tag(native, "IPTC:ObjectName"));
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "subject"), Tag(native, "IPTC:Keywords"));
    EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "City"), Tag(native, "IPTC:City"));
}

TEST_F(JPEGTest, ASaveWritesExifAndIPTCThatExifToolReadsAndKeepsTheImage)
{
    const std::string path = CameraJPEG();
    // Taken before the update, which overwrites the same path.
    const std::string before = ReadFile(path);
    const std::string pixelsBefore = Sh("djpeg -pnm '" + path + "' | md5sum");
    UpdateXMP(path, [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "New title");
        xmp.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "(c) Pelloc");
        xmp.SetProperty(kXMP_NS_EXIF, "GPSLatitude", "35,30.25S");
    });
    const std::string after = ReadFile(path);

    const auto tags = ExifTool(path);
    EXPECT_EQ(Tag(tags, "IPTC:ObjectName"), "New title");
    EXPECT_EQ(Tag(tags, "IPTC:CopyrightNotice"), "(c) Pelloc");
    EXPECT_EQ(Tag(tags, "EXIF:Copyright"), "(c) Pelloc");
    EXPECT_EQ(Tag(tags, "EXIF:GPSLatitudeRef"), "S");
    EXPECT_NEAR(std::stod("0" + Tag(tags, "EXIF:GPSLatitude")), 35.504166, 1e-5);
    EXPECT_EQ(Tag(tags, "EXIF:Make"), "Pelloc");
    // ExifTool computes the first value from the IPTC it finds and reads the second from the file,
    // so a digest left over from before the save would differ.
    EXPECT_EQ(Tag(tags, "File:CurrentIPTCDigest"), Tag(tags, "Photoshop:IPTCDigest"));
    // Compared from the scan header on, since the metadata ahead of it may change in length.
    EXPECT_EQ(before.substr(FirstSOS(before)), after.substr(FirstSOS(after)));
    EXPECT_EQ(Sh("djpeg -pnm '" + path + "' | md5sum"), pixelsBefore);

    // The saved packet holds no Exif mirror but the ISO; opening again restores them.
    const std::string copy = Path("public.jpg");
    WriteFile(copy, xmpfiles::testing::ToPublicNames(after));
    // Our XMP segments carry our own names, so ExifTool validates the public-names copy. A Time Created without
    // a zone is written as six digits, which IIM counts as short.
    EXPECT_EQ(Sh("exiftool -validate -warning -a '" + copy + "'"),
              "Validate                        : 1 Warning (minor)\n"
              "Warning                         : [minor] IPTC TimeCreated too short (6 bytes; should be 11)\n");
    const auto xmpTags = ExifTool(copy, "-G1 -XMP:all");
    EXPECT_EQ(Tag(xmpTags, "XMP-dc:Title"), "New title");
    for (const auto& [name, value] : xmpTags)
        EXPECT_TRUE(name.rfind("XMP-tiff:", 0) != 0 && (name.rfind("XMP-exif:", 0) != 0 || name == "XMP-exif:ISO"))
            << name << "=" << value;
    const SXMPMeta reopened = ReadXMP(path);
    // This value has to come from the native Exif, as the loop above found no tiff property in the
    // packet.
    EXPECT_EQ(Property(reopened, kXMP_NS_TIFF, "Make"), "Pelloc");
    EXPECT_EQ(Property(reopened, kXMP_NS_EXIF, "GPSLatitude"), "35,30.25S");
    EXPECT_EQ(LangAlt(reopened, kXMP_NS_DC, "title"), "New title");
}

} // namespace

} // namespace jpeg_handler_test
