/*
 * Checks how the TIFF, PSD and JPEG handlers reconcile XMP with Exif and IPTC data, and that saves
 * leave the rest of the file alone. Image tools make the pictures and ExifTool adds the metadata;
 * the XMP names are then mapped to the ones this library uses before a handler reads them. The
 * tests edit through UpdateXMP and read back both with ReadXMP and with outside tools, mapping
 * names the other way when ExifTool has to read our XMP. Several tests turn on the stored IPTC
 * digest, which tells whether another program has changed the IPTC since the last save. The last
 * one makes saves fail and compares the bytes.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PSD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/TIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <cctype>
#include <set>

namespace tiff_and_psd_handler_test {

using namespace phototest;
using xmpfiles::testing::MemoryIO;

namespace {

// Must be at namespace scope, so that it is registered before the tests run.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// ExifTool's Exif, IPTC and XMP, as options of one call.
const char kPeerMetadata[] = "-EXIF:Artist=Ann '-EXIF:DateTimeOriginal=2014:06:19 10:20:30' -EXIF:ISO=200 "
                             "-IPTC:ObjectName=Title -IPTC:City=Lund -XMP-dc:Rights=Rights -XMP-xmp:Rating=2";

// Makes photos whose metadata comes from another program, so that the handlers are tested on data
// they did not write, and offers views of the saved file for comparison.
class TIFFAndPSDTest : public PhotoTest {
protected:
    // ExifTool's packet is mapped to our names, so that its XMP is ours to read.
    std::string PeerTIFF(const std::string& name)
    {
        const std::string path = Path(name);
        // Success prints nothing, so an empty string means that both commands ran quietly. A
        // message from either would make the test fail.
        EXPECT_EQ(Sh("convert -size 32x16 gradient:red-blue -depth 8 -compress none 'TIFF:" + path +
                     "' && exiftool -q -overwrite_original " + kPeerMetadata + " '" + path + "'"),
                  "");
        WriteFile(path, xmpfiles::testing::FromPublicNames(ReadFile(path)));
        return path;
    }
    // The kind goes in front of the path as ImageMagick's format prefix, which picks PSD or the
    // large-document PSB whatever the file is called.
    std::string PeerPSD(const std::string& name, const std::string& kind = "PSD")
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("convert -size 32x16 gradient:red-blue '" + kind + ":" + path +
                     "' && exiftool -q -overwrite_original " + kPeerMetadata + " '" + path + "'"),
                  "");
        WriteFile(path, xmpfiles::testing::FromPublicNames(ReadFile(path)));
        return path;
    }
    // ExifTool's validation warnings of the file's public-names copy, without the count line.
    std::set<std::string> Warnings(const std::string& path)
    {
        // The translation goes into a copy, since the test goes on using the file itself under our
        // names.
        const std::string copy = path + ".public";
        WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
        std::stringstream out(Sh("exiftool -validate -warning -a -s -s -s '" + copy + "'"));
        fs::remove(copy);
        // A set, so the warnings before and after a save can be compared without regard to order
        // or repeats.
        std::set<std::string> found;
        for (std::string line; std::getline(out, line);)
            if (!line.empty() && !std::isdigit(static_cast<unsigned char>(line[0])))
                found.insert(line);
        return found;
    }
    // The packet's place in the file, as the handler finds it.
    static std::pair<size_t, size_t> PacketRange(const std::string& path)
    {
        // Passes null for the XMP and asks for the packet information alone; offset and length are
        // in bytes from the start of the file.
        XMPFiles file;
        EXPECT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead));
        XMP_PacketInfo info;
        EXPECT_TRUE(file.GetXMP(nullptr, nullptr, nullptr, &info));
        file.CloseFile();
        return {size_t(info.offset), size_t(info.length)};
    }
};

TEST_F(TIFFAndPSDTest, TIFFUpdatesInPlaceAndThroughTheEngineKeepTheImage)
{
    const std::string path = PeerTIFF("photo.tif");
    // Kept for the comparison of the image at the end, after three saves.
    const std::string original = ReadFile(path);
    // The baseline: warnings that the file had before our first save are not held against the
    // handler.
    const std::set<std::string> warnings = Warnings(path);
    const SXMPMeta opened = ReadXMP(path);
    EXPECT_EQ(Items(opened, kXMP_NS_DC, "creator"), "Ann");
    EXPECT_EQ(LangAlt(opened, kXMP_NS_DC, "title"), "Title");
    EXPECT_EQ(Property(opened, kXMP_NS_EXIF, "DateTimeOriginal"), "2014-06-19T10:20:30");

    // A first save adds the digest: through the engine. An XMP-only change then fits in place.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Rating", "3"); });
    const std::string saved = ReadFile(path);
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Rating", "4"); });
    const std::string inPlace = ReadFile(path);
    // The range is taken from the last file but also applied to the one before it, which works as
    // long as the packet has not moved. The checks below would fail if it had.
    const auto [offset, length] = PacketRange(path);
    // An assertion, because the byte comparisons below mean little if the sizes differ.
    ASSERT_EQ(inPlace.size(), saved.size());
    EXPECT_EQ(inPlace.substr(0, offset), saved.substr(0, offset));
    EXPECT_EQ(inPlace.substr(offset + length), saved.substr(offset + length));
    // The Exif and TIFF properties live in the native tags, read back from there: the packet written leaves them.
    const std::string packet = inPlace.substr(offset, length);
    // Shows that the packet was really found, so the two absences checked next are not those of an
    // empty string.
    EXPECT_NE(packet.find("Rating"), std::string::npos);
    EXPECT_EQ(packet.find(kXMP_NS_EXIF), std::string::npos);
    EXPECT_EQ(packet.find(kXMP_NS_TIFF), std::string::npos);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_EXIF, "DateTimeOriginal"), "2014-06-19T10:20:30");

    // A change of mapped tags goes through the engine.
    UpdateXMP(path, [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "(c) Pelloc");
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "New title");
    });
    const auto tags = ExifTool(path);
    EXPECT_EQ(Tag(tags, "EXIF:Copyright"), "(c) Pelloc");
    EXPECT_EQ(Tag(tags, "IPTC:ObjectName"), "New title");
    // New warnings: the packet, IPTC and image-resource tags are written as UNDEFINED, where ExifTool prefers
    // BYTE or LONG, and a Time Created without a zone has six digits.
    const std::set<std::string> allowed = {"Non-standard format (undef) for IFD0 0x02bc ApplicationNotes",
                                           "Non-standard format (undef) for IFD0 0x83bb IPTC-NAA",
                                           "Non-standard format (undef) for IFD0 0x8649 PhotoshopSettings",
                                           "[minor] IPTC TimeCreated too short (6 bytes; should be 11)"};
    // A warning passes if it was there before or is one of those listed, so a new kind of warning
    // fails the test with its text.
    for (const std::string& warning : Warnings(path))
        EXPECT_TRUE(warnings.count(warning) || allowed.count(warning)) << warning;
    const std::string dump = Sh("tiffdump '" + path + "'");
    for (const char* tag :
         {"700 (0x2bc) UNDEFINED", "33723 (0x83bb) UNDEFINED", "34377 (0x8649) UNDEFINED", "Artist (315) ASCII"})
        EXPECT_NE(dump.find(tag), std::string::npos) << tag;
    const std::string before = Path("before.tif");
    WriteFile(before, original);
    // tiffcmp compares the decoded images and the main tags. It has to print nothing and succeed
    // for "same" to be the whole output.
    EXPECT_EQ(Sh("tiffcmp '" + before + "' '" + path + "' && echo same"), "same\n");
    const SXMPMeta reopened = ReadXMP(path);
    EXPECT_EQ(LangAlt(reopened, kXMP_NS_DC, "rights"), "(c) Pelloc");
    EXPECT_EQ(Property(reopened, kXMP_NS_XMP, "Rating"), "4");
}

TEST_F(TIFFAndPSDTest, ADNGDropsItsIPTCAndImageResourcesAndNewerVersionsAreRefused)
{
    const std::string tiff = PeerTIFF("raw.tif");
    // Makes sure that the IPTC tag is there to begin with, or its absence after the save would
    // prove nothing.
    ASSERT_NE(Sh("tiffdump '" + tiff + "'").find("33723 (0x83bb)"), std::string::npos);
    ASSERT_EQ(Sh("tiffset -s 50706 1 4 0 0 '" + tiff + "'"), "");
    const std::string path = Path("raw.dng");
    fs::rename(tiff, path);
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Raw"); });
    const std::string dump = Sh("tiffdump '" + path + "'");
    EXPECT_EQ(dump.find("33723 (0x83bb)"), std::string::npos);
    EXPECT_EQ(dump.find("34377 (0x8649)"), std::string::npos);
    // The digest is stored among the image resources, so it has to go when they are dropped.
    EXPECT_EQ(Tag(ExifTool(path), "Photoshop:IPTCDigest"), "<none>");
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Raw");

    // Version 2.0 without a backward version is refused when the file is opened.
    ASSERT_EQ(Sh("tiffset -s 50706 2 0 0 0 '" + path + "'"), "");
    XMPFiles file;
    const XMP_Error error = ErrorOf([&] { file.OpenFile(path.c_str(), kXMP_TIFFFile, kXMPFiles_OpenForRead); });
    EXPECT_EQ(error.GetID(), kXMPErr_BadTIFF);
    EXPECT_STREQ(error.GetErrMsg(), "DNG version beyond 1.x");
    // Tag 50707 is DNGBackwardVersion, the oldest reader version that can cope with the file. With
    // 1.1 there, the same version 2.0 file opens again.
    ASSERT_EQ(Sh("tiffset -s 50707 1 1 0 0 '" + path + "'"), "");
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Raw");
}

TEST_F(TIFFAndPSDTest, FormatChecksMeasureAndReadTheHeaders)
{
    const std::string tiffHead = "MM\x00\x2A";
    // The shortest file accepted has 4 + 22 = 26 bytes; 25 are refused. The last row has the
    // big-endian 00 2A after the little-endian mark II. The explicit length of 4 keeps the zero
    // bytes, at which a plain C string would end.
    const struct {
        std::string bytes;
        bool accepted;
    } tiffCases[] = {
        {std::string("MM\x00\x2A", 4) + std::string(21, '\0'), false},
        {std::string("MM\x00\x2A", 4) + std::string(22, '\0'), true},
        {std::string("II\x2A\x00", 4) + std::string(22, '\0'), true},
        {std::string("II\x00\x2A", 4) + std::string(22, '\0'), false},
    };
    for (const auto& c : tiffCases) {
        MemoryIO stream(c.bytes);
        EXPECT_EQ(TIFF_CheckFormat(kXMP_TIFFFile, "", &stream, nullptr), c.accepted) << c.bytes.size();
    }
    // Writes the version as two big-endian bytes, then pads with zeros to the length asked for.
    const auto psd = [](const std::string& signature, char version, size_t length) {
        std::string bytes = signature + std::string("\x00", 1) + version;
        bytes.resize(length, '\0');
        return bytes;
    };
    // 34 bytes are the 26-byte header and the length fields of the colour mode and image resource
    // sections. Versions 1 and 2 pass, their neighbours 0 and 3 do not.
    const struct {
        std::string bytes;
        bool accepted;
    } psdCases[] = {
        {psd("8BPS", 1, 33), false}, {psd("8BPS", 1, 34), true},  {psd("8BPS", 2, 34), true},
        {psd("8BPX", 1, 34), false}, {psd("8BPS", 0, 34), false}, {psd("8BPS", 3, 34), false},
    };
    for (const auto& c : psdCases) {
        MemoryIO stream(c.bytes);
        // A failure prints the first six bytes in hex, which are the signature and the version.
        EXPECT_EQ(PSD_CheckFormat(kXMP_PhotoshopFile, "", &stream, nullptr), c.accepted) << Hex(c.bytes.substr(0, 6));
    }
}

TEST_F(TIFFAndPSDTest, PSDUpdatesKeepEveryByteOutsideTheImageResources)
{
    for (const char* kind : {"PSD", "PSB"}) {
        const std::string path = PeerPSD(std::string("layers.") + kind, kind);
        const std::string original = ReadFile(path);
        // The uint8_t casts matter: where char is signed, a byte such as 0xFF would otherwise
        // widen to a huge number.
        const auto be32 = [](const std::string& bytes, size_t at) {
            return (size_t(uint8_t(bytes[at])) << 24) | (size_t(uint8_t(bytes[at + 1])) << 16) |
                   (size_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
        };
        // The colour mode section's length follows the 26-byte header, and the length of the image
        // resources follows that section, at 30 + colourMode.
        const size_t colourMode = be32(original, 26);
        // Where the image resources end: with no colour mode data and 1,000 bytes of resources,
        // that is 34 + 0 + 1000 = 1034.
        const size_t tail = 34 + colourMode + be32(original, 30 + colourMode);
        const SXMPMeta opened = ReadXMP(path);
        EXPECT_EQ(LangAlt(opened, kXMP_NS_DC, "title"), "Title") << kind;
        EXPECT_EQ(Property(opened, kXMP_NS_Tamsor, "City"), "Lund") << kind;

        UpdateXMP(path, [](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Layered title");
            xmp.SetProperty(kXMP_NS_XMP, "Rating", "5");
        });
        const std::string after = ReadFile(path);
        // Computed afresh, since the resources may have changed size and moved what follows them.
        const size_t newTail = 34 + colourMode + be32(after, 30 + colourMode);
        // Stops just before the length field of the image resources, which is allowed to change.
        EXPECT_EQ(after.substr(0, 30 + colourMode), original.substr(0, 30 + colourMode)) << kind;
        // Layers and pixels must be the same bytes, though they may start at another offset.
        EXPECT_EQ(after.substr(newTail), original.substr(tail)) << kind;

        const auto tags = ExifTool(path);
        EXPECT_EQ(Tag(tags, "IPTC:ObjectName"), "Layered title") << kind;
        EXPECT_EQ(Tag(tags, "IPTC:City"), "Lund") << kind;
        EXPECT_EQ(Tag(tags, "EXIF:Artist"), "Ann") << kind;
        // ExifTool computes the first digest from the IPTC it finds and reads the second as
        // stored. If they differ, the next reader would take the IPTC for an outside edit.
        EXPECT_EQ(Tag(tags, "File:CurrentIPTCDigest"), Tag(tags, "Photoshop:IPTCDigest")) << kind;
        const std::string copy = Path(std::string("public.") + kind);
        WriteFile(copy, xmpfiles::testing::ToPublicNames(after));
        const auto xmpTags = ExifTool(copy, "-XMP:all");
        EXPECT_EQ(Tag(xmpTags, "XMP:Title"), "Layered title") << kind;
        EXPECT_EQ(Tag(xmpTags, "XMP:Rating"), "5") << kind;
        EXPECT_EQ(Tag(xmpTags, "XMP:Rights"), "Rights") << kind;
    }
}

TEST_F(TIFFAndPSDTest, AnIPTCEditAfterOurSaveWinsWhereItDiffers)
{
    const std::string path = Path("edited.jpg");
    ASSERT_EQ(Sh("convert -size 16x16 xc:gray ppm:- | cjpeg > '" + path +
                 "' && exiftool -q -overwrite_original -IPTC:ObjectName=Old -IPTC:City=Lund '" + path + "'"),
              "");
    // This save leaves the IPTC and a digest of it in step, which is the starting point for the
    // outside edit.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_Tamsor, "City", "Lund"); });
    // Another program edits only the IPTC: the digest we stored no longer matches.
    ASSERT_EQ(Sh("exiftool -q -overwrite_original -IPTC:ObjectName=Changed '" + path + "'"), "");
    // Opening for this save takes in "Changed" first; the new City is then saved together with a
    // fresh digest.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_Tamsor, "City", "Kept in XMP"); });
    ASSERT_EQ(Sh("exiftool -q -overwrite_original -IPTC:ObjectName=Newer '" + path + "'"), "");
    // The digest is out of date once more, because of ObjectName alone. The title must follow the
    // IPTC, while City, which the other program did not touch, keeps the value of our last save.
    const SXMPMeta xmp = ReadXMP(path);
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Newer");
    EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "City"), "Kept in XMP");
}

TEST_F(TIFFAndPSDTest, DigestStatesDecideWhichSideWins)
{
    // The XMP says "XMP title", the IPTC "IPTC title"; the digest is of the IPTC, of something else, or absent.
    const std::string path = Path("state.jpg");
    ASSERT_EQ(Sh("convert -size 8x8 xc:gray ppm:- | cjpeg > '" + path + "'"), "");
    const std::string base = ReadFile(path);
    // With a matching digest the IPTC is ignored, even the keyword that the XMP lacks. A different
    // digest makes the IPTC replace the title. With none, the XMP title stays and the missing
    // keyword is filled in. Without a packet there is nothing to prefer, so the IPTC is read
    // although its digest matches.
    const struct {
        const char* what;
        std::string tool;
        std::string title;
        std::string keywords;
    } cases[] = {
        {"matches", "-XMP-dc:Title='XMP title' -IPTC:ObjectName='IPTC title' -IPTC:Keywords=k -IPTCDigest=new",
         "XMP title", ""},
        {"differs",
         "-XMP-dc:Title='XMP title' -IPTC:ObjectName='IPTC title' -IPTC:Keywords=k "
         "-IPTCDigest=00112233445566778899aabbccddeeff",
         "IPTC title", "k"},
        {"missing", "-XMP-dc:Title='XMP title' -IPTC:ObjectName='IPTC title' -IPTC:Keywords=k", "XMP title", "k"},
        {"no packet", "-IPTC:ObjectName='IPTC title' -IPTC:Keywords=k -IPTCDigest=new", "IPTC title", "k"},
    };
    for (const auto& c : cases) {
        const std::string file = Path(std::string(c.what) + ".jpg");
        // Each state starts from the same bare JPEG, so no metadata carries over from the case
        // before.
        WriteFile(file, base);
        ASSERT_EQ(Sh("exiftool -q -overwrite_original " + c.tool + " '" + file + "'"), "") << c.what;
        WriteFile(file, xmpfiles::testing::FromPublicNames(ReadFile(file)));
        const SXMPMeta xmp = ReadXMP(file);
        EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), c.title) << c.what;
        EXPECT_EQ(Items(xmp, kXMP_NS_DC, "subject"), c.keywords) << c.what;
    }
}

TEST_F(TIFFAndPSDTest, ADigestOfTheIPTCBeforeItsLongPaddingStillMatches)
{
    // ExifTool stores a TIFF's IPTC as longs, zero-padded to four bytes, and digests it unpadded: 29 bytes padded
    // by 3, and with a binary caption that ends in a zero byte of its own, 7,394 bytes padded by 2.
    WriteFile(Path("caption.bin"), std::string(7359, '\x01') + std::string(1, '\0'));
    // The version named is written first, so the caption, last, ends the IPTC with its zero.
    const std::string caption =
        " -IPTC:ApplicationRecordVersion=4 '-IPTC:RasterizedCaption<=" + Path("caption.bin") + "'";
    // The 29 bytes are 7 for the version, 16 for the 11-character title and 6 for the keyword,
    // each with a 5-byte header. Without the exclamation mark there would be 28 and no padding.
    // The caption adds 5 + 7,360, which makes 7,394; the file then ends in three zeros, of which
    // the first is data. Stripping all trailing zeros would give the wrong digest.
    const struct {
        std::string extra;
        const char* digest;
        const char* title;
    } cases[] = {{"", "new", "XMP title"},
                 {"", "00112233445566778899aabbccddeeff", "IPTC title!"},
                 {caption, "new", "XMP title"},
                 {caption, "00112233445566778899aabbccddeeff", "IPTC title!"}};
    // A matching digest must leave the XMP title, and a wrong one must bring in the IPTC title.
    // Testing both shows that the digest is really compared and not just ignored because of the
    // padding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra + " " + c.digest);
        const std::string path = Path("padded.tif");
        ASSERT_EQ(Sh("convert -size 8x8 xc:gray '" + path + "'"), "");
        ASSERT_EQ(Sh("exiftool -q -overwrite_original -XMP-dc:Title='XMP title' -IPTC:ObjectName='IPTC title!' "
                     "-IPTC:Keywords=k" +
                     c.extra + " -IPTCDigest=" + c.digest + " '" + path + "'"),
                  "");
        WriteFile(path, xmpfiles::testing::FromPublicNames(ReadFile(path)));
        EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), c.title);
    }
}

TEST_F(TIFFAndPSDTest, ASaveFailingHalfWayLeavesTheFileAndNoTemp)
{
    const std::string jpeg = Path("noise.jpg");
    // Noise compresses badly, so the JPEG is large beside its metadata.
    ASSERT_EQ(Sh("convert -size 400x300 xc:gray +noise Random ppm:- | cjpeg > '" + jpeg + "'"), "");
    const std::string tiff = PeerTIFF("noise.tif");
    const std::string psd = PeerPSD("noise.psd");
    // The JPEG is saved both ways, without and with the safe flag; the TIFF and PSD are tried with
    // the safe flag.
    const struct {
        std::string path;
        XMP_OptionBits closeFlags;
    } cases[] = {
        {jpeg, 0}, {jpeg, kXMPFiles_UpdateSafely}, {tiff, kXMPFiles_UpdateSafely}, {psd, kXMPFiles_UpdateSafely}};
    for (const auto& c : cases) {
        const std::string original = ReadFile(c.path);
        // Half the original size: a complete new copy of the file can't fit, so the save breaks
        // off while writing.
        const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() / 2), [&]() -> std::string {
            try {
                UpdateXMP(
                    c.path,
                    [](SXMPMeta& xmp) {
                        // 3,000 characters are meant to outgrow the old packet, so that the save
                        // has to write the file anew.
                        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", std::string(3000, 't'));
                    },
                    c.closeFlags);
                return "closed";
            } catch (const XMP_Error& error) {
                return std::to_string(error.GetID());
            }
        });
        ASSERT_TRUE(report.exitedNormally) << c.path;
        // The text is the error's ID. "closed" here would mean that the failed write was never
        // reported to the caller.
        EXPECT_EQ(report.text, "115") << c.path << " " << c.closeFlags;
        EXPECT_EQ(ReadFile(c.path), original) << c.path << " " << c.closeFlags;
        // Temporary files are recognised by "._" in their names. The cases share one folder, so a
        // leftover from an earlier case would be caught here too.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("._"), std::string::npos) << entry.path();
    }
}

} // namespace

} // namespace tiff_and_psd_handler_test
