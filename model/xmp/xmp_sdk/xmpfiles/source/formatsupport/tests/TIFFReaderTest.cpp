/*
 * Checks TIFF parsing, typed tag access and string encoding in both byte orders. One test has
 * command-line tools make real files and compares the reader's directories with tiffdump's, then
 * asks TIFF_MemoryReader and TIFF_FileWriter the same questions through their TIFF_Manager base.
 * The other lays out small streams with TIFFBuilder to reach what such tools rarely write:
 * duplicate tags, values past the end and broken directory links. Its reader is reused from stream
 * to stream, so it also shows that each parse starts afresh.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/TIFFBuilder.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <cstdio>

using formattest::ErrorOf;
using formattest::TIFFBuilder;

namespace {

// A directory in tiffdump's words: "tag TYPE (type) count<values>" lines.
std::string Listing(const TIFF_Manager& tiff, XMP_Uns8 ifd)
{
    // The index is the TIFF type number, so type 5 is RATIONAL and the range is 1 to 12. Tags of
    // unknown type never get this far, because the reader leaves them out of the directory.
    static const char* const names[] = {"",          "BYTE",   "ASCII", "SHORT",     "LONG",  "RATIONAL", "SBYTE",
                                        "UNDEFINED", "SSHORT", "SLONG", "SRATIONAL", "FLOAT", "DOUBLE"};
    // Lines follow the map's order, which has to be ascending by tag to match the Python side,
    // where the lines are sorted.
    TIFF_Manager::TagInfoMap tags;
    tiff.GetIFD(ifd, &tags);
    std::string out;
    for (const auto& [id, info] : tags) {
        const auto* value = static_cast<const XMP_Uns8*>(info.dataPtr);
        std::string values;
        char piece[64];
        for (XMP_Uns32 i = 0; i < info.count; ++i) {
            // Values lie packed in the stream's byte order, so the step is the size of the type,
            // and multi-byte numbers must be read through the manager's getters and not directly.
            const XMP_Uns8* at = value + i * kTIFF_TypeSizes[info.type];
            switch (info.type) {
            case kTIFF_ASCIIType:
                values += at[0] ? std::string(1, char(at[0])) : std::string("\\0");
                // This continues the for loop, not the switch, and so skips the space added at the
                // bottom. Characters run together, and "An artist" with its terminator prints as
                // 10<An artist\0>.
                continue;
            case kTIFF_UndefinedType:
            case kTIFF_ByteType:
                // Zero prints as a plain "00". That format uses no argument, and printf ignores
                // the surplus one.
                std::snprintf(piece, sizeof piece, at[0] ? "0x%x" : "00", at[0]);
                break;
            case kTIFF_ShortType:
                std::snprintf(piece, sizeof piece, "%u", tiff.GetUns16(at));
                break;
            case kTIFF_LongType:
                std::snprintf(piece, sizeof piece, "%u", tiff.GetUns32(at));
                break;
            case kTIFF_RationalType: {
                // A rational is two 32-bit numbers, numerator first, so the denominator lies 4
                // bytes in. 601/2 prints as 300.5, and a zero denominator prints as 0 instead of
                // being divided by.
                const XMP_Uns32 denom = tiff.GetUns32(at + 4);
                std::snprintf(piece, sizeof piece, "%g", denom ? double(tiff.GetUns32(at)) / denom : 0.0);
                break;
            }
            default:
                // Signed and floating-point types print one question mark per value, so the
                // comparison with tiffdump can only succeed on files without them.
                std::snprintf(piece, sizeof piece, "?");
            }
            values += (i ? " " : "") + std::string(piece);
        }
        // An orientation of 6 gives the line "274 SHORT (3) 1<6>".
        out += std::to_string(id) + " " + names[info.type] + " (" + std::to_string(info.type) + ") " +
               std::to_string(info.count) + "<" + values + ">\n";
    }
    return out;
}

// tiffdump's listing of the primary IFD, then of the IFD at the given offset, in the same words.
const char kTiffDump[] = R"PY(
import re, subprocess, sys
def listing(args):
    out = subprocess.check_output(['tiffdump'] + args + [sys.argv[1]]).decode('latin-1')
    lines = []
    for line in out.splitlines():
        m = re.match(r'^\S+ \((\w+)\) (\w+) \((\d+)\) (\d+)<(.*)>$', line)
        if m:
            lines.append((int(m.group(1), 0), '%d %s (%s) %s<%s>' % ((int(m.group(1), 0),) + m.groups()[1:])))
    return ''.join(text + '\n' for _, text in sorted(lines))
print(listing([]) + '--\n' + listing(['-o', sys.argv[2]]), end='')
)PY";

XMP_Error ParseError(const std::string& stream)
{
    // Each call has its own reader, so a failed parse leaves nothing behind in the reader of the
    // calling test.
    TIFF_MemoryReader reader;
    return ErrorOf([&] { reader.ParseMemoryStream(stream.data(), XMP_Uns32(stream.size())); });
}

} // namespace

TEST(TIFFReader, ImageMagickFilesReadTheSameInBothOrdersAndAsTiffdumpListsThem)
{
    formattest::TempFolder folder;
    std::string typedValues[2];
    for (const char* order : {"lsb", "msb"}) {
        SCOPED_TRACE(order);
        const std::string file = folder / (std::string(order) + ".tif");
        // The commands are chained with &&, so the first failure stops the rest. The 2>&1 belongs
        // to exiftool, the last of them, and since the output must be empty, even a warning from
        // it fails the test.
        ASSERT_EQ(
            ns::testing::run("convert -size 16x8 xc:'#336699' -depth 8 -define tiff:endian=" + std::string(order) +
                             " -compress none '" + file + "' && tiffset -s 270 'A description' '" + file +
                             "' && tiffset -s 315 'An artist' '" + file + "' && tiffset -s 274 6 '" + file +
                             "' && tiffset -s 283 300.5 '" + file + "' && exiftool -q -overwrite_original " +
                             "-EXIF:ExposureTime=1/125 -EXIF:ISO=200 '-EXIF:DateTimeOriginal=2014:06:19 " +
                             "10:20:30' '-EXIF:UserComment=A comment' '" + file + "' 2>&1"),
            "");
        const std::string bytes = formattest::ReadFile(file);
        TIFF_MemoryReader reader;
        reader.ParseMemoryStream(bytes.data(), XMP_Uns32(bytes.size()));
        EXPECT_EQ(reader.IsBigEndian(), std::string(order) == "msb");
        ASSERT_TRUE(reader.HasExifIFD());
        XMP_Uns32 exifOffset = 0;
        // tiffdump lists only the primary directory by default, so the Exif offset found by the
        // reader is handed to it for the second listing.
        ASSERT_TRUE(reader.GetTag_Long(kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer, &exifOffset));
        EXPECT_EQ(Listing(reader, kTIFF_PrimaryIFD) + "--\n" + Listing(reader, kTIFF_ExifIFD),
                  formattest::Python(folder, kTiffDump, "'" + file + "' " + std::to_string(exifOffset)));

        // The typed getters agree between the orders, and between the reader and the file writer.
        TIFF_FileWriter writer;
        xmpfiles::testing::MemoryIO stream(bytes);
        writer.ParseFileStream(&stream);
        // The casts give both list elements one type, which the braced list needs. The getters are
        // then called through the base class for both.
        for (const TIFF_Manager* tiff :
             {static_cast<const TIFF_Manager*>(&reader), static_cast<const TIFF_Manager*>(&writer)}) {
            XMP_StringPtr text = nullptr;
            XMP_StringLen length = 0;
            XMP_Uns16 orientation = 0, iso = 0;
            XMP_Uns32 width = 0;
            TIFF_Manager::Rational resolution, exposure;
            std::string comment;
            ASSERT_TRUE(tiff->GetTag_ASCII(kTIFF_PrimaryIFD, 270, &text, &length));
            ASSERT_TRUE(tiff->GetTag_Short(kTIFF_PrimaryIFD, 274, &orientation));
            ASSERT_TRUE(tiff->GetTag_Integer(kTIFF_PrimaryIFD, 256, &width));
            ASSERT_TRUE(tiff->GetTag_Rational(kTIFF_PrimaryIFD, 283, &resolution));
            ASSERT_TRUE(tiff->GetTag_Rational(kTIFF_ExifIFD, 33434, &exposure));
            ASSERT_TRUE(tiff->GetTag_Short(kTIFF_ExifIFD, 34855, &iso));
            ASSERT_TRUE(tiff->GetTag_EncodedString(kTIFF_ExifIFD, 37510, &comment));
            const std::string values = std::string(text, length) + "|" + std::to_string(orientation) + "|" +
                                       std::to_string(width) + "|" + std::to_string(resolution.num) + "/" +
                                       std::to_string(resolution.denom) + "|" + std::to_string(exposure.num) + "/" +
                                       std::to_string(exposure.denom) + "|" + std::to_string(iso) + "|" + comment;
            // The length of 45 is spelled out because the description keeps its terminating NUL,
            // where a plain C string would end. The resolution set as 300.5 is stored as 601/2.
            EXPECT_EQ(values, std::string("A description\0|6|16|601/2|1/125|200|A comment", 45));
            // Slot 0 is little-endian and slot 1 big-endian. The writer's values overwrite the
            // reader's, which is harmless because both have just been compared with the same text.
            typedValues[std::string(order) == "msb"] = values;
        }
    }
    EXPECT_EQ(typedValues[0], typedValues[1]);
}

TEST(TIFFReader, CodeBuiltStreams)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // Offset 0: no IFDs and no error.
        TIFFBuilder empty(big, 0);
        TIFF_MemoryReader reader;
        reader.ParseMemoryStream(empty.bytes.data(), XMP_Uns32(empty.bytes.size()));
        EXPECT_FALSE(reader.GetIFD(kTIFF_PrimaryIFD, nullptr));

        // A 13-byte stream cannot hold its primary IFD; a 7-byte one is no TIFF.
        TIFFBuilder header(big);
        // The header points to offset 8, and 5 bytes follow it. Even an empty directory needs 6: a
        // 2-byte count and a 4-byte link to the next one.
        EXPECT_EQ(std::string(ParseError(header.bytes + "12345").GetErrMsg()), "Invalid primary IFD offset");
        EXPECT_EQ(std::string(ParseError(header.bytes.substr(0, 7)).GetErrMsg()), "The TIFF is too small");
        // The text is 8 bytes long so that it passes the size check and reaches the check of the
        // prefix.
        EXPECT_EQ(std::string(ParseError("GIF89a..").GetErrMsg()), "Unrecognized TIFF prefix");

        // Out of order and duplicate tags; a SHORT of two values; a RATIONAL past the end.
        TIFFBuilder tiff(big);
        // IFD returns the position of each entry's value field in the order given, so fields[5]
        // belongs to tag 283 whatever the tag numbers are.
        const std::vector<size_t> fields = tiff.IFD({
            tiff.Short(300, 1),
            tiff.Short(280, 2),
            {290, kTIFF_ShortType, 2, tiff.U16Bytes(7) + tiff.U16Bytes(8)},
            tiff.Short(280, 3),
            tiff.Rational(282, 72, 1),
            tiff.Rational(283, 300, 1),
            {0x7777, 99, 1, "abcd"}, // an unknown type stays unseen
        });
        // The stream is 114 bytes long, so the link becomes 110. The 8-byte rational would then
        // end at 118, 4 bytes past the end.
        tiff.Patch32(fields[5], XMP_Uns32(tiff.bytes.size()) - 4); // 283's value now runs past the end
        reader.ParseMemoryStream(tiff.bytes.data(), XMP_Uns32(tiff.bytes.size()));
        XMP_Uns16 value = 0;
        XMP_Uns32 integer = 0;
        EXPECT_TRUE(reader.GetTag_Short(kTIFF_PrimaryIFD, 280, &value));
        EXPECT_EQ(value, 3) << "the later of two equal tags";
        EXPECT_TRUE(reader.GetTag_Integer(kTIFF_PrimaryIFD, 300, &integer));
        EXPECT_EQ(integer, 1u);
        // The single-value getters refuse a tag with two values instead of returning the first.
        // GetTag still gives access to both, the second lying 2 bytes after the first.
        EXPECT_FALSE(reader.GetTag_Short(kTIFF_PrimaryIFD, 290, &value));
        EXPECT_FALSE(reader.GetTag_Integer(kTIFF_PrimaryIFD, 290, &integer));
        TIFF_Manager::TagInfo info;
        ASSERT_TRUE(reader.GetTag(kTIFF_PrimaryIFD, 290, &info));
        EXPECT_EQ(info.count, 2u);
        EXPECT_EQ(reader.GetUns16(static_cast<const XMP_Uns8*>(info.dataPtr) + 2), 8);
        ASSERT_TRUE(reader.GetTag(kTIFF_PrimaryIFD, 283, &info));
        // A value that runs past the end does not remove its tag: the tag stays listed with no
        // data and a count of 0, and the typed getter then fails.
        EXPECT_EQ(info.dataLen, 0u);
        EXPECT_EQ(info.count, 0u);
        TIFF_Manager::Rational rational;
        EXPECT_FALSE(reader.GetTag_Rational(kTIFF_PrimaryIFD, 283, &rational));
        EXPECT_TRUE(reader.GetTag_Rational(kTIFF_PrimaryIFD, 282, &rational));
        EXPECT_FALSE(reader.GetTag(kTIFF_PrimaryIFD, 0x7777, nullptr));
        TIFF_Manager::TagInfoMap all;
        EXPECT_TRUE(reader.GetIFD(kTIFF_PrimaryIFD, &all));
        // Seven entries leave five tags, 280, 282, 283, 290 and 300, because the two 280s share
        // one place and the unknown type is left out.
        EXPECT_EQ(all.size(), 5u);
        // A bad directory number is an error by the caller and throws, unlike a missing tag, which
        // just gives false.
        EXPECT_EQ(std::string(ErrorOf([&] { reader.GetTag(5, 280, nullptr); }).GetErrMsg()), "Invalid IFD requested");
        EXPECT_EQ(std::string(ErrorOf([&] { reader.SetTag_Short(0, 280, 1); }).GetErrMsg()),
                  "Not appropriate for TIFF_Reader");

        // A bad GPS link is recoverable; a bad Exif link ends the parse.
        TIFFBuilder links(big);
        links.IFD({links.Short(256, 4), links.Long(kTIFF_GPSInfoIFDPointer, 0xFFFFFF00)});
        reader.ParseMemoryStream(links.bytes.data(), XMP_Uns32(links.bytes.size()));
        EXPECT_FALSE(reader.HasGPSInfoIFD());
        EXPECT_TRUE(reader.GetTag(kTIFF_PrimaryIFD, 256, nullptr));
        TIFFBuilder exif(big);
        exif.IFD({exif.Short(256, 4), exif.Long(kTIFF_ExifIFDPointer, 0xFFFFFF00)});
        // ParseError uses a reader of its own, so the shared reader still holds tag 256 from the
        // GPS stream. The check after the next parse depends on that.
        const XMP_Error error = ParseError(exif.bytes);
        EXPECT_EQ(error.GetID(), kXMPErr_BadTIFF);
        EXPECT_EQ(std::string(error.GetErrMsg()), "Bad IFD offset");

        // A second parse forgets the first.
        reader.ParseMemoryStream(empty.bytes.data(), XMP_Uns32(empty.bytes.size()));
        EXPECT_FALSE(reader.GetTag(kTIFF_PrimaryIFD, 256, nullptr));
    }

    // A Unicode string with a little-endian byte-order mark, in a big-endian stream.
    TIFFBuilder big(true);
    // The literal is split after the byte-order mark because a hex escape takes in every hex digit
    // that follows, and the letter c is one. The mark and four 16-bit characters make 10 bytes
    // after the 8-byte prefix.
    const std::string comment = std::string("UNICODE\0", 8) + std::string("\xff\xfe"
                                                                          "c\0a\0f\0\xe9\0",
                                                                          10);
    big.IFD({{37510, kTIFF_UndefinedType, XMP_Uns32(comment.size()), comment}});
    TIFF_MemoryReader reader;
    reader.ParseMemoryStream(big.bytes.data(), XMP_Uns32(big.bytes.size()));
    std::string text;
    ASSERT_TRUE(reader.GetTag_EncodedString(kTIFF_PrimaryIFD, 37510, &text));
    // The string's own byte-order mark outranks the order of the stream, which is big-endian here.
    EXPECT_EQ(text, "caf\xc3\xa9");

    // Encoding: ASCII and Unicode prefixes in the stream's order; JIS and others refused.
    TIFF_FileWriter writer;
    std::string encoded;
    ASSERT_TRUE(writer.EncodeString("caf\xc3\xa9", kTIFF_EncodeUnicode, &encoded));
    // A writer that has parsed nothing encodes big-endian. The result is the 8-byte prefix and
    // four 16-bit characters, with no byte-order mark and no terminator.
    EXPECT_EQ(formattest::Hex(encoded), formattest::Hex(std::string("UNICODE\0\0c\0a\0f\0\xe9", 16)));
    ASSERT_TRUE(writer.EncodeString("abc", kTIFF_EncodeASCII, &encoded));
    // The prefix is padded with NULs to 8 bytes, and the 3 letters follow without a terminator, 11
    // bytes in all.
    EXPECT_EQ(encoded, std::string("ASCII\0\0\0abc", 11));
    EXPECT_EQ(std::string(ErrorOf([&] { (void)writer.EncodeString("a", kTIFF_EncodeJIS, &encoded); }).GetErrMsg()),
              "Encoding to JIS is not implemented");
    EXPECT_EQ(ErrorOf([&] { (void)writer.EncodeString("a", 7, &encoded); }).GetID(), kXMPErr_BadParam);
    // A prefix with no text after it does not decode. JIS is refused with false here, whereas
    // encoding to it throws.
    EXPECT_FALSE(writer.DecodeString("UNICODE\0", 8, &text));
    EXPECT_FALSE(writer.DecodeString("JIS\0\0\0\0\0ab", 10, &text));
}
