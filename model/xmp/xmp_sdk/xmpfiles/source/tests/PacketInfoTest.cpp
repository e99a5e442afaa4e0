/*
 * Feeds packet texts in several encodings to FillPacketInfo and checks the character form,
 * wrapper, access and padding it derives. Packet, SmallRDF and Encode supply the well-formed
 * texts.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/tests/PacketTextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace xmpfiletest;

TEST(PacketInfoTest, FormTrailerAndPaddingFromThePacketText)
{
    // The padding is the newline plus 2000 spaces, 2001 characters. It is counted in bytes, so
    // UTF-16 gives 4002 and UTF-32 gives 8004.
    const std::string padded = Packet(SmallRDF() + "\n", "", 'w', 2000);
    struct Row {
        std::string name;
        std::string text;
        XMP_Uns8 form;
        bool wrapper, writeable;
        XMP_Int32 padding;
    };
    // The explicit lengths keep zero bytes in the short inputs: 00 41 is enough to recognise
    // big-endian 16-bit text.
    const std::vector<Row> rows = {
        {"UTF-8 padded", padded, kXMP_Char8Bit, true, true, 2001},
        {"UTF-16 big-endian counts bytes", Encode(padded, kXMP_Char16BitBig), kXMP_Char16BitBig, true, true, 4002},
        {"UTF-16 little-endian", Encode(padded, kXMP_Char16BitLittle), kXMP_Char16BitLittle, true, true, 4002},
        {"UTF-32 big-endian", Encode(padded, kXMP_Char32BitBig), kXMP_Char32BitBig, true, true, 8004},
        {"UTF-32 little-endian", Encode(padded, kXMP_Char32BitLittle), kXMP_Char32BitLittle, true, true, 8004},
        {"read-only", Packet(SmallRDF(), "", 'r', 5), kXMP_Char8Bit, true, false, 5},
        {"no angle bracket", "plain text", kXMP_Char8Bit, false, false, -7},
        {"short trailer", SmallRDF() + "<?xpacket end", kXMP_Char8Bit, false, false, -7},
        {"unknown 16-bit start", std::string("\xFE\x01\x02\x03", 4), kXMP_CharUnknown, false, false, -7},
        {"two bytes", std::string("\x00\x41", 2), kXMP_Char16BitBig, false, false, -7},
    };
    for (const Row& row : rows) {
        XMP_PacketInfo info;
        // A marker value: rows without a complete wrapper must still show -7, proving that padSize
        // was left alone.
        info.padSize = -7;
        FillPacketInfo(row.text, &info);
        EXPECT_EQ(info.charForm, row.form) << row.name;
        EXPECT_EQ(bool(info.hasWrapper), row.wrapper) << row.name;
        EXPECT_EQ(bool(info.writeable), row.writeable) << row.name;
        EXPECT_EQ(info.padSize, row.padding) << row.name;
        // The text alone says nothing about its place in a file, so both stay at -1.
        EXPECT_EQ(info.offset, -1) << row.name;
        EXPECT_EQ(info.length, -1) << row.name;
    }
}

} // namespace
