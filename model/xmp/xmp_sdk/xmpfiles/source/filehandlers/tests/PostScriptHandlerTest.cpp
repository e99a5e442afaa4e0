// The PostScript and EPS handler over Ghostscript's files, ExifTool's and files built here: what the scan reads,
// how each update method writes, and what Ghostscript and ExifTool make of the result.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/PostScript_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace post_script_handler_test {

namespace {

using namespace phototest;

// Registration runs during static initialisation, before gtest starts the tests. Gtest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

const std::string kHint = XMPCarriers::kPS_ContainsXMPHint;
const std::string kEPSProcedureEnd = "[/NamespacePop EPSHandler1_pdfmark\n";
const std::string kPSProcedureEnd = "[/NamespacePop PSHandler1_pdfmark\n";
// Both the inserted procedure and the inserted trailer text begin with this line. The first match
// in an updated file is therefore the procedure, and a match straight after %%Trailer is the
// trailer text.
const std::string kTrailerStart = "\n/currentdistillerparams where\n";

constexpr const char* kPage = "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Pelloc) show\n"
                              "newpath 100 100 moveto 200 200 lineto 300 100 lineto closepath\n"
                              "0.2 0.5 0.8 setrgbcolor fill showpage\n";

// The object holds only an x-default title, so packets with different titles can be told apart by
// their bytes and by the title read back. The padding is spare white space kept before the
// packet's trailer.
std::string Packet(const std::string& title, XMP_StringLen padding = 0)
{
    SXMPMeta xmp;
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
    std::string packet;
    xmp.SerializeToBuffer(&packet, kXMP_UseCompactFormat, padding);
    return packet;
}

// The packet's byte range in a file: from its header to the end of its trailer, the n-th from the start.
std::pair<size_t, size_t> PacketRange(const std::string& bytes, size_t n = 0)
{
    // n counts from 0, so 1 means the second packet. The search for the trailer starts at the
    // header found, and the 2 takes in the closing ?> itself. The file must hold more than n
    // packets, or the range means nothing.
    size_t begin = bytes.find("<?xpacket begin=");
    for (; n > 0 && begin != std::string::npos; --n)
        begin = bytes.find("<?xpacket begin=", begin + 1);
    const size_t end = bytes.find("?>", bytes.find("<?xpacket end=", begin)) + 2;
    return {begin, end};
}

class PostScriptTest : public PhotoTest {
protected:
    // A page written by Ghostscript's device.
    std::string Ghostscript(const std::string& device, const std::string& name)
    {
        // The command's output is dropped below, so the check that the file exists is what reports
        // a failed or missing Ghostscript.
        WriteFile(Path("page.ps"), kPage);
        const std::string out = Path(name);
        Sh("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=" + device + " -sOutputFile=" + out + " " + Path("page.ps"));
        EXPECT_TRUE(fs::exists(out)) << device;
        return out;
    }
    // The file rendered by Ghostscript, as PNG bytes.
    std::string Render(const std::string& path, const std::string& png)
    {
        // With -q a good run prints nothing, so any text counts as a failure to interpret the
        // file. The images are returned as bytes, which lets a caller compare the page before and
        // after an update exactly.
        const std::string log =
            Sh("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r50 -sOutputFile=" + Path(png) + " " + path);
        EXPECT_EQ(log, "") << path;
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            fs::copy_file(Path(png), fs::path(dir) / ("postscript-" + png), fs::copy_options::overwrite_existing);
        return ReadFile(Path(png));
    }
    static std::string Title(const std::string& path) { return LangAlt(ReadXMP(path), kXMP_NS_DC, "title"); }
    static void SetTitle(const std::string& path, const std::string& title, XMP_OptionBits closeFlags = 0)
    {
        UpdateXMP(
            path, [&](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title); },
            closeFlags);
    }
    // Output and error text come back joined, so a Python exception appears in the returned string
    // and fails the caller's comparison. The script file is overwritten on each call.
    std::string Python(const std::string& script, const std::string& args)
    {
        WriteFile(Path("script.py"), script);
        return Sh(ns::testing::python3() + " " + Path("script.py") + " " + args);
    }
};

TEST_F(PostScriptTest, AGhostscriptEPSGainsTheProcedureAndStillRendersTheSame)
{
    const std::string path = Ghostscript("eps2write", "page.eps");
    const std::string original = ReadFile(path);
    ASSERT_EQ(original.find("<?xpacket"), std::string::npos);
    const std::string before = Render(path, "before.png");
    SetTitle(path, "Drawn in Pelloc");
    const std::string updated = ReadFile(path);

    // The hint line goes where the header comments ended, the procedure before %%EndPageSetup, the trailer
    // text after the trailer comment; everything else is the original in order.
    const size_t endComments = original.find("%%EndComments");
    EXPECT_EQ(updated.substr(0, endComments), original.substr(0, endComments));
    // The 11 is the length of a space, MainFirst and the newline. The hint stands at the offset
    // where %%EndComments stood, which pushes that comment down.
    EXPECT_EQ(updated.compare(endComments, kHint.size() + 11, kHint + " MainFirst\n"), 0);
    const size_t procedure = updated.find(kTrailerStart);
    const size_t endPageSetup = updated.find("%%EndPageSetup");
    ASSERT_NE(procedure, std::string::npos);
    EXPECT_LT(procedure, endPageSetup);
    EXPECT_EQ(updated.substr(endPageSetup - kEPSProcedureEnd.size(), kEPSProcedureEnd.size()), kEPSProcedureEnd);
    EXPECT_NE(updated.find("%%Trailer" + kTrailerStart), std::string::npos);
    EXPECT_EQ(Title(path), "Drawn in Pelloc");

    EXPECT_EQ(Render(path, "after.png"), before) << "the procedure draws nothing";
    const std::string publicCopy = Path("public.eps");
    // ExifTool is given a converted copy, so path keeps the handler's own bytes for the update
    // that follows.
    WriteFile(publicCopy, xmpfiles::testing::ToPublicNames(updated));
    EXPECT_EQ(Tag(ExifTool(publicCopy), "XMP:Title"), "Drawn in Pelloc");

    // A change of equal length rewrites the packet's bytes only.
    SetTitle(path, "Drawn in Pellox");
    const std::string again = ReadFile(path);
    // Equal size must hold first: the packet range taken from the earlier bytes is then used to
    // cut both files.
    ASSERT_EQ(again.size(), updated.size());
    const auto [begin, end] = PacketRange(updated);
    EXPECT_EQ(again.substr(0, begin), updated.substr(0, begin));
    EXPECT_EQ(again.substr(end), updated.substr(end));
    EXPECT_EQ(Title(path), "Drawn in Pellox");
}

TEST_F(PostScriptTest, APostScriptPageCarriesThePacketIntoPDF)
{
    const std::string path = Ghostscript("ps2write", "page.ps2");
    const std::string before = Render(path, "ps-before.png");
    SetTitle(path, "Printed by Pelloc");
    EXPECT_EQ(Title(path), "Printed by Pelloc");
    EXPECT_EQ(Render(path, "ps-after.png"), before);
    const std::string updated = ReadFile(path);
    EXPECT_NE(updated.find(kPSProcedureEnd), std::string::npos);

    // The script below collects the raw file and each object's stream, inflated where zlib accepts
    // it. An object counts as the packet when it holds both the title and an xmpmeta element; then
    // some text must hold a catalog whose /Metadata refers to that object's number. Inflated
    // streams are searched too, because a PDF can keep its catalog inside a compressed object
    // stream.
    const std::string pdf = Path("page.pdf");
    Sh("ps2pdf -dSAFER " + path + " " + pdf);
    // The packet is the stream the catalog names as its metadata.
    const std::string found = Python(R"PY(
import re, sys, zlib
data = open(sys.argv[1], 'rb').read()
texts = [data]
objects = {}
for m in re.finditer(rb'(\d+) 0 obj(.*?)endobj', data, re.S):
    objects[int(m.group(1))] = m.group(2)
    s = re.search(rb'stream\r?\n(.*)endstream', m.group(2), re.S)
    if s:
        body = s.group(1)
        try:
            body = zlib.decompress(body)
        except zlib.error:
            pass
        texts.append(body)
        objects[int(m.group(1))] = m.group(2) + body
meta = [n for n, body in objects.items() if b'Printed by Pelloc' in body and b'<x:xmpmeta' in body]
refs = [t for t in texts for n in meta if re.search(rb'/Type\s*/Catalog', t) and
        re.search(rb'/Metadata\s+%d\s+0\s+R' % n, t)]
print('found' if meta and refs else 'missing %r %d' % (meta, len(refs)))
)PY",
                                     pdf);
    EXPECT_EQ(found, "found\n");
}

TEST_F(PostScriptTest, PacketsWithoutAHintGetAMainLastPacketThatThenGrowsInPlace)
{
    const std::string head = "%!PS-Adobe-3.0\n%%Creator: test\n%%EndComments\n%%EndProlog\n";
    const std::string old = Packet("old one", 40);
    const std::string original = head + "%" + old + "\n%%Page: 1 1\nshowpage\n%%Trailer\n%%EOF\n";
    const std::string path = Path("plain.ps");
    WriteFile(path, original);
    EXPECT_EQ(Title(path), "<none>") << "without a hint no packet is the document's";
    SetTitle(path, "inserted");
    const std::string inserted = ReadFile(path);
    const size_t hintAt = head.find("%%EndComments");
    // Here the 10 covers a space, MainLast and the newline. MainLast fits because the new packet
    // comes after the old one, which the order check below confirms.
    EXPECT_EQ(inserted.compare(hintAt, kHint.size() + 10, kHint + " MainLast\n"), 0);
    EXPECT_NE(inserted.find(old), std::string::npos) << "the old packet stays";
    EXPECT_NE(inserted.find(kPSProcedureEnd + "%%Trailer\n"), std::string::npos);
    EXPECT_LT(inserted.find(old), inserted.find(kPSProcedureEnd));
    EXPECT_EQ(Title(path), "inserted");

    // The first pass closes without flags, the second with a safe save, and both must give the
    // same layout. The titles are 3006 and 9006 bytes long, so the second also outgrows the packet
    // left by the first.
    for (XMP_OptionBits closeFlags : {XMP_OptionBits(0), kXMPFiles_UpdateSafely}) {
        SCOPED_TRACE(closeFlags);
        const std::string before = ReadFile(path);
        const std::string title = "grown " + std::string(closeFlags ? 9000 : 3000, 'g');
        SetTitle(path, title);
        const std::string after = ReadFile(path);
        // Index 1 skips the old packet, which still comes first in the file.
        const auto [begin, end] = PacketRange(before, 1);
        const auto [newBegin, newEnd] = PacketRange(after, 1);
        EXPECT_EQ(newBegin, begin);
        EXPECT_GT(newEnd, end);
        EXPECT_EQ(after.size() - before.size(), newEnd - end) << "the tail moves by the growth";
        EXPECT_EQ(after.substr(0, begin), before.substr(0, begin));
        EXPECT_EQ(after.substr(newEnd), before.substr(end));
        EXPECT_EQ(Title(path), title);
    }
}

TEST_F(PostScriptTest, ADOSEPSHeaderFollowsTheGrowth)
{
    // Previews of 100 and 200 bytes around the PostScript section; checksum 0x1234.
    const std::string path = Path("dos.eps");
    // The format string packs seven 32-bit fields and one 16-bit field, little-endian without
    // gaps, so the header is 7 * 4 + 2 = 30 bytes. The first preview therefore starts at 30 and
    // the PostScript at 30 + 100 = 130, with the second preview directly behind the PostScript.
    const std::string header = Python(R"PY(
import struct, sys
ps = (b'%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n%%EndProlog\n%%Page: 1 1\n'
      b'%%EndPageSetup\nshowpage\n%%Trailer\n%%EOF\n')
wmf, tiff = b'W' * 100, b'T' * 200
head = struct.pack('<IIIIIIIH', 0xC6D3D0C5, 130, len(ps), 30, len(wmf), 130 + len(ps), len(tiff), 0x1234)
open(sys.argv[1], 'wb').write(head + wmf + ps + tiff)
)PY",
                                      path);
    ASSERT_EQ(header, "");
    // The script prints eight words: PostScript offset and length, the offsets of the first and
    // second preview, the checksum, the two words "previews ok", and the file size. A damaged
    // layout prints "previews moved wrong" instead, which makes nine words and fails the count
    // below.
    const std::string read = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
sig, pso, psl, wo, wl, to, tl, ck = struct.unpack('<IIIIIIIH', data[:30])
ok = data[wo:wo + wl] == b'W' * 100 and data[to:to + tl] == b'T' * 200 and data[pso:pso + 4] == b'%!PS'
print(pso, psl, wo, to, '%04x' % ck, 'previews ok' if ok else 'previews moved wrong', len(data))
)PY";
    const auto fields = [&]() {
        std::stringstream in(Python(read, path));
        std::vector<std::string> out;
        for (std::string word; in >> word;)
            out.push_back(word);
        return out;
    };
    const std::vector<std::string> first = fields();
    SetTitle(path, "in a DOS EPS");
    const std::vector<std::string> inserted = fields();
    SetTitle(path, "in a DOS EPS, now " + std::string(4000, 'x'));
    const std::vector<std::string> grown = fields();
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(inserted.size(), 8u);
    ASSERT_EQ(grown.size(), 8u);
    for (const auto* step : {&inserted, &grown}) {
        // Each step is compared with the state just before it: the insertion with the file as
        // built, the growth with the file after the insertion.
        const std::vector<std::string>& was = step == &inserted ? first : inserted;
        const long growth = std::stol((*step)[7]) - std::stol(was[7]);
        EXPECT_GT(growth, 0);
        EXPECT_EQ((*step)[0], "130");
        EXPECT_EQ(std::stol((*step)[1]), std::stol(was[1]) + growth) << "PostScript length";
        EXPECT_EQ((*step)[2], "30") << "the preview before the packet stays";
        EXPECT_EQ(std::stol((*step)[3]), std::stol(was[3]) + growth) << "the preview behind it moves";
        // The checksum 1234 from the built header is not kept across an update. The value ffff in
        // this field tells readers to ignore the checksum.
        EXPECT_EQ((*step)[4], "ffff");
        EXPECT_EQ((*step)[5] + " " + (*step)[6], "previews ok");
    }
    EXPECT_EQ(Title(path), "in a DOS EPS, now " + std::string(4000, 'x'));
}

TEST_F(PostScriptTest, ExifToolsPacketsReadThroughTheHint)
{
    for (const std::string device : {"eps2write", "ps2write"}) {
        SCOPED_TRACE(device);
        const std::string path = Ghostscript(device, "exiftool-" + device);
        // -q silences the summary, so any output is a warning or an error; -overwrite_original
        // stops ExifTool from leaving a backup beside the file.
        EXPECT_EQ(Sh("exiftool -q -overwrite_original -XMP-dc:Title='From ExifTool' " + path), "");
        WriteFile(path, xmpfiles::testing::FromPublicNames(ReadFile(path)));
        EXPECT_EQ(Title(path), "From ExifTool");
        SetTitle(path, "From ExifTool, then Pelloc");
        EXPECT_EQ(Title(path), "From ExifTool, then Pelloc");
    }
}

TEST_F(PostScriptTest, FilesWithoutAPlaceForThePacketAreRefusedUnchanged)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"EPS ending in its header", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n%%Title: short\n",
         "%%EndComment Missing"},
        {"nothing after the last packet", "%!PS-Adobe-3.0\n%%EndComments\n%" + Packet("p") + "\n",
         "%%EndComment Missing"},
        // The unended header would take the new packet in.
        {"an unended packet header before the place",
         "%!PS-Adobe-3.0\n%%EndComments\n%" + Packet("p") +
             "\n%<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
             "%%EOF\n",
         "PostScript_MetaHandler: the new packet would not be found"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = Path("refused.ps");
        WriteFile(path, test.text);
        XMPFiles file;
        // Opening must work in every case, and PutXMP too: the refusal is expected from CloseFile
        // alone.
        ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        SXMPMeta xmp;
        file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        xmp.SetProperty(kXMP_NS_XMP, "Nickname", "x");
        file.PutXMP(xmp);
        const auto error = ErrorOf([&] { file.CloseFile(); });
        EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
        EXPECT_STREQ(error.GetErrMsg(), test.message);
        // The whole text must match, so not even the hint line may be left in the file.
        EXPECT_EQ(ReadFile(path), test.text);
    }
}

TEST_F(PostScriptTest, AFailedSafeWriteLeavesTheFile)
{
    const std::string path = Ghostscript("eps2write", "doc.eps");
    const std::string original = ReadFile(path);
    // Half the original size is too little for a complete rewritten copy, so the safe save must
    // fail part-way. The body turns an XMP_Error into its number, which keeps the exception from
    // leaving the lambda, and returns "closed" only if no error was raised.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() / 2), [&]() -> std::string {
        try {
            SetTitle(path, "never written", kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            return std::to_string(error.GetID());
        }
    });
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_NE(report.text, "closed");
    EXPECT_EQ(ReadFile(path), original);
    // The search text ends in a dot, so doc.eps itself passes while a leftover such as doc.eps.tmp
    // would fail.
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_EQ(item.path().filename().string().find("doc.eps."), std::string::npos) << item.path();
}

// The scan of a text built here, read and reconciled.
struct Scanned {
    // The handler is built with a plain pointer to files. Declaring files first makes it the last
    // to be destroyed, and holding it by unique_ptr keeps its address unchanged when the struct is
    // returned.
    std::unique_ptr<XMPFiles> files = std::make_unique<XMPFiles>();
    std::unique_ptr<PostScript_MetaHandler> handler;
};

Scanned Scan(const std::string& text)
{
    Scanned scanned;
    // The IO must be in place before CacheFileData, which scans it. The scan alone fills the
    // regions, the hint and the raw packet; callers that want the final xmpObj call ProcessXMP
    // themselves.
    scanned.files->ioRef.reset(new xmpfiles::testing::MemoryIO(text));
    scanned.handler = std::make_unique<PostScript_MetaHandler>(scanned.files.get());
    scanned.handler->CacheFileData();
    return scanned;
}

TEST(PostScriptScan, HintsChooseTheMainPacket)
{
    const std::string a = Packet("first"), b = Packet("second"), c = Packet("third");
    // The body opens with %%EndComments, so each case's hint lines land within the header
    // comments. All three packets are present in every case, so reading none is a result of the
    // hint and not of the text.
    const std::string body = "%%EndComments\n%" + a + "\n%" + b + "\n%" + c + "\n%%EOF\n";
    const std::string hint = XMPCarriers::kPS_ContainsXMPHint;
    struct Case {
        const char* name;
        std::string header;
        XMP_Int32 hint;
        const char* packet; // the packet read, or "" for none
    };
    // NoMain after MainFirst yields NoMain, with a tab accepted as separator and a trailing space
    // ignored. An extra word after MainLast voids the hint, which gives the same result as no hint
    // line.
    const Case cases[] = {
        {"no hint", "", PostScript_MetaHandler::kPSHint_NoMarker, ""},
        {"NoMain", hint + " NoMain\n", PostScript_MetaHandler::kPSHint_NoMain, ""},
        {"MainFirst", hint + " MainFirst\n", PostScript_MetaHandler::kPSHint_MainFirst, "first"},
        {"MainFirst then NoMain", hint + " MainFirst\n" + hint + "\tNoMain \n", PostScript_MetaHandler::kPSHint_NoMain,
         ""},
        {"MainLast of three", hint + " MainLast\n", PostScript_MetaHandler::kPSHint_MainLast, "third"},
        {"MainLast with trailing text", hint + " MainLast now\n", PostScript_MetaHandler::kPSHint_NoMarker, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scanned scanned = Scan("%!PS-Adobe-3.0\n%%Title: native\n" + test.header + body);
        PostScript_MetaHandler& handler = *scanned.handler;
        EXPECT_EQ(handler.psHint, test.hint);
        EXPECT_EQ(handler.containsXMP, *test.packet != 0);
        const std::string expected = std::string(test.packet) == "first"    ? a
                                     : std::string(test.packet) == "second" ? b
                                     : std::string(test.packet) == "third"  ? c
                                                                            : "";
        // The packet must match to the byte, so its range neither takes in the % before it nor
        // cuts its trailer.
        EXPECT_EQ(handler.xmpPacket, expected);
        handler.ProcessXMP();
        std::string lang, title;
        handler.xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr);
        EXPECT_EQ(title, *test.packet ? test.packet : "native");
    }
}

TEST(PostScriptScan, NativeValuesFillWhatTheXMPLacks)
{
    struct Case {
        const char* name;
        std::string text;
        const char* title;
        const char* creator;
    };
    const std::string header = "%!PS-Adobe-3.0\n";
    // dc:creator is drawn from /Author, or else from %%For; /Creator does not feed it, so the
    // second case has none. A value with a byte above 0x7F counts as absent: the next %%Title is
    // taken instead, or the %%Title value when the dropped one was in DOCINFO.
    const Case cases[] = {
        {"DOCINFO over %%Title",
         header + "%%Title: dsc\n%%For: Dan\n%%EndComments\n[ /Title (Doc title) /Author (Ann) /DOCINFO pdfmark\n",
         "Doc title", "Ann"},
        {"a second DOCINFO replaces the first",
         header + "%%EndComments\n[ /Title (One) /DOCINFO pdfmark\n[ /Title (Two)\n/Creator (C) /DOCINFO pdfmark\n",
         "Two", "<none>"},
        {"a second %%Title is ignored", header + "%%Title: one\n%%Title: two\n%%For: Dan\n", "one", "Dan"},
        {"a byte above 0x7F is dropped", header + "%%Title: caf\xC3\xA9\n%%Title: plain\n", "plain", "<none>"},
        {"DOCINFO value above 0x7F", header + "%%Title: dsc\n%%EndComments\n[ /Title (\xC3\xA9) /DOCINFO pdfmark\n",
         "dsc", "<none>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scanned scanned = Scan(test.text);
        scanned.handler->ProcessXMP();
        const SXMPMeta& xmp = scanned.handler->xmpObj;
        std::string lang, title, creator = "<none>";
        xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr);
        xmp.GetArrayItem(kXMP_NS_DC, "creator", 1, &creator, nullptr);
        EXPECT_EQ(title, test.title);
        EXPECT_EQ(creator, test.creator);
    }
    // The two sources merge field by field: DOCINFO has only ModDate here, so the creation date
    // and the tool still come from the comments. Times without a zone are given Z. The digits
    // 20080102030405 split into 2008, 01, 02, 03, 04 and 05.
    Scanned dated = Scan(header + "%%CreationDate: Mon Mar 05 10:20:30 2007\n%%Creator: gs\n%%EndComments\n"
                                  "[ /ModDate (D:20080102030405) /DOCINFO pdfmark\n");
    dated.handler->ProcessXMP();
    std::string value;
    dated.handler->xmpObj.GetProperty(kXMP_NS_XMP, "CreateDate", &value, nullptr);
    EXPECT_EQ(value, "2007-03-05T10:20:30Z");
    dated.handler->xmpObj.GetProperty(kXMP_NS_XMP, "ModifyDate", &value, nullptr);
    EXPECT_EQ(value, "2008-01-02T03:04:05Z");
    dated.handler->xmpObj.GetProperty(kXMP_NS_XMP, "CreatorTool", &value, nullptr);
    EXPECT_EQ(value, "gs");
}

TEST(PostScriptScan, EmbeddedDocumentsHideTheirComments)
{
    const std::string head = "%!PS-Adobe-3.0\n%%EndComments\n%%BeginDocument: inner.eps\n%%EOF\n%%Trailer\n"
                             "%%EndDocument\nshowpage\n";
    const std::string text = head + "%%Trailer\n%%EOF";
    Scanned scanned = Scan(text);
    using Handler = PostScript_MetaHandler;
    // The region for %%EOF is expected at the end of the text, behind the comment, although no
    // line end follows it.
    EXPECT_EQ(scanned.handler->region(Handler::kPS_EOF).offset, XMP_Int64(text.size()));
    EXPECT_EQ(scanned.handler->region(Handler::kPS_Trailer).offset, XMP_Int64(head.size()));
    // %%Trailer has nine characters, so the length leaves out its line end.
    EXPECT_EQ(scanned.handler->region(Handler::kPS_Trailer).length, 9);
    // The first line is 14 characters and a newline, which puts %%EndComments at 15.
    EXPECT_EQ(scanned.handler->region(Handler::kPS_EndComments).offset, 15);
    Scanned unended = Scan("%!PS-Adobe-3.0\n%%EndComments\nshowpage\n%%Trailer");
    EXPECT_EQ(unended.handler->region(Handler::kPS_Trailer).offset, -1) << "a trailer without a line end";
}

} // namespace

} // namespace post_script_handler_test
