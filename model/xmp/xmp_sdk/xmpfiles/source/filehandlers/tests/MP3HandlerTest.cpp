/*
 * Exercises the MP3 handler and its ID3 helpers, partly on tags held in memory and partly on files
 * on disk. The free functions build frames and tags byte by byte, so a test can place a wrong
 * size, version or flag exactly where it wants one. The fixture makes real MP3s with ffmpeg and
 * hands results to mutagen, ffmpeg, ExifTool and eyeD3, so the handler's output is judged by other
 * programs as well as by its own reader. A typical test writes a file, updates its XMP, then
 * checks three things: the frames, the tag size, and that the audio bytes are unchanged.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MP3_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace mp3_handler_test {

using namespace phototest;
using namespace ID3_Support;

using namespace std::string_literals;

namespace {

// Runs for its side effect during static initialisation, before any test starts. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Big-endian, as ID3v2.3 stores its frame sizes. The braces select the initializer-list
// constructor, so zero bytes are kept as characters.
std::string BE32(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Seven bits per byte with the top bit clear: 300 is 2 * 128 + 44, so it becomes 00 00 02 2C. Tag
// sizes use this form in versions 2.3 and 2.4 alike, frame sizes only in 2.4.
std::string Synchsafe(uint32_t value)
{
    return BE32(Uns32ToSynchsafe(value));
}

// A 2.3 or 2.4 frame, and a tag of frames with padding.
std::string Frame(const std::string& id, const std::string& body, int major = 3)
{
    // The size counts the body alone, not the ten header bytes of id, size and two zero flag
    // bytes. "TIT2" with the four-byte body "\0Old" therefore takes 14 bytes, a number the layout
    // cases below rely on.
    return id + (major == 4 ? Synchsafe(uint32_t(body.size())) : BE32(uint32_t(body.size()))) + std::string(2, '\0') +
           body;
}

// The two zero bytes after the major version are the revision and the flags, at offsets 4 and 5;
// some tests overwrite them afterwards. The size leaves out the ten-byte tag header, so the whole
// tag is 10 + frames + padding bytes long.
std::string ID3Tag(const std::string& frames, size_t padding, int major = 3)
{
    return std::string("ID3") + char(major) + std::string(2, '\0') + Synchsafe(uint32_t(frames.size() + padding)) +
           frames + std::string(padding, '\0');
}

// Four MPEG audio frames of silence-like bytes: what must never change.
const std::string kAudio = [] {
    // Each frame is a 4-byte header and 413 filler bytes. That makes 417, the length the header
    // itself implies (144 * 128000 / 44100, rounded down), and 1668 bytes in all. The filler
    // letter differs from frame to frame, so audio that was shifted or reordered would not compare
    // equal.
    std::string audio;
    for (int i = 0; i < 4; ++i)
        audio += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, char('a' + i));
    return audio;
}();

class MP3Test : public PhotoTest {
protected:
    // One second of a sine tone; the options choose which tags ffmpeg writes. With "-v error"
    // ffmpeg prints only problems, so empty output is the sign of success.
    std::string FfmpegMP3(const std::string& name, const std::string& options)
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame " + options + " " +
                     ns::testing::shellQuoted(path)),
                  "");
        return path;
    }

    // mutagen's ID3 frames, "ID=text" a line in key order.
    std::string MutagenID3(const std::string& path)
    {
        // translate=False keeps mutagen from turning the frames into their 2.4 equivalents, so
        // TYER, TDAT and TIME show up as they are in the file. A PRIV frame has no text and is
        // listed by owner and data length; TSSE, the encoder's name, is skipped.
        const std::string script =
            "import sys\n"
            "from mutagen.id3 import ID3\n"
            "t=ID3(sys.argv[1],translate=False)\n"
            "out=['version=%d.%d' % t.version[:2]]\n"
            "for k in sorted(t.keys()):\n"
            "  f=t[k]\n"
            "  if k.startswith('PRIV'): out.append('PRIV:'+f.owner+'='+str(len(f.data))); continue\n"
            "  if k.startswith('TSSE'): continue\n"
            "  out.append(k+'='+'|'.join(str(x) for x in f.text))\n"
            "sys.stdout.buffer.write(('\\n'.join(out)+'\\n').encode('utf8'))\n";
        const std::string scriptPath = Path("id3.py");
        WriteFile(scriptPath, script);
        return Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                  ns::testing::shellQuoted(path));
    }

    // The bytes after the ID3v2 tag and before an ID3v1 tag, by python.
    std::string AudioMD5(const std::string& path)
    {
        // The tag's size is decoded from its four seven-bit bytes, plus 10 for the header. The
        // script prints the digest and then that size, so callers comparing audio across an update
        // take just the first 32 characters: the size may rightly change.
        const std::string script = "import sys,hashlib\n"
                                   "b=open(sys.argv[1],'rb').read()\n"
                                   "s=0\n"
                                   "if b[:3]==b'ID3': s=10+((b[6]<<21)|(b[7]<<14)|(b[8]<<7)|b[9])\n"
                                   "e=len(b)-128 if b[-128:-125]==b'TAG' else len(b)\n"
                                   "print(hashlib.md5(b[s:e]).hexdigest(), s)\n";
        const std::string scriptPath = Path("audio.py");
        WriteFile(scriptPath, script);
        return Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                  ns::testing::shellQuoted(path));
    }
};

// Covers the conversions without a file on disk. There is no fixture here, so the test initialises
// the toolkit's globals itself.
TEST(ID3Support, GenresAndFramesFollowTheirRules)
{
    ASSERT_TRUE(InitializeGlobals());
    struct Genre {
        const char* id3;
        const char* xmp;
    };
    // A number in brackets becomes its genre name and any text after it a second entry. A number
    // with no name, such as 200, stays as written, and blanks around plain text are trimmed.
    for (const Genre& g : {Genre{"(17)", "Rock"}, Genre{"(17)Live", "Rock; Live"}, Genre{"(200)", "(200)"},
                           Genre{"(RX)", "Remix"}, Genre{" Jazzy ", "Jazzy"}}) {
        std::string out;
        GenreUtils::ConvertGenreToXMP(g.id3, &out);
        EXPECT_EQ(out, g.xmp) << g.id3;
    }
    // The way back is not a strict mirror: names without a number are joined by a blank, so
    // "Jazzy; Live" gives "Jazzy Live" and the boundary between the two is lost.
    for (const Genre& g : {Genre{"(17)Live", "Rock; Live"}, Genre{"(RX)", "Remix"}, Genre{"(17)", "Rock"},
                           Genre{"Jazzy Live", "Jazzy; Live"}}) {
        std::string out;
        GenreUtils::ConvertGenreToID3(g.xmp, &out);
        EXPECT_EQ(out, g.id3) << g.xmp;
    }

    struct Value {
        const char* name;
        std::string id;
        std::string body;
        bool taken;
        std::string text;
    };
    // The first body byte gives the encoding: 0 for Latin-1, 1 for UTF-16, 3 for UTF-8. A COMM
    // body goes on with a three-letter language, a description, a zero byte and the text. Bodies
    // with embedded zeros need an explicit length or the s suffix to survive. The UTF-8 literal is
    // split because "ca" are hex digits and would be swallowed by the escape before them.
    const Value values[] = {
        {"UTF-16 without a mark is big-endian", "TIT2", std::string("\1\0T\0i", 5), true, "Ti"},
        {"UTF-16 little-endian after its mark", "TIT2", std::string("\1\xFF\xFET\0i\0", 7), true, "Ti"},
        {"UTF-8 after its mark", "TIT2",
         "\3\xEF\xBB\xBF"
         "caf\xC3\xA9",
         true, "caf\xC3\xA9"},
        {"Latin-1", "TIT2", "\0caf\xE9"s, true, "caf\xC3\xA9"},
        {"a comment in English", "COMM", "\0engdesc\0Said"s, true, "Said"},
        {"a comment in French is ignored", "COMM", "\0fradesc\0Dit"s, false, ""},
        {"an iTunes comment is ignored", "COMM", "\0engiTunNORM\0 0000"s, false, ""},
        {"a copyright URL has no encoding byte", "WCOP", "http://example.org", true, "http://example.org"},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.name);
        xmpfiles::testing::MemoryIO stream(Frame(v.id, v.body));
        ID3v2Frame frame;
        // A frame that getFrameValue will ignore must still be read without trouble, so that the
        // frames behind it can be reached.
        ASSERT_GT(frame.read(&stream, 3), 0);
        std::string text;
        EXPECT_EQ(frame.getFrameValue(3, frame.id, &text), v.taken);
        if (v.taken) {
            EXPECT_EQ(text, v.text);
        }
    }

    // A 2.4 size with a top bit set, and a frame of 20 MiB.
    xmpfiles::testing::MemoryIO notSynchsafe("TIT2" + BE32(0x00000080) + std::string(2 + 200, '\0'));
    // Taken as a plain number, 0x80 is 128 and would fit in the 200 bytes that follow, so the top
    // bit is the only reason for the first error. The two failures carry different error ids, and
    // the test keeps them apart.
    ID3v2Frame frame;
    EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { (void)frame.read(&notSynchsafe, 4); }).GetID(), kXMPErr_InternalFailure);
    xmpfiles::testing::MemoryIO huge("TIT2" + BE32(20 * 1024 * 1024) + std::string(2, '\0'));
    EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { (void)frame.read(&huge, 3); }).GetID(), kXMPErr_BadFileFormat);

    // ID3v1: a genre of 255 reads as its number; a long title is cut to 30 Latin-1 bytes.
    std::string v1 = "TAG" + std::string(30, '\0') + std::string(30, '\0') + std::string(30, '\0') + "1999" +
                     std::string(28, '\0') + std::string("\0\7", 2) + "\xFF";
    xmpfiles::testing::MemoryIO withV1(std::string(200, 'x') + v1);
    SXMPMeta xmp;
    ASSERT_TRUE(ID3v1Tag::read(&withV1, &xmp));
    std::string value;
    ASSERT_TRUE(xmp.GetProperty(kXMP_NS_DM, "genre", &value, nullptr));
    EXPECT_EQ(value, "255");
    ASSERT_TRUE(xmp.GetProperty(kXMP_NS_DM, "trackNumber", &value, nullptr));
    EXPECT_EQ(value, "7");
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A title of forty characters, caf\xC3\xA9 ok.");
    xmp.SetProperty(kXMP_NS_DM, "genre", "Rock; Live");
    // Writes over the tag already at the end of the stream, so the new one again starts at 200,
    // behind the filler. Of the two genres only "Rock" can be held, as number 17.
    ID3v1Tag::write(&withV1, xmp);
    const std::string written = withV1.Bytes().substr(200);
    EXPECT_EQ(written.substr(3, 30), "A title of forty characters, c");
    EXPECT_EQ(XMP_Uns8(written[127]), 17);
}

// The old tag has only the fixed 30-byte Latin-1 title and one genre byte, so the writer has to
// simplify. These cases fix how: base letters, plain punctuation, a cut where no form exists, and
// 255 for a genre that is missing or has no number.
TEST(ID3Support, TheVersion1TagHoldsWhatLatin1CanAndNoGenreItWasNotGiven)
{
    ASSERT_TRUE(InitializeGlobals());
    struct Case {
        const char* name;
        const char* title;
        const char* genre; // nullptr: none
        std::string field;
        XMP_Uns8 genreByte;
    };
    const Case cases[] = {
        {"letters by their base letter",
         "\xC4\x8C"
         "e\xC5\xA1tina \xE2\x80\x93 \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         nullptr,
         "Cestina - L\xF3"
         "dz",
         255},
        {"Latin-1 kept as it is", "caf\xC3\xA9", "Rock", "caf\xE9", 17},
        {"cut before the first character with no form", "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC x", "Synthwave", "Tokyo ", 255},
        {"nothing when it starts so", "\xE6\x9D\xB1\xE4\xBA\xAC", nullptr, "", 255},
        {"ligatures and typographic punctuation", "Don\xE2\x80\x99t \xEF\xAC\x81nd\xE2\x80\xA6", "Blues",
         "Don't find...", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag starts out with a genre byte of 0, which means Blues. A writer that left the
        // byte alone would fail the cases that expect 255.
        xmpfiles::testing::MemoryIO stream(std::string(200, 'x') + "TAG" + std::string(125, '\0'));
        SXMPMeta xmp;
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", c.title);
        if (c.genre)
            xmp.SetProperty(kXMP_NS_DM, "genre", c.genre);
        ID3v1Tag::write(&stream, xmp);
        const std::string tag = stream.Bytes().substr(200);
        // The rest of the field must be zeros, so no remains of a longer form are left behind:
        // "Tokyo " is six bytes, its blank included, followed by 24 zeros.
        EXPECT_EQ(tag.substr(3, 30), c.field + std::string(30 - c.field.size(), '\0'));
        EXPECT_EQ(XMP_Uns8(tag[127]), c.genreByte);
    }
}

// The two tags of one file differ on purpose: ID3v2 carries the full title, while ID3v1 has the
// part that Latin-1 can express.
TEST_F(MP3Test, ASaveWithANonLatinTitleWritesNoStandInsAndNoBluesForMutagen)
{
    const std::string path = FfmpegMP3("plain.mp3", "-write_xing 0");
    UpdateXMP(path, [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default",
                             "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC");
    });
    // Parses just the last 128 bytes, so the ID3v2 frames cannot hide what the ID3v1 tag says. A
    // genre byte of 0 would show up here as a TCON line.
    const std::string script = "import sys\n"
                               "from mutagen.id3 import ParseID3v1\n"
                               "b=open(sys.argv[1],'rb').read()\n"
                               "f=ParseID3v1(b[-128:])\n"
                               "for k in sorted(f): print(k+'='+'|'.join(str(x) for x in f[k].text))\n";
    const std::string scriptPath = Path("v1.py");
    WriteFile(scriptPath, script);
    const std::string frames =
        Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " + ns::testing::shellQuoted(path));
    EXPECT_EQ(frames, "TIT2=L\xC3\xB3"
                      "dz\n")
        << "no (?) and no TCON of genre 0";
    EXPECT_NE(MutagenID3(path).find("TIT2=\xC5\x81\xC3\xB3"
                                    "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC\n"),
              std::string::npos);
}

// One set of properties goes into a 2.3 and a 2.4 tag and is read back by several programs. The
// versions differ in their date frames: 2.3 spreads the date over TYER, TDAT (day, then month) and
// TIME, while 2.4 uses TDRC alone.
TEST_F(MP3Test, FfmpegFilesTakeOurFramesForMutagen)
{
    struct Case {
        const char* name;
        const char* options;
        const char* dateFrames;
    };
    for (const Case& c : {Case{"v23.mp3", "-id3v2_version 3 -write_id3v1 1", "TDAT=0605\nTIME=0708\nTYER=2024\n"},
                          Case{"v24.mp3", "-id3v2_version 4", "TDRC=2024-05-06 07:08"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = FfmpegMP3(c.name, c.options);
        // Two measures are taken before the update: a digest of the stored audio bytes, and one of
        // what ffmpeg decodes from them. The second would also catch a tag that makes a decoder
        // start in the wrong place.
        const std::string audio = AudioMD5(path).substr(0, 32);
        const std::string media = Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f md5 -");
        UpdateXMP(path, [](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A title of forty characters, caf\xC3\xA9 ok.");
            xmp.SetProperty(kXMP_NS_DM, "genre", "Rock; Live");
            xmp.SetProperty(kXMP_NS_XMP, "CreateDate", "2024-05-06T07:08:09Z");
            xmp.SetProperty(kXMP_NS_DM, "partOfCompilation", "TRUE");
            xmp.SetProperty(kXMP_NS_DM, "logComment", "Said");
            xmp.SetProperty(kXMP_NS_XMP, "Label", "ours");
        });
        const std::string frames = MutagenID3(path);
        EXPECT_NE(frames.find("COMM::eng=Said\n"), std::string::npos) << frames;
        EXPECT_NE(frames.find("TCMP=1\n"), std::string::npos) << frames;
        EXPECT_NE(frames.find("TCON=(17)Live\n"), std::string::npos) << frames;
        EXPECT_NE(frames.find("TIT2=A title of forty characters, caf\xC3\xA9 ok.\n"), std::string::npos) << frames;
        // Each expected line is searched for without its line end, so a value may go on after it.
        // mutagen prints a blank where the stored time has a T.
        std::stringstream dates(c.dateFrames);
        for (std::string line; std::getline(dates, line);)
            EXPECT_NE(frames.find(line), std::string::npos) << frames;
        EXPECT_EQ(AudioMD5(path).substr(0, 32), audio);
        EXPECT_EQ(Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f md5 -"), media);
        // ID3v1 holds the title cut to 30 Latin-1 bytes.
        const std::string bytes = ReadFile(path);
        // 33 bytes are the "TAG" mark and the 30-byte title field. The cut falls before the
        // accented letter.
        EXPECT_EQ(bytes.substr(bytes.size() - 128, 33), "TAGA title of forty characters, c");
        // ExifTool finds the packet in the "PRIV" frame of the public-names copy.
        const std::string copy = Path(std::string("public-") + c.name);
        WriteFile(copy, xmpfiles::testing::ToPublicNames(bytes));
        EXPECT_EQ(Tag(ExifTool(copy), "XMP:Label"), "ours");
        const std::string eyed3 = Sh("eyeD3 --no-color " + ns::testing::shellQuoted(path));
        EXPECT_NE(eyed3.find("title: A title of forty characters, caf\xC3\xA9 ok."), std::string::npos) << eyed3;
        EXPECT_NE(eyed3.find("Rock (id 17)"), std::string::npos) << eyed3;
        const SXMPMeta back = ReadXMP(path);
        EXPECT_EQ(LangAlt(back, kXMP_NS_DC, "title"), "A title of forty characters, caf\xC3\xA9 ok.");
        EXPECT_EQ(Property(back, kXMP_NS_DM, "genre"), "Rock; Live");
        // Written as "TRUE", stored as TCMP=1, and read back in the lower-case spelling: the value
        // passes through the frame, so its original case does not survive.
        EXPECT_EQ(Property(back, kXMP_NS_DM, "partOfCompilation"), "true");
    }
}

TEST_F(MP3Test, TheRecordingTimeGivesTheCreateDateToItsPrecision)
{
    struct Case {
        const char* recorded; // the 2.4 recording time or the 2.3 day and month, Latin-1
        const char* created;  // xmp:CreateDate read back
    };
    // The result must be no more precise than the frame: "2024-01" stays a month and is not filled
    // up with a first day.
    for (const Case& c : {Case{"2024-01-06T07:08", "2024-01-06T07:08"}, Case{"2024-11-30", "2024-11-30"},
                          Case{"2024-01", "2024-01"}, Case{"2024", "2024"}}) {
        SCOPED_TRACE(c.recorded);
        const std::string path = Path("recorded.mp3");
        WriteFile(path, ID3Tag(Frame("TDRC", "\0"s + c.recorded, 4), 100, 4) + kAudio);
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "CreateDate"), c.created);
    }
    // Version 2.3 spreads it over the year and a day-and-month of two digits each.
    for (const Case& c : {Case{"0601", "2024-01-06"}, Case{"06x1", "2024"}}) {
        SCOPED_TRACE(c.recorded);
        const std::string path = Path("dated.mp3");
        // The zero encoding byte is joined on separately: written as one literal, "\02024" would
        // begin with the octal escape \020.
        WriteFile(path, ID3Tag(Frame("TYER", "\0"s + "2024") + Frame("TDAT", "\0"s + c.recorded), 100) + kAudio);
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "CreateDate"), c.created);
    }
}

TEST_F(MP3Test, OnlyTagsOfVersions2To4AndNoRevisionFFAreID3Tags)
{
    // The second version byte is never FF; a file claiming it, or a version outside 2.2 to 2.4, is refused rather
    // than read as a tag.
    struct Case {
        char major, revision;
        bool taken;
    };
    for (const Case& c : {Case{2, 0, true}, Case{3, 0, true}, Case{4, 5, true}, Case{1, 0, false}, Case{5, 0, false},
                          Case{3, '\xFF', false}}) {
        // One valid 2.3 file, of which only bytes 3 and 4 change. Refused cases still have the
        // same MPEG audio behind the tag, and accepted ones do not depend on the frame layout
        // matching the version.
        std::string file = ID3Tag(Frame("TIT2", "\0Old"s), 100) + kAudio;
        file[3] = c.major;
        file[4] = c.revision;
        xmpfiles::testing::MemoryIO stream(file);
        EXPECT_EQ(MP3_CheckFormat(kXMP_UnknownFile, "", &stream, nullptr), c.taken)
            << "2." << int(c.major) << "." << int(XMP_Uns8(c.revision));
    }
}

TEST_F(MP3Test, FramesAfterTheSmallestExtendedHeaderAreReadAndAShorterOneIsRefused)
{
    // 2.4 counts the size field in the header's size, 2.3 does not: six bytes are the least either can hold.
    struct Case {
        int major;
        uint32_t size; // as the header gives it
        bool read;
    };
    for (const Case& c :
         {Case{4, 6, true}, Case{3, 6, true}, Case{3, 10, true}, Case{4, 5, false}, Case{3, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + " " + std::to_string(c.size));
        // The bytes the extended header takes up in the file. A size of 6 means 6 bytes in version
        // 2.4 but 4 + 6 = 10 in 2.3. The title frame starts right behind them, so a reader that
        // mixed up the two rules would be four bytes off and miss it.
        const size_t whole = c.major == 4 ? c.size : c.size + 4;
        std::string extended = (c.major == 4 ? Synchsafe(c.size) : BE32(c.size)) + std::string(1, '\x01');
        // The size field and one flag byte, five bytes, are already there; the maximum keeps the
        // resize from cutting them off.
        extended.resize(std::max<size_t>(whole, extended.size()), '\0');
        std::string file = ID3Tag(extended + Frame("TIT2", "\0Extended"s, c.major), 100, c.major) + kAudio;
        file[5] = char(0x40); // the extended header flag
        const std::string path = Path("extended.mp3");
        WriteFile(path, file);
        XMPFiles reader;
        bool opened = false;
        try {
            opened = reader.OpenFile(path.c_str(), kXMP_MP3File, kXMPFiles_OpenForRead);
        } catch (const XMP_Error&) {
            // A refused header surfaces as the open's error; it is what the case checks.
        }
        SXMPMeta xmp;
        const bool got = opened && reader.GetXMP(&xmp, nullptr, nullptr, nullptr);
        // A case counts as read only if the title itself comes through. A failed open, an
        // exception and a missing title all count as refused.
        EXPECT_EQ(got && LangAlt(xmp, kXMP_NS_DC, "title") == "Extended", c.read);
    }
}

// The packet after the frame's "XMP\0" mark, to its frame's last byte, with no padding to spare.
TEST_F(MP3Test, TheXMPFramesPacketIsReadToItsLastByte)
{
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>audio/mpeg</dc:format></rdf:Description></rdf:RDF>"
        "</x:xmpmeta><?xpacket end='r'?>";
    const std::string path = Path("packet.mp3");
    // The packet fills its frame exactly, and the tag's zero padding follows at once. Reading one
    // byte too few would lose the closing bracket, one too many would add a zero.
    WriteFile(path, ID3Tag(Frame("PRIV", "XMP\0"s + packet), 16) + kAudio);
    XMPFiles reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), kXMP_MP3File, kXMPFiles_OpenForRead));
    SXMPMeta xmp;
    XMP_StringPtr text = nullptr;
    XMP_StringLen length = 0;
    XMP_PacketInfo info;
    ASSERT_TRUE(reader.GetXMP(&xmp, &text, &length, &info));
    // The text is built from the pointer and the length together, so stray zeros at the end would
    // count as a difference.
    EXPECT_EQ(std::string(text, length), packet);
    EXPECT_EQ(info.length, XMP_Int32(packet.size()));
}

// Covers the choice between rewriting a tag in its old space and moving the audio to make or save
// room, then some unusual tags. Sizes are worked out from the bytes on disk, not asked of the
// handler.
TEST_F(MP3Test, TagsGrowInPlaceOrMoveTheAudio)
{
    struct Case {
        const char* name;
        std::string file;
        bool named;        // opened with the format named
        long long tagSize; // after the update; -1 for a moved tag
    };
    const std::string v1 = "TAG" + std::string(125, '\0');
    // 4024 is 10 for the tag header, 14 for the old title frame and 4000 of padding; staying in
    // place means keeping exactly that size. The third tag is 20000 bytes in all, too roomy for
    // the new frames, so it is rewritten smaller.
    const Case cases[] = {
        {"no tag at all", kAudio, true, -1},
        {"frames that fit", ID3Tag(Frame("TIT2", "\0Old"s), 4000) + kAudio, false, 4024},
        {"a big tag shrinks", ID3Tag(Frame("TIT2", "\0Old"s), 20000 - 10 - 14) + kAudio, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("layout.mp3");
        WriteFile(path, c.file);
        XMPFiles file;
        ASSERT_TRUE(file.OpenFile(path.c_str(), c.named ? kXMP_MP3File : kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        SXMPMeta xmp;
        // The result is ignored, since a file with no tag has no metadata to give; xmp then simply
        // stays empty.
        file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        xmp.SetProperty(kXMP_NS_XMP, "Label", "laid out");
        file.PutXMP(xmp);
        file.CloseFile();
        const std::string after = ReadFile(path);
        ASSERT_EQ(after.substr(0, 3), "ID3");
        // These bytes have their top bit clear, so they are never negative, even where char is
        // signed. The frame sizes further down use all eight bits and do need the casts.
        const long long tagSize = 10 + ((after[6] << 21) | (after[7] << 14) | (after[8] << 7) | after[9]);
        if (c.tagSize < 0) {
            EXPECT_LT(tagSize, 20000);
        }
        // A moved tag has its frames and 2048 bytes of padding.
        long long frames = 0;
        // Walks from frame to frame until a zero byte, where the padding starts, or until no room
        // is left for another frame header.
        for (size_t at = 10; at + 10 <= size_t(tagSize) && after[at] != 0;) {
            const long long size = (XMP_Uns8(after[at + 4]) << 24) | (XMP_Uns8(after[at + 5]) << 16) |
                                   (XMP_Uns8(after[at + 6]) << 8) | XMP_Uns8(after[at + 7]);
            frames += 10 + size;
            at += size_t(10 + size);
        }
        EXPECT_EQ(tagSize, c.tagSize > 0 ? c.tagSize : 10 + frames + 2048);
        EXPECT_EQ(after.substr(size_t(tagSize), kAudio.size()), kAudio);
        EXPECT_EQ(after.size(), size_t(tagSize) + kAudio.size() + 128); // an ID3v1 tag appended
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "laid out");
    }

    // The new frames stay in place while they fit in the old tag with at most 8 KiB to spare; one byte past either
    // edge moves the audio. The frames' size is the one a moved tag shows, whatever the old padding was.
    {
        // Builds a tag with the given padding, updates it and returns the whole size of the new
        // tag. The audio is located from the end of the file, before the 128-byte ID3v1 tag,
        // because its start depends on whether it moved.
        const auto update = [&](size_t padding) {
            const std::string path = Path("edge.mp3");
            WriteFile(path, ID3Tag(Frame("TIT2", "\0Old"s), padding) + kAudio);
            UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "edge"); });
            const std::string after = ReadFile(path);
            EXPECT_EQ(after.substr(after.size() - 128 - kAudio.size(), kAudio.size()), kAudio);
            return 10LL + ((after[6] << 21) | (after[7] << 14) | (after[8] << 7) | after[9]);
        };
        // 30000 bytes of padding are far over the limit, so this update is sure to move the audio,
        // and the frames' size follows from the result.
        const long long frames = update(30000) - 10 - 2048; // moved: the frames and 2048 bytes of padding
        ASSERT_GT(frames, 0);
        const struct {
            long long oldTag;
            bool moves;
        } edges[] = {{frames + 9, true}, {frames + 10, false}, {frames + 8192, false}, {frames + 8193, true}};
        // If the frames took 5000 bytes, old tags of 5010 and 13192 bytes would keep their size,
        // while 5009 and 13193 would both become 5000 + 10 + 2048 = 7058. The upper limit is
        // measured on the whole old tag, header included.
        for (const auto& edge : edges) {
            SCOPED_TRACE(edge.oldTag - frames);
            // Takes off the tag header and the old title frame to get the padding that makes the
            // old tag exactly oldTag bytes long.
            EXPECT_EQ(update(size_t(edge.oldTag - 10 - 14)), edge.moves ? frames + 10 + 2048 : edge.oldTag);
        }
    }

    // A tag that claims more bytes than the file holds ends with the file when the audio moves.
    {
        const std::string path = Path("short.mp3");
        const std::string tag = ID3Tag(Frame("TIT2", "\0Old"s), 0);
        // Replaces the four size bytes at offset 6. The file is only 24 bytes long but claims a
        // tag of 90010.
        WriteFile(path, tag.substr(0, 6) + Synchsafe(90000) + tag.substr(10));
        UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "ended"); });
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "ended");
    }

    // Two titles: the second is read, and the first is gone after an update.
    const std::string path = Path("two.mp3");
    WriteFile(path, ID3Tag(Frame("TIT2", "\0First"s) + Frame("TIT2", "\0Second"s), 100) + kAudio);
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Second");
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "again"); });
    EXPECT_EQ(MutagenID3(path).find("First"), std::string::npos);
    // ID3v1 is read only when there are no ID3v2 frames.
    const std::string withV1 = "TAG" + std::string("Old one") + std::string(118, '\0');
    // A single album frame is enough to shut out the ID3v1 title, even though the ID3v2 tag has no
    // title of its own. The next file has a tag of padding alone, and there the old title does
    // come through.
    WriteFile(path, ID3Tag(Frame("TALB", "\0Album"s), 100) + kAudio + withV1);
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "<none>");
    WriteFile(path, ID3Tag("", 100) + kAudio + withV1);
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Old one");
}

// The file must stay byte for byte the same when a safe update runs out of room, and no temporary
// file may stay behind.
TEST_F(MP3Test, ASafeWriteFailingHalfWayLeavesTheFileAsItWas)
{
    // A grown tag moves the audio; the copy fits under the limit, the moved file does not.
    const std::string path = FfmpegMP3("safe.mp3", "-id3v2_version 3");
    const std::string original = ReadFile(path);
    // The 20000-character label cannot fit into the 1000 bytes left above the original size, so
    // the write must fail. The callback reports its outcome as text, and an error arrives as its
    // id.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() + 1000), [&]() -> std::string {
        try {
            XMPFiles file;
            if (!file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return "not opened";
            SXMPMeta xmp;
            file.GetXMP(&xmp, nullptr, nullptr, nullptr);
            xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(20000, 'x').c_str());
            file.PutXMP(xmp);
            file.CloseFile(kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            return std::to_string(error.GetID());
        }
    });
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_NE(report.text, "closed");
    EXPECT_NE(report.text, "not opened");
    EXPECT_EQ(ReadFile(path), original);
    std::vector<std::string> names;
    // The directory listing has to show the MP3 alone. The mutagen and digest helpers save their
    // scripts in the test's directory, so calling them in this test would break the comparison.
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"safe.mp3"});
}

} // namespace

} // namespace mp3_handler_test
