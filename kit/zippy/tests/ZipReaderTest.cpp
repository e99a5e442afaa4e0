/*
 * Checks the zip reader against archives made by zip and python3, with unzip -p as the judge when
 * whole archives are compared. A test builds its files in its own temporary folder, opens the
 * archive through openReader and drains entry streams with readAll. Damaged archives come from
 * changing or cutting a good one, so a refusal can be tied to that damage. A reader hands out one
 * entry stream at a time, so a stream has to be released before the next one is opened.
 */
#include "kit/zippy/ZipFileReader.h"
#include "kit/zippy/tests/ZipTestSupport.h"

#include <gmock/gmock.h>

#include <random>

using namespace twk::zippy;
using ziptest::python;
using ziptest::quote;
using ziptest::readFile;
using ziptest::runCommand;

namespace {

// Reads until ReadBytes returns 0, which marks the end; a short read only means less was
// delivered. With full reads, a 5000 byte entry arrives as six blocks of 777 and one of 338.
std::string readAll(const ReadStreamPtr& s)
{
    std::string out;
    char buffer[777];
    while (std::size_t n = s->ReadBytes(buffer, sizeof buffer)) {
        out.append(buffer, n);
    }
    return out;
}

// Gives a null pointer when Open refuses the archive, so callers assert on the result before they
// use it.
ZipFileReaderPtr openReader(const std::string& archive)
{
    ZipFileReaderPtr reader = CreateZipFileReader();
    if (!reader->Open(OpenFileReadStream(archive))) {
        return {};
    }
    return reader;
}

class ZipReaderTest : public ziptest::TempDirTest {
protected:
    void makeSourceTree()
    {
        // The fixed seed gives the same bytes on every run. Forty different values leave deflate
        // something to save, while 150000 bytes need many calls of ReadBytes.
        std::minstd_rand random(7);
        std::string noise(150000, '\0');
        for (auto& c : noise) {
            c = char(random() % 40);
        }
        ziptest::writeFile(path("src/a.png"), noise);
        ziptest::writeFile(path("src/b.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>\n");
        ziptest::writeFile(path("src/deep/c.txt"), std::string(5000, 'c'));
        ziptest::writeFile(path("src/empty"), "");
    }

    // Every entry streamed by our reader equals what unzip -p prints for it.
    void expectEntriesMatchUnzip(const std::string& archive, std::size_t expectedFiles)
    {
        ZipFileReaderPtr reader = openReader(archive);
        ASSERT_TRUE(reader) << archive;
        // Counted so that an archive whose entries went missing cannot pass by comparing nothing.
        std::size_t files = 0;
        for (std::size_t i = 0; i < reader->GetFileCount(); ++i) {
            std::string name;
            IZipFileReader::Data data;
            ASSERT_TRUE(reader->GetNthFile(i, name, &data));
            // Folder entries have no content to compare. zip -r stores "deep/" beside the four
            // files, and the expected count leaves it out.
            if (!name.empty() && name.back() == '/') {
                continue;
            }
            // The stream lives inside the loop body, so it is released before the next entry is
            // opened.
            ReadStreamPtr entry = reader->OpenSubStream(name);
            ASSERT_TRUE(entry) << name;
            auto expected = runCommand("unzip -p " + quote(archive) + " " + quote(name));
            ASSERT_EQ(expected.status, 0);
            EXPECT_EQ(readAll(entry), expected.output) << name;
            ++files;
        }
        EXPECT_EQ(files, expectedFiles);
    }
};

TEST_F(ZipReaderTest, ReadsArchivesOfZipAndPipeAndPython)
{
    makeSourceTree();
    // zip -r: the local extra fields differ in length from the central ones.
    ASSERT_EQ(runCommand("cd " + quote(path("src")) + " && zip -q -r ../r.zip .").status, 0);
    expectEntriesMatchUnzip(path("r.zip"), 4);
    // zip to a pipe: data descriptors, sizes 0 in the local headers.
    ASSERT_EQ(
        runCommand("cd " + quote(path("src")) + " && zip -q - a.png b.svg deep/c.txt empty | cat > ../p.zip").status,
        0);
    // Byte 6 is the low byte of the flags in the first local header, and bit 3 announces a data
    // descriptor. Without this check the test could pass on an archive that never exercises that
    // form.
    ASSERT_EQ(readFile(path("p.zip"))[6] & 8, 8) << "expected a data descriptor";
    expectEntriesMatchUnzip(path("p.zip"), 4);

    // The end record takes 22 bytes before its comment, so it starts 22, 65, 66, 67 and 65022
    // bytes before the end of the file. The reader has to find it at each distance.
    for (int length : {0, 43, 44, 45, 65000}) {
        std::string archive = path("c" + std::to_string(length) + ".zip");
        // A ZipInfo passed to writestr brings its own method, stored by default, so the archive
        // mixes a deflated and a stored entry.
        auto made = python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2] + "/a.png", "a.png")
    z.writestr(zipfile.ZipInfo("stored.txt"), b"stored bytes")
    z.comment = b"c" * int(sys.argv[3])
)",
                           quote(archive) + " " + quote(path("src")) + " " + std::to_string(length));
        ASSERT_EQ(made.status, 0) << made.output;
        SCOPED_TRACE(length);
        expectEntriesMatchUnzip(archive, 2);
    }

    // An end signature inside the comment whose own length does not reach the end is passed over.
    ASSERT_EQ(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("real", b"real entry")
    z.comment = b"PK\x05\x06" + bytes(18) + b"tail"
)",
                     quote(path("fake.zip")))
                  .status,
              0);
    // The comment is 26 bytes long. The false record in it takes 22 and gives a comment length of
    // 0, so it would end four bytes short of the file's end. Taking it for the real one would show
    // an archive with no entries.
    ZipFileReaderPtr fake = openReader(path("fake.zip"));
    ASSERT_TRUE(fake);
    ASSERT_EQ(fake->GetFileCount(), 1u);
    EXPECT_EQ(readAll(fake->OpenSubStream("real")), "real entry");
}

TEST_F(ZipReaderTest, RefusesWhatIsNotAZipArchive)
{
    // In method12.zip only the second central record is changed, by writing 12 to its method field
    // at offset 10. In cenoffset.zip the end record's field at offset 16 places the central
    // directory far beyond the file. nopk.zip loses just its first two bytes, and empty.zip is a
    // bare end record.
    ASSERT_EQ(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/ok.zip", "w") as z:
    z.writestr("one", b"1")
    z.writestr("two", b"22")
raw = bytearray(open(sys.argv[1] + "/ok.zip", "rb").read())
cen = raw.find(b"PK\x01\x02", raw.find(b"PK\x01\x02") + 1)
raw[cen + 10:cen + 12] = (12).to_bytes(2, "little")
open(sys.argv[1] + "/method12.zip", "wb").write(raw)
ok = open(sys.argv[1] + "/ok.zip", "rb").read()
open(sys.argv[1] + "/short.zip", "wb").write(ok[-22:-1].replace(b"PK\x05\x06", b"PK\x05\x06"))
open(sys.argv[1] + "/nopk.zip", "wb").write(b"XX" + ok[2:])
big = bytearray(ok)
end = big.rfind(b"PK\x05\x06")
big[end + 16:end + 20] = (0x7FFFFF00).to_bytes(4, "little")
open(sys.argv[1] + "/cenoffset.zip", "wb").write(big)
open(sys.argv[1] + "/empty.zip", "wb").write(b"PK\x05\x06" + bytes(18))
)",
                     quote(root_.string()))
                  .status,
              0);
    // One byte less than the smallest end record, although the signature is still there.
    EXPECT_EQ(readFile(path("short.zip")).size(), 21u);
    // The untouched archive must open, or the refusals below would prove nothing about the damage.
    EXPECT_TRUE(openReader(path("ok.zip")));
    for (const char* name : {"method12.zip", "short.zip", "nopk.zip", "cenoffset.zip"}) {
        ZipFileReaderPtr reader = CreateZipFileReader();
        EXPECT_FALSE(reader->Open(OpenFileReadStream(path(name)))) << name;
        // A refused archive leaves no entries behind, not even the good first one of method12.zip.
        EXPECT_EQ(reader->GetFileCount(), 0u) << name;
    }
    // No entries is a valid archive, unlike the refused ones that also report a count of 0.
    ZipFileReaderPtr empty = openReader(path("empty.zip"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetFileCount(), 0u);
}

TEST_F(ZipReaderTest, EntryStreamsReadSeekAndExcludeEachOther)
{
    // The letters repeat every 26 bytes, so most wrong offsets show up in the text: byte 70 is 'S'
    // and byte 90 is 'M'.
    std::string hundred;
    for (int i = 0; i < 100; ++i) {
        hundred.push_back(char('A' + i % 26));
    }
    ziptest::writeFile(path("hundred"), hundred);
    ASSERT_EQ(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/s.zip", "w") as z:
    z.write(sys.argv[1] + "/hundred", "hundred")
    z.writestr("deflated", b"d" * 1000, zipfile.ZIP_DEFLATED)
)",
                     quote(root_.string()))
                  .status,
              0);
    ZipFileReaderPtr reader = openReader(path("s.zip"));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->FileExists("hundred"));
    EXPECT_FALSE(reader->FileExists("Hundred"));
    // The archive has entries 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(reader->OpenNthSubStream(2));
    {
        // While this stream lives, both another entry stream and an update writer are refused with
        // null. The block ends its life before "deflated" is opened below.
        ReadStreamPtr s = reader->OpenSubStream("hundred");
        ASSERT_TRUE(s);
        EXPECT_FALSE(reader->OpenSubStream("deflated")) << "one entry stream at a time";
        EXPECT_FALSE(reader->CloneForUpdate());
        char buffer[64];
        EXPECT_EQ(s->ReadBytes(buffer, 64), 64u);
        // The second read gets the 36 bytes left of 100, and only the third reports the end with
        // 0.
        EXPECT_EQ(s->ReadBytes(buffer, 64), 36u);
        EXPECT_EQ(s->ReadBytes(buffer, 64), 0u);
        // From kEnd the offset counts backwards: 100 - 10 = 90.
        s->Seek(10, Stream::kEnd);
        EXPECT_EQ(s->Mark(), 90);
        EXPECT_EQ(readAll(s), hundred.substr(90));
        // A target past the end stops at the end, 100, so the relative seek of -30 that follows
        // lands on 70.
        s->Seek(500, Stream::kBegin);
        EXPECT_EQ(s->Mark(), 100);
        s->Seek(-30, Stream::kCurrent);
        EXPECT_EQ(readAll(s), hundred.substr(70));
    }
    ReadStreamPtr d = reader->OpenSubStream("deflated");
    ASSERT_TRUE(d);
    EXPECT_EQ(readAll(d), std::string(1000, 'd'));
    // Only stored entries can seek; a deflated one raises even after it was read to its end.
    EXPECT_THROW(d->Seek(1, Stream::kBegin), ZippyException);
}

TEST_F(ZipReaderTest, OffsetsAndLengthsOutsideTheFileGiveNoStream)
{
    ASSERT_EQ(python(R"(
import sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(d + "/src.zip", "w") as z:
    z.writestr("s", b"stored data")
    z.writestr("t", b"more stored data")
raw = open(d + "/src.zip", "rb").read()
def patch(name, field, value):
    b = bytearray(raw)
    cen = b.find(b"PK\x01\x02")
    b[cen + field:cen + field + 4] = value.to_bytes(4, "little")
    open(d + "/" + name, "wb").write(b)
patch("offset.zip", 42, 0x7FFFFFF0)   # local header far beyond the end
patch("csize.zip", 20, 0x7FFFFFF0)    # compressed size beyond the end
b = bytearray(raw)                    # local uncompressed size beyond the end
b[22:26] = (0x7FFFFFF0).to_bytes(4, "little")
open(d + "/usize.zip", "wb").write(b)
)",
                     quote(root_.string()))
                  .status,
              0);
    // The archives still open, because the bad numbers matter only when the entry itself is asked
    // for. In usize.zip the central record keeps the true size of 11, so the local header has to
    // be checked as well.
    for (const char* name : {"offset.zip", "csize.zip", "usize.zip"}) {
        ZipFileReaderPtr reader = openReader(path(name));
        ASSERT_TRUE(reader) << name;
        EXPECT_FALSE(reader->OpenSubStream("s")) << name;
        ReadStreamPtr t = reader->OpenSubStream("t");
        ASSERT_TRUE(t) << name << ": a bad entry leaves the others readable";
        EXPECT_EQ(readAll(t), "more stored data");
    }
}

TEST_F(ZipReaderTest, UpdateWriterKeepsSurvivorsByteForByte)
{
    ASSERT_EQ(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/abc.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a", b"alpha " * 300)
    z.writestr("b", b"bravo")
    z.writestr("c", b"charlie")
)",
                     quote(root_.string()))
                  .status,
              0);
    ZipFileReaderPtr reader = openReader(path("abc.zip"));
    ASSERT_TRUE(reader);
    {
        // The writer is taken from the open reader while no entry stream is alive, and BeginCreate
        // then gives it a new file, so abc.zip stays as it was.
        ZipFileWriterPtr writer = reader->CloneForUpdate();
        ASSERT_TRUE(writer);
        writer->BeginCreate(OpenFileWriteStream(path("new.zip")));
        writer->DeleteSubFile("b");
        {
            // Adding a name that the old archive holds replaces that entry: the result has one
            // "c", without a DeleteSubFile for it.
            WriteStreamPtr c = writer->AddSubStream("c", true, -1, 0, nullptr, 0, nullptr, 0);
            c->WriteBytes("new charlie", 11);
            c->Close();
        }
        writer->EndCreate();
    }
    // The compared span is the local header of 30 bytes, the name, the local extra field and the
    // compressed data. Equal bytes show that "a" was carried over with its header unchanged.
    // testzip prints None when every checksum holds.
    auto checked = python(R"(
import sys, zipfile
d = sys.argv[1]
old, new = zipfile.ZipFile(d + "/abc.zip"), zipfile.ZipFile(d + "/new.zip")
print([i.filename for i in new.infolist()], new.read("c"), new.read("a") == b"alpha " * 300)
oa, na = old.getinfo("a"), new.getinfo("a")
raw_old, raw_new = open(d + "/abc.zip", "rb").read(), open(d + "/new.zip", "rb").read()
size = 30 + len(oa.filename) + int.from_bytes(raw_old[oa.header_offset + 28:oa.header_offset + 30], "little") + oa.compress_size
print(raw_old[oa.header_offset:oa.header_offset + size] == raw_new[na.header_offset:na.header_offset + size])
print(new.testzip())
)",
                          quote(root_.string()));
    // The new "c" is listed first and the survivor "a" after it.
    EXPECT_EQ(checked.output, "['c', 'a'] b'new charlie' True\nTrue\nNone\n");
}

} // namespace
