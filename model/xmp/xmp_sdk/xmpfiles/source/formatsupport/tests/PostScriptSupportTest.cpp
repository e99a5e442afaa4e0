// The PostScript lexical layer: which texts are PostScript or EPS, the date notations and the SubFileDecode test.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/PostScript_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <gtest/gtest.h>

namespace {

using xmpfiles::testing::MemoryIO;

const char* FormatName(XMP_FileFormat format)
{
    // A text that passes the test while its format stays undetermined shows as "unknown" and so
    // matches no expected value.
    return format == kXMP_EPSFile ? "EPS" : format == kXMP_PostScriptFile ? "PS" : "unknown";
}

// "EPS", "PS" or "no" for a text asked as the given format.
std::string Check(const std::string& text, XMP_FileFormat asked)
{
    MemoryIO stream(text);
    // The format is both question and answer: the call may replace an unknown format by the one it
    // found, and the name is taken from it after the call has returned.
    XMP_FileFormat format = asked;
    return PostScript_Support::IsValidPSFile(&stream, format) ? FormatName(format) : "no";
}

TEST(PostScriptSupport, FormatTestTakesDSCVersionsAndBoundingBoxes)
{
    // Both versions are 3.0 here; the rows that add to this line differ in the header comments
    // that follow it.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n";
    struct Case {
        const char* name;
        std::string text;
        XMP_FileFormat asked;
        // "no" when the text must be refused, otherwise the name of the format that must be
        // reported.
        const char* expected;
    };
    // A version number part above 1000 is refused. The bounding box needs exactly four integers;
    // signs, tabs and trailing blanks are fine. It must come before %%EndComments or the first
    // line that is no comment, yet a text that simply ends within the header passes without one.
    // With (atend) the box is taken from the trailer, and a trailer inside an embedded document is
    // skipped: its box "x" would fail.
    const Case cases[] = {
        {"PostScript 3.0", "%!PS-Adobe-3.0\n%%EndComments\n", kXMP_PostScriptFile, "PS"},
        {"PostScript 2.0", "%!PS-Adobe-2.0\n%%EndComments\n", kXMP_PostScriptFile, "no"},
        {"minor above 1000", "%!PS-Adobe-3.1001\n", kXMP_PostScriptFile, "no"},
        {"major above 1000", "%!PS-Adobe-1001.0\n", kXMP_PostScriptFile, "no"},
        {"unknown finds PostScript", "%!PS-Adobe-3.0 \n%%EndComments\n", kXMP_UnknownFile, "PS"},
        {"unknown finds EPS", eps + "%%BoundingBox: 0 0 10 10\n", kXMP_UnknownFile, "EPS"},
        {"signed box", eps + "%%Title: x\n%%BoundingBox: -5 +0 10\t20 \r\n", kXMP_EPSFile, "EPS"},
        {"fraction in the box", eps + "%%BoundingBox: 0 0 10.5 10\n", kXMP_EPSFile, "no"},
        {"three numbers", eps + "%%BoundingBox: 0 0 10\n", kXMP_EPSFile, "no"},
        {"five numbers", eps + "%%BoundingBox: 0 0 10 10 3\n", kXMP_EPSFile, "no"},
        {"EPSF 2.0", "%!PS-Adobe-3.0 EPSF-2.0\n%%BoundingBox: 0 0 1 1\n", kXMP_EPSFile, "no"},
        {"header ends before the box", eps + "%%EndComments\n%%BoundingBox: 0 0 1 1\n", kXMP_EPSFile, "no"},
        {"non-comment before the box", eps + "gsave\n%%BoundingBox: 0 0 1 1\n", kXMP_EPSFile, "no"},
        {"file ends in the header", eps + "%%Title: t\n%%Creator: a longer name", kXMP_EPSFile, "EPS"},
        {"(atend)", eps + "%%BoundingBox: (atend)\n%%EndComments\nx\n%%Trailer\n%%BoundingBox: 1 2 3 4\n", kXMP_EPSFile,
         "EPS"},
        {"(atend) behind an embedded trailer",
         eps + "%%BoundingBox: (atend)\n%%BeginDocument: a\n%%Trailer\n%%BoundingBox: x\n%%EndDocument\n"
               "%%Trailer\n%%BoundingBox: 1 2 3 4\n",
         kXMP_EPSFile, "EPS"},
        {"(atend) without a trailer", eps + "%%BoundingBox: (atend)\n%%EndComments\n", kXMP_EPSFile, "no"},
        {"DOS EPS shorter than its header", std::string("\xC5\xD0\xD3\xC6\x1E\0\0\0", 8), kXMP_EPSFile, "no"},
        {"not PostScript", "%PDF-1.4\n", kXMP_UnknownFile, "no"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.text, c.asked), c.expected) << c.name;
}

TEST(PostScriptSupport, DatesBecomeISOText)
{
    // As the core's date formatter writes them: zero seconds are left out.
    ASSERT_TRUE(SXMPMeta::Initialize());
    // An order that could be read two ways is taken as month first, so 3/5/2007 is the fifth of
    // March; 25/12/2007 must be day first, since there is no month 25. Two-digit years fall in
    // either century: 07 gives 2007 and 99 gives 1999. Days the month does not have are refused,
    // so 29 February passes for 2008 but not for 2007. A time without a date gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"Mon Mar 05 10:20:30 2007", "2007-03-05T10:20:30Z"},
        {"D:20070305102030+05'30'", "2007-03-05T10:20:30Z"},
        {"(D:20070305102030)", "2007-03-05T10:20:30Z"},
        {"March 5, 2007 3:30 pm", "2007-03-05T15:30Z"},
        {"3/5/2007", "2007-03-05T00:00Z"},
        {"25/12/2007", "2007-12-25T00:00Z"},
        {"2007/12/25", "2007-12-25T00:00Z"},
        {"12-25-07", "2007-12-25T00:00Z"},
        {"99.2.1", "1999-02-01T00:00Z"},
        {"2007.02.31", ""},
        {"2008.02.29", "2008-02-29T00:00Z"},
        {"2007.02.29", ""},
        {"10:20:30", ""},
        {"Mar 5 2007 10:20 -02:30", "2007-03-05T10:20-02:30"},
        {"2007 10:20 Mar", ""},
        {"", ""},
    };
    // A text that cannot be read as a date gives an empty string and no exception.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(PostScript_Support::ConvertToDate(text), expected) << text;
}

TEST(PostScriptSupport, SubFileDecodeBeforeAPacket)
{
    // Each prefix is followed directly by this packet header, so the packet's offset is the
    // prefix's length.
    const std::string packet = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
    // What counts is the last filter operator before the packet and the operand right in front of
    // it. That may be the name /SubFileDecode or the string (SubFileDecode); operands further
    // left, nested dictionaries included, do not matter. Another token between the two breaks the
    // match, and so does a second filter, which has no filter name of its own in front of it.
    const std::pair<std::string, bool> cases[] = {
        {"[{ps_metadata_stream}\ncurrentfile 0 (% &&end marker&&)\n/SubFileDecode filter X_pdfmark\n", true},
        {"currentfile 0 (%EOF) (SubFileDecode) filter X\n", true},
        {"currentfile <</A 1 <</B 2>> >> /SubFileDecode filter pdfmark\n", true},
        {"/SubFileDecode X filter\n", false},
        {"[ /SubFileDecode filter\n", true},
        {"/SubFileDecode mark filter\n", false},
        {"[ pdfmark\n", false},
        {"/SubFileDecode filter filter\n", false},
        {"filter\n", false},
    };
    for (const auto& [prefix, expected] : cases) {
        MemoryIO stream(prefix + packet);
        EXPECT_EQ(PostScript_Support::IsSFDFilterUsed(&stream, XMP_Int64(prefix.size())), expected) << prefix;
    }
}

} // namespace
