/*
 * Builds small TIFF streams, changes tags through TIFF_FileWriter and checks the resulting bytes,
 * both with TIFF_MemoryReader and with outside tools. File updates go through UpdateFile, which
 * parses, applies a callback and writes back; memory updates call ParseMemoryStream and
 * UpdateMemoryStream directly. The checks cover where values land (in place, appended or
 * rewritten), which changes count as legacy, and how a second stream is merged in. ImageMagick,
 * libtiff's tools, cjpeg and ExifTool must be on the path, since the tests run them through the
 * shell.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/TIFFBuilder.h"

#include <cctype>
#include <functional>
#include <set>

using formattest::ErrorOf;
using formattest::ReadFile;
using formattest::TIFFBuilder;
using formattest::WriteFile;

namespace {

// ExifTool's validation warnings, without its count line.
std::set<std::string> Warnings(const std::string& file)
{
    // A set drops repeats and order, so two files can be compared by which warnings they raise and
    // not by how often.
    std::set<std::string> found;
    std::stringstream out(ns::testing::run("exiftool -validate -warning -a -s -s -s '" + file + "' 2>&1"));
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && !std::isdigit(static_cast<unsigned char>(line[0])))
            found.insert(line);
    return found;
}

// Reads a 32-bit value in the byte order the stream's first byte announces: "MM" is big-endian,
// and anything else is taken as little-endian. At position 4 this gives the offset of the primary
// IFD. The caller must make sure that four bytes follow the position.
XMP_Uns32 Offset(const std::string& bytes, size_t at)
{
    return bytes[0] == 'M' ? GetUns32BE(bytes.data() + at) : GetUns32LE(bytes.data() + at);
}

// Runs one parse, change and update cycle on an existing file, using the same open stream for
// reading and writing. A failed ASSERT here leaves only this helper, so the calling test goes on
// with the file as it was.
void UpdateFile(const std::string& path, const std::function<void(TIFF_FileWriter&)>& change)
{
    auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), false);
    ASSERT_TRUE(stream);
    TIFF_FileWriter writer;
    writer.ParseFileStream(stream.get());
    change(writer);
    writer.UpdateFileStream(stream.get(), nullptr);
    // Writing must also reset the change state, or a second update would write the same changes
    // again.
    EXPECT_FALSE(writer.IsChanged());
}

} // namespace

// Each row starts again from the same base image, so a failure in one row cannot affect the layout
// the next one expects.
TEST(TIFFWriter, FileUpdatesKeepTheImageAndPassThePeers)
{
    formattest::TempFolder folder;
    const std::string base = folder / "base.tif";
    // Big-endian order is fixed here because a row below searches the file for the raw bytes of a
    // tag number. The tools print nothing when they succeed, and 2>&1 brings their errors into the
    // compared text.
    ASSERT_EQ(ns::testing::run("convert -size 16x8 xc:'#336699' -depth 8 -define tiff:endian=msb -compress none '" +
                               base + "' && tiffset -s 270 'A description' '" + base +
                               "' && exiftool -q -overwrite_original -EXIF:ExposureTime=1/125 -EXIF:ISO=200 " +
                               "'-EXIF:DateTimeOriginal=2014:06:19 10:20:30' '" + base + "' 2>&1"),
              "");
    const std::string original = ReadFile(base);
    // The size checks in the rows count on an even start: an odd file would gain a pad byte before
    // the first appended value.
    ASSERT_EQ(original.size() % 2, 0u);
    const std::set<std::string> baseWarnings = Warnings(base);
    const std::string longer = "Longer description";

    // A row names one change and its two kinds of proof: text that tiffdump must show, and a check
    // of the raw bytes before and after.
    struct Row {
        const char* name;
        std::string suffix; // appended to the file first
        std::function<void(TIFF_FileWriter&)> change;
        std::vector<std::string> dumped; // lines tiffdump shows (of the primary IFD, or of the Exif IFD with "exif:")
        std::function<void(const std::string& before, const std::string& after)> layout;
    };
    // The first row fits the old space: "Shorter" needs 8 bytes with its terminator, while "A
    // description" already holds 14, so the file keeps its size.
    const std::vector<Row> rows = {
        {"equal or smaller in place",
         "",
         [](TIFF_FileWriter& w) { w.SetTag_ASCII(0, 270, "Shorter"); },
         {"ImageDescription (270) ASCII (2) 8<Shorter\\0>"},
         [](const std::string& before, const std::string& after) { EXPECT_EQ(after.size(), before.size()); }},
        {"a longer value appended and relinked",
         "",
         [&](TIFF_FileWriter& w) { w.SetTag_ASCII(0, 270, longer.c_str()); },
         {"ImageDescription (270) ASCII (2) 19<" + longer + "\\0>"},
         [&](const std::string& before, const std::string& after) {
             // The text has 18 characters; its terminator makes 19 and padding to an even length
             // makes 20, hence the 2 added to the length.
             EXPECT_EQ(after.size(), before.size() + longer.size() + 2);
             // The number of entries is unchanged, so the directory can stay and only the entry's
             // value offset has to point to the appended text.
             EXPECT_EQ(Offset(after, 4), Offset(before, 4)) << "the primary IFD stays";
             EXPECT_NE(before.find("A description"), std::string::npos);
             EXPECT_EQ(after.substr(before.size(), longer.size()), longer);
         }},
        {"a tag added to the Exif IFD",
         "",
         [](TIFF_FileWriter& w) { w.SetTag_Short(kTIFF_ExifIFD, 41986, 1); },
         {"exif:41986 (0xa402) SHORT (3) 1<1>", "exif:34855 (0x8827) SHORT (3) 1<200>"},
         [](const std::string& before, const std::string& after) {
             // One more entry makes the Exif directory too long for its old place. The primary IFD
             // keeps its size, because only the value of its Exif pointer changes.
             EXPECT_GT(after.size(), before.size());
             EXPECT_EQ(Offset(after, 4), Offset(before, 4)) << "the primary IFD is rewritten in place";
         }},
        {"the first GPS tag",
         "",
         [](TIFF_FileWriter& w) {
             const XMP_Uns8 version[4] = {2, 3, 0, 0};
             w.SetTag(kTIFF_GPSInfoIFD, 0, kTIFF_ByteType, 4, version);
         },
         {"34853 (0x8825) LONG (4) 1<"},
         [](const std::string& before, const std::string& after) {
             // A first GPS tag also needs a pointer tag in the primary IFD. That extra entry no
             // longer fits, so the header must now lead to a directory beyond the old end.
             EXPECT_GE(Offset(after, 4), before.size()) << "the primary IFD grew and moved";
         }},
        {"every Exif tag deleted",
         "",
         [](TIFF_FileWriter& w) {
             // The loop runs over this local map, so deleting tags from the writer does not
             // disturb the iteration.
             TIFF_Manager::TagInfoMap exif;
             w.GetIFD(kTIFF_ExifIFD, &exif);
             for (const auto& [id, info] : exif)
                 w.DeleteTag(kTIFF_ExifIFD, id);
         },
         {"ImageDescription (270) ASCII (2) 14<A description\\0>"},
         [](const std::string& before, const std::string& after) {
             EXPECT_EQ(after.size(), before.size());
             // 0x8769 is 34665, the Exif pointer's tag number, as it is stored in this big-endian
             // file. An empty Exif directory must take its pointer with it.
             EXPECT_EQ(after.find(std::string("\x87\x69", 2)), std::string::npos) << "no Exif pointer left";
         }},
        {"an odd length padded",
         "X",
         [&](TIFF_FileWriter& w) { w.SetTag_ASCII(0, 270, longer.c_str()); },
         {"ImageDescription (270) ASCII (2) 19<" + longer + "\\0>"},
         [&](const std::string& before, const std::string& after) {
             // The one-byte suffix makes the old length odd. The writer has to insert a zero byte
             // first, so that the new value starts at an even offset as TIFF asks, and the text is
             // found one byte later.
             ASSERT_EQ(before.size() % 2, 1u);
             EXPECT_EQ(after[before.size()], '\0');
             EXPECT_EQ(after.substr(before.size() + 1, longer.size()), longer);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = folder / "row.tif";
        WriteFile(file, original + row.suffix);
        const std::string before = ReadFile(file);
        UpdateFile(file, row.change);
        const std::string after = ReadFile(file);
        row.layout(before, after);

        TIFF_MemoryReader reader;
        reader.ParseMemoryStream(after.data(), XMP_Uns32(after.size()));
        int status = 0;
        std::string dump = ns::testing::run("tiffdump '" + file + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << dump;
        XMP_Uns32 exifOffset = 0;
        // The pointer is read from the updated file because the Exif IFD may have moved. In the
        // row that deletes the Exif tags there is no pointer, and this part is skipped.
        if (reader.GetTag_Long(0, kTIFF_ExifIFDPointer, &exifOffset)) {
            std::stringstream exif(
                ns::testing::run("tiffdump -o " + std::to_string(exifOffset) + " '" + file + "' 2>&1", &status));
            EXPECT_EQ(status, 0);
            // The prefix keeps Exif lines apart from those of the primary IFD, so an expected line
            // cannot match in the wrong directory.
            for (std::string line; std::getline(exif, line);)
                dump += "exif:" + line + "\n";
        }
        for (const std::string& line : row.dumped)
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
        // No new structural warning; advice on tags a directory lacks is about content.
        for (const std::string& warning : Warnings(file))
            EXPECT_TRUE(baseWarnings.count(warning) || warning.rfind("Missing required", 0) == 0) << warning;
        // With -t, tiffcmp ignores differences in tags and compares the image data. Its output is
        // discarded, so the text holds just the exit status.
        EXPECT_EQ(ns::testing::run("tiffcmp -t '" + base + "' '" + file + "' >/dev/null 2>&1; echo $?"), "0\n");
    }
}

TEST(TIFFWriter, ValuesOutsideTheKnownTagsStayInTheFile)
{
    formattest::TempFolder folder;
    TIFFBuilder tiff(false);
    // Ten bytes do not fit an entry's four-byte value field, so this value lives elsewhere in the
    // file and is reached through an offset.
    const std::string privateValue = "0123456789";
    tiff.IFD({tiff.Short(256, 1),
              tiff.Ascii(270, "old"),
              {40000, kTIFF_UndefinedType, XMP_Uns32(privateValue.size()), privateValue}});
    const std::string file = folder / "private.tif";
    WriteFile(file, tiff.bytes);
    UpdateFile(file, [&](TIFF_FileWriter& w) {
        TIFF_Manager::TagInfo info;
        // The file parse knows the tag but gives no data for it. The update must therefore leave
        // the value's bytes and its offset alone, as the writer has nothing to write them from.
        ASSERT_TRUE(w.GetTag(0, 40000, &info));
        EXPECT_EQ(info.dataPtr, nullptr) << "never read";
        w.SetTag_ASCII(0, 270, "a new, longer description");
        w.SetTag_Short(0, 256, 1); // the same value: no change of its own
    });
    TIFF_MemoryReader reader;
    const std::string after = ReadFile(file);
    reader.ParseMemoryStream(after.data(), XMP_Uns32(after.size()));
    TIFF_Manager::TagInfo info;
    // After the update a memory parse does deliver the value, which shows that the entry still
    // leads to the old bytes.
    ASSERT_TRUE(reader.GetTag(0, 40000, &info));
    EXPECT_EQ(std::string(static_cast<const char*>(info.dataPtr), info.dataLen), privateValue);

    // The same bytes leave a writer unchanged; the XMP tag alone is no legacy change.
    TIFF_FileWriter writer;
    // Here 256 already holds 1, so setting 1 again must not mark the writer as changed; setting 2
    // further down does.
    writer.ParseMemoryStream(after.data(), XMP_Uns32(after.size()));
    writer.SetTag_Short(0, 256, 1);
    EXPECT_FALSE(writer.IsChanged());
    writer.SetTag(0, kTIFF_XMP, kTIFF_UndefinedType, 5, "<xmp>");
    EXPECT_TRUE(writer.IsChanged());
    // The two flags are separate: IsChanged covers the XMP tag as well, while IsLegacyChanged
    // answers for the other tags.
    EXPECT_FALSE(writer.IsLegacyChanged());
    writer.SetTag_Short(0, 256, 2);
    EXPECT_TRUE(writer.IsLegacyChanged());
    // Type 13 is refused when the tag is set, before it could reach an output stream.
    EXPECT_EQ(std::string(ErrorOf([&] { writer.SetTag(0, 1, 13, 1, "x"); }).GetErrMsg()), "Invalid TIFF tag type");
    // IFD numbers 9 and 5 both fail, but with different messages, so the two cases must stay
    // distinct in the writer's checks.
    EXPECT_EQ(std::string(ErrorOf([&] { writer.GetTag(9, 1, nullptr); }).GetErrMsg()),
              "kTIFF_KnownIFD not yet implemented");
    EXPECT_EQ(std::string(ErrorOf([&] { writer.GetTag(5, 1, nullptr); }).GetErrMsg()), "Invalid IFD number");
    // This writer was filled by ParseMemoryStream, so it has no file to update and must refuse.
    EXPECT_EQ(std::string(ErrorOf([&] { writer.UpdateFileStream(nullptr, nullptr); }).GetErrMsg()), "Not file based");
}

TEST(TIFFWriter, MemoryUpdatesAppendOrRewriteWithTheThumbnail)
{
    formattest::TempFolder folder;
    const std::string jpeg = folder / "thumb.jpg";
    ASSERT_EQ(ns::testing::run("convert -size 4x4 xc:red ppm:- | cjpeg > '" + jpeg + "'"), "");
    const std::string thumbnail = ReadFile(jpeg);

    // An Exif block as a JPEG carries it: primary, Exif and thumbnail IFDs, then the thumbnail's bytes.
    auto exifBlock = [&](bool big, XMP_Uns32 thumbnailOffsetShift) {
        TIFFBuilder tiff(big);
        const std::vector<size_t> primary =
            tiff.IFD({tiff.Ascii(270, "A description"), tiff.Long(kTIFF_ExifIFDPointer, 0)});
        // Kept until the thumbnail IFD is placed. The Exif IFD written in between hangs on its
        // pointer tag and is not part of this chain.
        const size_t primaryNext = tiff.nextField;
        tiff.Patch32(primary[1], XMP_Uns32(tiff.Here()));
        tiff.IFD({tiff.Rational(33434, 1, 125), tiff.Short(34855, 200)});
        tiff.Patch32(primaryNext, XMP_Uns32(tiff.Here()));
        const std::vector<size_t> thumb =
            tiff.IFD({tiff.Short(259, 6), tiff.Long(513, 0), tiff.Long(514, XMP_Uns32(thumbnail.size()))});
        tiff.Patch32(thumb[1], XMP_Uns32(tiff.Here()) + thumbnailOffsetShift);
        tiff.bytes += thumbnail;
        return tiff.bytes;
    };

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string block = exifBlock(big, 0);
        TIFF_FileWriter writer;
        writer.ParseMemoryStream(block.data(), XMP_Uns32(block.size()));
        EXPECT_TRUE(writer.GetTag(kTIFF_TNailIFD, 513, nullptr));

        // An ordinary update appends after the old stream.
        writer.SetTag_ASCII(0, 270, "A longer description than before");
        void* data = nullptr;
        XMP_Uns32 length = writer.UpdateMemoryStream(&data);
        // The result is copied because the next update stores a new pointer in the same variable,
        // and the text is still compared after that.
        std::string appended(static_cast<const char*>(data), length);
        // Only the primary IFD changed in place; the old bytes, the thumbnail's among them, stay where they were.
        EXPECT_GT(appended.size(), block.size());
        // The block ends with the thumbnail, so its old position is the block's size less its own
        // length.
        EXPECT_EQ(appended.substr(block.size() - thumbnail.size(), thumbnail.size()), thumbnail);
        // The first eight bytes hold the byte order, the TIFF mark and the primary IFD's offset;
        // equal bytes mean that this directory did not move.
        EXPECT_EQ(appended.substr(0, 8), block.substr(0, 8));

        // A condensing rewrite puts the thumbnail right after the directory and points 513 at it.
        writer.SetTag_Short(kTIFF_ExifIFD, 41986, 1);
        length = writer.UpdateMemoryStream(&data, TIFF_Condense::Condense);
        const std::string rewritten(static_cast<const char*>(data), length);
        TIFF_MemoryReader reader;
        reader.ParseMemoryStream(rewritten.data(), length);
        XMP_Uns32 offset = 0, size = 0;
        ASSERT_TRUE(reader.GetTag_Integer(kTIFF_TNailIFD, 513, &offset));
        ASSERT_TRUE(reader.GetTag_Integer(kTIFF_TNailIFD, 514, &size));
        EXPECT_EQ(size, thumbnail.size());
        // The expression rounds an odd size up to the next even one: 635 becomes 636, while 636
        // stays. The pad byte belongs to the stream but not to the size in tag 514.
        EXPECT_EQ(offset + ((size + 1) & ~1u), length) << "the thumbnail closes the stream";
        EXPECT_EQ(rewritten.substr(offset, size), thumbnail);
        // The rewrite is shorter although it carries one more Exif tag, because bytes that nothing
        // refers to are left behind.
        EXPECT_LT(length, appended.size()) << "the old values are gone";
        XMP_StringPtr text = nullptr;
        XMP_StringLen textLength = 0;
        ASSERT_TRUE(reader.GetTag_ASCII(0, 270, &text, &textLength));
        EXPECT_EQ(std::string(text), "A longer description than before");
        // ExifTool finds the thumbnail where 513 says.
        const std::string file = folder / "rewritten.tif";
        WriteFile(file, rewritten);
        // cmp is silent when both inputs match, so "same" stands alone only if the extracted
        // thumbnail equals the JPEG byte for byte.
        EXPECT_EQ(ns::testing::run("exiftool -b -ThumbnailImage '" + file + "' | cmp - '" + jpeg + "' && echo same"),
                  "same\n");
    }

    // A thumbnail whose range leaves the stream is never read: the rewrite drops it.
    const std::string outside = exifBlock(false, 0x10000);
    TIFF_FileWriter writer;
    writer.ParseMemoryStream(outside.data(), XMP_Uns32(outside.size()));
    void* data = nullptr;
    const XMP_Uns32 length = writer.UpdateMemoryStream(&data, TIFF_Condense::Condense);
    TIFF_MemoryReader reader;
    reader.ParseMemoryStream(data, length);
    // The whole thumbnail IFD goes, not just its offset tag, while the Exif IFD must survive.
    EXPECT_FALSE(reader.GetIFD(kTIFF_TNailIFD, nullptr));
    EXPECT_TRUE(reader.HasExifIFD());
    // The thumbnail's bytes must be gone from the output; the bound leaves up to seven bytes of
    // slack for differences in layout.
    EXPECT_LT(length, outside.size() - thumbnail.size() + 8);

    // Strip offsets point outside the directory: append, but no rewrite.
    TIFFBuilder strips(true);
    // Strip offsets are absolute positions in the stream. Appending leaves them valid, but a
    // rewrite moves data, so it has to fail rather than produce offsets that lead nowhere.
    strips.IFD({strips.Short(256, 1), strips.Long(kTIFF_StripOffsets, 8)});
    TIFF_FileWriter stripWriter;
    stripWriter.ParseMemoryStream(strips.bytes.data(), XMP_Uns32(strips.bytes.size()));
    stripWriter.SetTag_ASCII(0, 270, "appended");
    EXPECT_GT(stripWriter.UpdateMemoryStream(&data), strips.bytes.size());
    EXPECT_EQ(std::string(ErrorOf([&] { stripWriter.UpdateMemoryStream(&data, TIFF_Condense::Condense); }).GetErrMsg()),
              "Tag not tolerated for TIFF rewrite");

    // A bad GPS pointer is removed on parse, which is a legacy change.
    TIFFBuilder gps(true);
    // The pointer lies far beyond this tiny stream. Parsing must drop that one tag and keep the
    // rest, as the check on 256 shows.
    gps.IFD({gps.Short(256, 1), gps.Long(kTIFF_GPSInfoIFDPointer, 0x7FFFFFF0)});
    TIFF_FileWriter gpsWriter;
    gpsWriter.ParseMemoryStream(gps.bytes.data(), XMP_Uns32(gps.bytes.size()));
    EXPECT_FALSE(gpsWriter.GetTag(0, kTIFF_GPSInfoIFDPointer, nullptr));
    EXPECT_TRUE(gpsWriter.IsChanged());
    EXPECT_TRUE(gpsWriter.IsLegacyChanged());
    EXPECT_TRUE(gpsWriter.GetTag(0, 256, nullptr));
}

// The two streams differ in byte order on purpose: values taken from the little-endian one must be
// converted for the big-endian writer.
TEST(TIFFWriter, ABuriedStreamFillsOnlyWhatIsMissingInTheWritersOrder)
{
    TIFFBuilder buried(false);
    // Tag 270 exists in both streams, so it shows which side wins; the others exist only in the
    // buried one. The explicit length 4 is needed because the literal begins with a zero byte.
    buried.IFD({buried.Short(274, 6),
                buried.Ascii(270, "buried"),
                buried.Rational(282, 300, 1),
                {41730, kTIFF_UndefinedType, 8, buried.U16Bytes(2) + buried.U16Bytes(2) + std::string("\0\1\1\2", 4)}});
    TIFFBuilder master(true);
    master.IFD({master.Ascii(270, "master")});
    TIFF_FileWriter writer;
    writer.ParseMemoryStream(master.bytes.data(), XMP_Uns32(master.bytes.size()));
    writer.IntegrateFromTmsor6(buried.bytes.data(), buried.bytes.size());
    EXPECT_FALSE(writer.IsChanged()) << "a merge alone needs no update";
    XMP_StringPtr text = nullptr;
    XMP_StringLen length = 0;
    ASSERT_TRUE(writer.GetTag_ASCII(0, 270, &text, &length));
    EXPECT_EQ(std::string(text), "master");
    XMP_Uns16 orientation = 0;
    ASSERT_TRUE(writer.GetTag_Short(0, 274, &orientation));
    EXPECT_EQ(orientation, 6);
    TIFF_Manager::Rational resolution;
    ASSERT_TRUE(writer.GetTag_Rational(0, 282, &resolution));
    EXPECT_EQ(resolution.num, 300u);
    TIFF_Manager::TagInfo cfa;
    ASSERT_TRUE(writer.GetTag(0, 41730, &cfa));
    // The type is "undefined", so a swap by type would miss the two 16-bit counts inside. Left as
    // 02 00, the columns would read as 512 in big-endian order.
    EXPECT_EQ(GetUns16BE(cfa.dataPtr), 2) << "columns in the writer's order";
}
