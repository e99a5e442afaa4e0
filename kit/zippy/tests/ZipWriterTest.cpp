/*
 * Writes archives with the zip writer and has unzip, zipinfo and python3 judge them, down to
 * single header fields. Entries are added between BeginCreate and EndCreate, and each entry stream
 * must end before the next is added. A manual clock and a fixed time zone make the stored times
 * predictable. Further tests cover the empty archive, odd entry names, the messages raised on
 * misuse and the packing of dates into the MS-DOS form.
 */
#include "kit/zippy/ZipFileWriter.h"
#include "kit/zippy/tests/ZipTestSupport.h"

#include "platform/foundation/testing/ManualClockScope.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <random>

using namespace twk::zippy;
using ziptest::python;
using ziptest::quote;
using ziptest::readFile;
using ziptest::runCommand;

namespace {

// A fixed zone away from UTC, so a test can tell local time from UTC.
class FixedZone {
public:
    FixedZone()
    {
        // The value is copied before setenv can invalidate the pointer. The flag tells an unset
        // variable from an empty one, so the destructor can restore either state.
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
            had_ = true;
        }
        // In this notation the sign is reversed: -2 means two hours ahead of UTC. The C library
        // takes up the change through tzset, which is why the destructor calls it too.
        setenv("TZ", "PLC-2", 1);
        tzset();
    }
    ~FixedZone()
    {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// 2024-03-05 12:07:31 UTC, which is 14:07:31 in the fixed zone.
constexpr long kMoment = 1709640451;

void setClockTo(ns::testing::ManualClockScope& scope, long secondsSince1970)
{
    scope.clock().advanceTo(ns::Clock::TimePoint(std::chrono::seconds(secondsSince1970)));
}

std::string randomBytes(std::size_t n, unsigned seed)
{
    std::minstd_rand random(seed);
    std::string s(n, '\0');
    for (auto& c : s) {
        // Six random bits in each byte let deflate save about a quarter at best, so 200000 bytes
        // still shrink visibly.
        c = char(random() & 0x3F); // compressible, but not trivially
    }
    return s;
}

// The assertion leaves only this helper on a short write; the calling test goes on.
void writeAll(const WriteStreamPtr& s, const std::string& bytes)
{
    ASSERT_EQ(s->WriteBytes(bytes.data(), bytes.size()), bytes.size());
}

class ZipWriterTest : public ziptest::TempDirTest {};

TEST_F(ZipWriterTest, ArchivePassesUnzipZipinfoAndPythonByteForByte)
{
    // Zone and clock are set before the first entry is added, since the entries' times are checked
    // below.
    FixedZone zone;
    ns::testing::ManualClockScope clock;
    setClockTo(clock, kMoment);

    const std::string mimetype = "application/vnd.pelloc.project";
    const std::string big = randomBytes(200000, 1);
    const std::string text = "pages and pages of text\n";
    const std::string archive = path("out.zip");
    {
        ZipFileWriterPtr writer = CreateZipFileWriter();
        writer->BeginCreate(OpenFileWriteStream(archive));
        // The stream is a temporary, so it is released at the end of the statement and the entry
        // is complete before the next AddSubStream.
        writeAll(writer->AddSubStream("mimetype", false, -1, 0, nullptr, 0, nullptr, 0), mimetype);
        writeAll(writer->AddSubStream("pages/a.bin", true, -1, 0, nullptr, 0, nullptr, 0), big);
        // A folder is an entry whose name ends in a slash and which gets no bytes.
        writer->AddSubStream("pages/sub/", false, -1, 0, nullptr, 0, nullptr, 0);
        // One extra record, low byte first: id 0x1234, length 2, data "hi". The comment length of
        // 9 leaves out the terminating zero.
        const char extra[] = {'\x34', '\x12', 2, 0, 'h', 'i'};
        const char comment[] = "a comment";
        writeAll(writer->AddSubStream("notes.txt", true, 9, 0, extra, sizeof extra, comment, 9), text);
        writer->EndCreate();
    }
    ziptest::writeFile(path("src/mimetype"), mimetype);
    ziptest::writeFile(path("src/pages/a.bin"), big);
    ziptest::writeFile(path("src/notes.txt"), text);

    auto tested = runCommand("unzip -t " + quote(archive) + " 2>&1");
    EXPECT_EQ(tested.status, 0) << tested.output;
    EXPECT_THAT(tested.output, ::testing::HasSubstr("No errors detected"));

    auto info = runCommand("zipinfo -v " + quote(archive) + " 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_THAT(info.output, ::testing::HasSubstr("minimum software version required to extract:   2.0"));
    EXPECT_THAT(info.output, ::testing::HasSubstr("compression method:                             none (stored)"));
    EXPECT_THAT(info.output, ::testing::HasSubstr("compression method:                             deflated"));
    // No data descriptor follows the entries, so a reader finds sizes and checksum in the local
    // header.
    EXPECT_THAT(info.output, ::testing::HasSubstr("extended local header:                          no"));
    // MS-DOS times count in steps of two seconds, so 31 is stored as 30. The hour of 14 shows that
    // local time is written, not UTC.
    EXPECT_THAT(info.output, ::testing::HasSubstr("2024 Mar 5 14:07:30"));

    // The flags must be exactly 0x0800, the mark for UTF-8 names. The first entry has no local
    // extra field, so "mimetype" stands at byte 30 and its content at 30 + 8 = 38. The extra field
    // of notes.txt must appear in the central directory but not in its local header.
    auto checked = python(R"(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
src = sys.argv[2]
names = [i.filename for i in z.infolist()]
assert names == ["mimetype", "pages/a.bin", "pages/sub/", "notes.txt"], names
for i in z.infolist():
    assert i.flag_bits == 0x0800, (i.filename, hex(i.flag_bits))
    assert i.create_version == 20 and i.extract_version == 20 and i.create_system == 0
    assert i.date_time == (2024, 3, 5, 14, 7, 30), i.date_time
    assert i.compress_type == (8 if i.filename.endswith(("a.bin", "notes.txt")) else 0)
    data = z.read(i)
    assert zlib.crc32(data) == i.CRC
    if not i.filename.endswith("/"):
        assert data == open(src + "/" + i.filename, "rb").read(), i.filename
notes = z.getinfo("notes.txt")
assert notes.comment == b"a comment" and notes.extra == b"\x34\x12\x02\x00hi", (notes.comment, notes.extra)
raw = open(sys.argv[1], "rb").read()
m = z.getinfo("mimetype")
assert m.header_offset == 0
assert raw[30:38] == b"mimetype" and raw[38:38 + m.file_size] == open(src + "/mimetype", "rb").read()
assert int.from_bytes(raw[28:30], "little") == 0
n = notes.header_offset
assert int.from_bytes(raw[n + 28:n + 30], "little") == 0, "extra field in the local header"
assert z.getinfo("pages/a.bin").compress_size < 200000
print("ok")
)",
                          quote(archive) + " " + quote(path("src")));
    // A failed assertion would print a traceback in place of this text.
    EXPECT_EQ(checked.output, "ok\n");
}

TEST_F(ZipWriterTest, EmptyArchiveIsTheBareEndRecord)
{
    const std::string archive = path("empty.zip");
    {
        ZipFileWriterPtr writer = CreateZipFileWriter();
        writer->BeginCreate(OpenFileWriteStream(archive));
        writer->EndCreate();
    }
    // The length is given because the text contains zero bytes: without it the string would end
    // after the four signature bytes. The other 18 bytes are all zero.
    const std::string expected("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    EXPECT_EQ(readFile(archive), expected);
    EXPECT_EQ(python("import zipfile,sys; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))", archive).output, "0\n");
}

TEST_F(ZipWriterTest, EntryEdgeCases)
{
    ns::testing::ManualClockScope clock; // 1970, before the MS-DOS epoch
    const std::string archive = path("edge.zip");
    {
        ZipFileWriterPtr writer = CreateZipFileWriter();
        writer->BeginCreate(OpenFileWriteStream(archive));
        // Nothing is written to either of these two entries. Stored, that takes 0 bytes; deflated,
        // it still takes 2, the size of an empty deflate stream.
        writer->AddSubStream("empty-stored", false, -1, 0, nullptr, 0, nullptr, 0);
        writer->AddSubStream("empty-deflated", true, -1, 0, nullptr, 0, nullptr, 0);
        // One leading slash is dropped from a name, not all of them: "/a/b" becomes "a/b", but
        // "//c" becomes "/c".
        writeAll(writer->AddSubStream("/a/b", false, -1, 0, nullptr, 0, nullptr, 0), "x");
        writeAll(writer->AddSubStream("//c", false, -1, 0, nullptr, 0, nullptr, 0), "y");
        // Within one new archive a repeated name does not replace the first entry; both are kept
        // and stay readable.
        writeAll(writer->AddSubStream("twice", false, -1, 0, nullptr, 0, nullptr, 0), "1");
        writeAll(writer->AddSubStream("twice", true, -1, 0, nullptr, 0, nullptr, 0), "2");
        writeAll(writer->AddSubStream("gone", false, -1, 0, nullptr, 0, nullptr, 0), "3");
        // Deleting also works on an entry just added, and an unknown name is ignored without
        // raising.
        writer->DeleteSubFile("gone");
        writer->DeleteSubFile("never there");
        writer->EndCreate();
    }
    // The end record is the last 22 bytes, so -14 is its offset 8, where the two entry counts
    // stand. Seven entries were added and one deleted, which leaves 6.
    auto checked = python(R"(
import sys, zipfile, struct
raw = open(sys.argv[1], "rb").read()
z = zipfile.ZipFile(sys.argv[1])
infos = z.infolist()
print([i.filename for i in infos])
s, d = z.getinfo("empty-stored"), z.getinfo("empty-deflated")
print(s.file_size, s.compress_size, s.CRC, d.file_size, d.compress_size, d.CRC)
print(struct.unpack("<HH", raw[-14:-10]))
# MS-DOS time and date of the first local header
print(struct.unpack("<HH", raw[10:14]))
print([z.read(i) for i in infos if i.filename == "twice"])
)",
                          archive);
    // The pair (0, 0) is the time and date stored for a moment that MS-DOS cannot express.
    EXPECT_EQ(checked.output, "['empty-stored', 'empty-deflated', 'a/b', '/c', 'twice', 'twice']\n"
                              "0 0 0 0 2 0\n"
                              "(6, 6)\n"
                              "(0, 0)\n"
                              "[b'1', b'2']\n");
}

TEST_F(ZipWriterTest, MisuseAndOverflowRaise)
{
    // Turns a call into text: the message of the exception it raised, or "none" if it returned.
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "none";
    };
    EXPECT_EQ(message([&] { OpenFileWriteStream(path("no/such/folder/x.zip")); }), "Failed to open file");
    EXPECT_EQ(message([&] { OpenFileReadStream(path("missing")); }), "Failed to open file");

    ZipFileWriterPtr writer = CreateZipFileWriter();
    writer->BeginCreate(OpenFileWriteStream(path("a.zip")));
    EXPECT_EQ(message([&] { writer->BeginCreate(OpenFileWriteStream(path("b.zip"))); }),
              "Logic error: Invalid call to BeginCreate");
    {
        // Kept in a variable so that the entry stays open, which makes the next AddSubStream a
        // misuse.
        WriteStreamPtr entry = writer->AddSubStream("x", false, -1, 0, nullptr, 0, nullptr, 0);
        EXPECT_EQ(message([&] { writer->AddSubStream("y", false, -1, 0, nullptr, 0, nullptr, 0); }),
                  "Logic error: invalid call to AddSubStream");
        // Ending the entry behind the stream's back succeeds once; the stream's own Close then
        // finds no open entry and raises.
        EXPECT_EQ(message([&] { static_cast<ZipFileWriterImpl*>(writer.get())->FinalizeStream(0, 0); }), "none");
        EXPECT_EQ(message([&] { entry->Close(); }), "Logic error: invalid call to FinalizeStream");
    }
    // Zip stores the length of a name in 16 bits, so 65535 is the limit. The refused name leaves
    // no entry open, and "z" can be added right after it.
    EXPECT_EQ(message([&] { writer->AddSubStream(std::string(70000, 'n'), false, -1, 0, nullptr, 0, nullptr, 0); }),
              "Entry name too long for the zip format");
    WriteStreamPtr deflated = writer->AddSubStream("z", true, -1, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(deflated->Mark(), 0);
    deflated->Close();
    writer->EndCreate();
}

TEST(ZipDateTest, MSDOSDateAndTime)
{
    // The date packs year - 1980, month and day as 7, 4 and 5 bits, the time packs hour, minute
    // and half the seconds as 5, 6 and 5. So 1980-01-01 is (1 << 5) | 1 = 0x21, second 59 becomes
    // 29, and 2107 is the last year because 1980 + 127 fills the seven bits.
    struct Case {
        DateAndTime in;
        bool valid;
        std::uint16_t date, time;
    } cases[] = {
        {{1980, 1, 1, 0, 0, 0}, true, 0x21, 0},
        {{2024, 3, 5, 14, 7, 31},
         true,
         std::uint16_t((44 << 9) | (3 << 5) | 5),
         std::uint16_t((14 << 11) | (7 << 5) | 15)},
        {{2107, 12, 31, 23, 59, 59},
         true,
         std::uint16_t((127 << 9) | (12 << 5) | 31),
         std::uint16_t((23 << 11) | (59 << 5) | 29)},
        {{1979, 12, 31, 23, 59, 59}, false, 0, 0},
        {{2000, 13, 1, 0, 0, 0}, false, 0, 0},
        {{2000, 0, 1, 0, 0, 0}, false, 0, 0},
        {{2000, 1, 1, 24, 0, 0}, false, 0, 0},
        {{2000, 1, 1, 0, 60, 0}, false, 0, 0},
        {{2000, 1, 1, 0, 0, 60}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 7 shows that a refused date sets both results to 0 and does not leave them
        // untouched.
        std::uint16_t date = 7, time = 7;
        EXPECT_EQ(DateAndTimeToDOSDateAndTime(c.in, date, time), c.valid) << c.in.year << "-" << c.in.month;
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
}

} // namespace
