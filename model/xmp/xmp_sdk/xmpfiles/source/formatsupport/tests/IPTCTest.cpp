/*
 * Tests the IPTC reader and writer against blocks built by hand and one written by ExifTool. A
 * block goes in through ParseMemoryDataSets; a writer then takes changes, rebuilds its block in
 * UpdateMemoryDataSets, and the result is read through iptcContent and iptcLength, often by a
 * second reader. Values come back as UTF-8 whatever the block's encoding, so two tests also depend
 * on process-wide state: the system encoding and ignoreLocalText.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "platform/foundation/testing/SystemEncodingScope.h"

#include <cstring>
#include <functional>

using formattest::ErrorOf;
using formattest::Hex;

namespace {

std::string DataSet(XMP_Uns8 record, XMP_Uns8 id, const std::string& value)
{
    // The length is two bytes, high byte first. Values must stay under 0x8000 bytes, since the top
    // bit marks the extended form.
    std::string out = {'\x1c', char(record), char(id), char(value.size() >> 8), char(value.size() & 0xFF)};
    return out + value;
}

std::string Value(const IPTC_Manager& iptc, XMP_Uns8 id, size_t which = 0)
{
    std::string value;
    return iptc.GetDataSet_UTF8(id, &value, which) ? value : "<none>";
}

std::string Block(const IPTC_Manager& iptc)
{
    // The length is passed on because the block is binary and may hold NUL bytes.
    return std::string(reinterpret_cast<const char*>(iptc.iptcContent), iptc.iptcLength);
}

// Cuts the IPTC block out of a JPEG: APP13, "Photoshop 3.0", then the 8BIM resource 1028, as hex.
const char kIPTCOfJPEG[] = R"PY(
import sys
data = open(sys.argv[1], 'rb').read()
at = 2
while at + 4 <= len(data) and data[at] == 0xFF and data[at + 1] != 0xDA:
    n = int.from_bytes(data[at + 2:at + 4], 'big')
    if data[at + 1] == 0xED:
        seg = data[at + 4:at + 2 + n]
        assert seg.startswith(b'Photoshop 3.0\0')
        p = 14
        while p + 12 <= len(seg):
            assert seg[p:p + 4] == b'8BIM'
            rid, nf = int.from_bytes(seg[p + 4:p + 6], 'big'), (seg[p + 6] + 2) & ~1
            q = p + 6 + nf
            size = int.from_bytes(seg[q:q + 4], 'big')
            if rid == 1028:
                sys.stdout.write(seg[q + 4:q + 4 + size].hex())
                sys.exit(0)
            p = q + 4 + size + (size & 1)
    at += 2 + n
sys.exit('no IPTC')
)PY";

// Prints `exiftool -j -IPTC:all` as "Name=value" lines, list items one a line.
const char kExifToolLines[] = R"PY(
import json, subprocess, sys
tags = json.loads(subprocess.check_output(['exiftool', '-j', '-IPTC:all', sys.argv[1]]))[0]
for name, value in sorted(tags.items()):
    if name == 'SourceFile': continue
    for item in value if isinstance(value, list) else [value]:
        print(name + '=' + str(item))
)PY";

std::string Unhex(const std::string& hex)
{
    // The python script hands the block over as hex, since its output is captured as text.
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

TEST(IPTC, ExifToolsBlockReadsAsExifToolReadsIt)
{
    formattest::TempFolder folder;
    const std::string jpeg = folder / "peer.jpg";
    // ExifTool's messages land in the captured output, so an empty string means that it wrote the
    // file without complaint.
    ASSERT_EQ(ns::testing::run("convert -size 8x8 xc:gray ppm:- | cjpeg > '" + jpeg + "' && exiftool -q " +
                               "-overwrite_original -charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 " +
                               "-IPTC:Keywords=one -IPTC:Keywords='two words' -IPTC:ObjectName=Title " +
                               "-IPTC:City='Zürich' -IPTC:Headline='A headline' -IPTC:By-line=Ann " +
                               "-IPTC:By-line=Bob -IPTC:DateCreated=2014:06:19 -IPTC:TimeCreated=10:20:30+02:00 " +
                               "-IPTC:SubjectReference='IPTC:04000000:::' -IPTC:Caption-Abstract='Said so' '" + jpeg +
                               "' 2>&1"),
              "");
    const std::string block = Unhex(formattest::Python(folder, kIPTCOfJPEG, "'" + jpeg + "'"));
    ASSERT_FALSE(block.empty());

    IPTC_Reader iptc;
    iptc.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));
    // The block says so itself, through the CodedCharacterSet given to ExifTool above.
    EXPECT_TRUE(iptc.UsingUTF8());
    // Our reading, in ExifTool's names and forms.
    const std::pair<const char*, XMP_Uns8> names[] = {
        {"By-line", 80},     {"Caption-Abstract", 120}, {"City", 90},
        {"DateCreated", 55}, {"Headline", 105},         {"Keywords", 25},
        {"ObjectName", 5},   {"SubjectReference", 12},  {"TimeCreated", 60},
    };
    std::string ours;
    for (const auto& [name, id] : names) {
        // Without an info pointer the call just answers how many values the dataset has.
        for (size_t i = 0; i < iptc.GetDataSet(id, nullptr); ++i) {
            std::string value = Value(iptc, id, i);
            // 20140619 becomes 2014:06:19, ExifTool's form of a date.
            if (id == 55)
                value = value.substr(0, 4) + ":" + value.substr(4, 2) + ":" + value.substr(6);
            // 102030+0200 becomes 10:20:30+02:00: the sign stays with the zone's hours, and the
            // last two digits follow a colon.
            if (id == 60)
                value = value.substr(0, 2) + ":" + value.substr(2, 2) + ":" + value.substr(4, 2) + value.substr(6, 3) +
                        ":" + value.substr(9);
            ours += std::string(name) + "=" + value + "\n";
        }
    }
    IPTC_Manager::DataSetInfo version;
    ASSERT_EQ(iptc.GetDataSet(0, &version), 1u);
    // The version is a two-byte binary number, so it is read from the raw bytes and not as text.
    // Its name sorts before the others, hence the place at the front.
    ours = "ApplicationRecordVersion=" + std::to_string(version.dataPtr[0] * 256 + version.dataPtr[1]) + "\n" + ours;
    std::string theirs = formattest::Python(folder, kExifToolLines, "'" + jpeg + "'");
    // The envelope record is not the engine's to hand out.
    for (const char* envelope : {"CodedCharacterSet=UTF8\n", "EnvelopeRecordVersion=4\n"}) {
        const size_t at = theirs.find(envelope);
        ASSERT_NE(at, std::string::npos) << theirs;
        // Each line must be present before it is dropped, so the comparison cannot pass on a file
        // without an envelope.
        theirs.erase(at, std::strlen(envelope));
    }
    EXPECT_EQ(ours, theirs);
}

TEST(IPTC, DataSetsAreChangedAndRebuiltByTheirRules)
{
    // A block in the local encoding: a record version 2, an envelope dataset, Mac Roman text and binary data.
    const std::string binary("\x00\xff\x8e\x80", 4);
    // Byte 0x8E is é in Mac Roman. The same byte also stands in the binary dataset 202, where it
    // must not be converted.
    const std::string local = DataSet(1, 5, "dest") + DataSet(2, 0, std::string("\x00\x02", 2)) +
                              DataSet(2, 90, "caf\x8e") + DataSet(2, 105, "first") + DataSet(2, 105, "second") +
                              DataSet(2, 202, binary);
    // The block declares no encoding, so its text is read in the system's, set to Mac Roman until
    // the end of the test.
    ns::testing::SystemEncodingScope macRoman(ns::StringEncoding::MacOSRoman);

    struct Row {
        const char* name;
        std::function<void(IPTC_Writer&)> change;
        std::string check; // "id=value" lines of record 2 after the update, or an error's message
    };
    const std::string keyword70 = std::string(70, 'k');
    // A cut at 64 bytes would keep the first half of é, so the value has to end at 63.
    const std::string accented = std::string(63, 'a') + "\xc3\xa9" + "zzzzz"; // é at bytes 63 and 64
    const std::vector<Row> rows = {
        {"nothing changed", [](IPTC_Writer&) {}, "90=caf\xc3\xa9\n105=second\n"},
        {"a 70-byte keyword is cut at 64", [&](IPTC_Writer& w) { w.SetDataSet_UTF8(25, keyword70.data(), 70); },
         "25=" + std::string(64, 'k') + "\n90=caf\xc3\xa9\n105=second\n"},
        {"never inside a character", [&](IPTC_Writer& w) { w.SetDataSet_UTF8(25, accented.data(), 70); },
         "25=" + std::string(63, 'a') + "\n90=caf\xc3\xa9\n105=second\n"},
        {"keywords append in order",
         [](IPTC_Writer& w) {
             // Index -1 appends; an index in use, such as 1 below, replaces that value and keeps
             // its place.
             for (const char* k : {"k1", "k2", "k3"})
                 w.SetDataSet_UTF8(25, k, 2, -1);
             w.SetDataSet_UTF8(25, "K2", 2, 1);
         },
         "25=k1\n25=K2\n25=k3\n90=caf\xc3\xa9\n105=second\n"},
        {"an index past the end", [](IPTC_Writer& w) { w.SetDataSet_UTF8(25, "x", 1, 5); },
         "Invalid index for IPTC DataSet"},
        {"a second headline", [](IPTC_Writer& w) { w.SetDataSet_UTF8(105, "x", 1, 1); }, "Non-repeatable IPTC DataSet"},
        {"an unknown dataset", [](IPTC_Writer& w) { w.SetDataSet_UTF8(99, "x", 1); },
         "Can only set known IPTC DataSets"},
        {"deleting one keyword and then all",
         [](IPTC_Writer& w) {
             // With the index left out the keywords are appended too.
             for (const char* k : {"k1", "k2", "k3"})
                 w.SetDataSet_UTF8(25, k, 2);
             w.DeleteDataSet(25, 1);
             // There is no keyword 7, and the delete passes without an error or an effect.
             w.DeleteDataSet(25, 7);
             // Index -1 deletes every value of the dataset, so no headline is left.
             w.DeleteDataSet(105, -1);
         },
         "25=k1\n25=k3\n90=caf\xc3\xa9\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IPTC_Writer writer;
        writer.ParseMemoryDataSets(local.data(), XMP_Uns32(local.size()));
        EXPECT_FALSE(writer.UsingUTF8());
        const XMP_Error error = ErrorOf([&] { row.change(writer); });
        // The row's text serves both outcomes: an error that was not expected fails here against
        // the lines, and a missing one fails further down against the message.
        if (error.GetID() != 0) {
            EXPECT_EQ(std::string(error.GetErrMsg()), row.check);
            continue;
        }
        writer.UpdateMemoryDataSets();
        std::string lines;
        // Id 5 is listed because the envelope has a dataset 5 as well: if record 1 leaked out,
        // "5=dest" would show up in each row.
        for (XMP_Uns8 id : {5, 25, 90, 105})
            for (size_t i = 0; i < writer.GetDataSet(id, nullptr); ++i)
                lines += std::to_string(id) + "=" + Value(writer, id, i) + "\n";
        EXPECT_EQ(lines, row.check);
        // The row without changes stops here, as its block stays in the local encoding.
        if (!writer.UsingUTF8())
            continue;
        // A changed local block now declares UTF-8 first, carries version 4 and keeps its binary bytes.
        IPTC_Reader reader;
        reader.ParseMemoryDataSets(writer.iptcContent, writer.iptcLength);
        const std::string rebuilt = Block(reader);
        // The three datasets take 8 + 9 + 7 = 24 bytes. The encoding is put ahead of the envelope
        // dataset that was already there, and the version goes from 2 to 4.
        EXPECT_EQ(Hex(rebuilt.substr(0, 24)),
                  Hex(DataSet(1, 90, "\x1b%G") + DataSet(1, 5, "dest") + DataSet(2, 0, std::string("\x00\x04", 2))));
        IPTC_Manager::DataSetInfo info;
        ASSERT_EQ(reader.GetDataSet(202, &info), 1u);
        // Converted as text, 0x8E would have become two bytes; the raw value shows that only text
        // datasets are converted.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.dataPtr), info.dataLen), binary);
        // The text is UTF-8 in the block by now, so reading it as Mac Roman again would garble it.
        EXPECT_EQ(Value(reader, 90), "caf\xc3\xa9");
    }
}

TEST(IPTC, BlocksParseWithinTheirBounds)
{
    IPTC_Reader reader;
    // An empty block is valid and leaves no datasets, while a block with a wrong first byte is
    // refused.
    reader.ParseMemoryDataSets(nullptr, 0);
    EXPECT_EQ(reader.GetDataSet(25, nullptr), 0u);
    EXPECT_EQ(std::string(ErrorOf([&] { reader.ParseMemoryDataSets("\x1d", 1); }).GetErrMsg()),
              "Not valid IPTC, no leading 0x1C");
    EXPECT_EQ(std::string(ErrorOf([&] { reader.SetDataSet_UTF8(25, "x", 1); }).GetErrMsg()),
              "Not appropriate for IPTC_Reader");

    // A value of 40,000 bytes takes the extended length, and reads back.
    const std::string big(40000, 'b');
    IPTC_Writer writer;
    writer.SetDataSet_UTF8(202, big.data(), XMP_Uns32(big.size()));
    writer.UpdateMemoryDataSets();
    const std::string block = Block(writer);
    const size_t at = block.find(std::string("\x1c\x02\xca", 3));
    ASSERT_NE(at, std::string::npos);
    // 40000 is 0x9C40 and does not fit in 15 bits. The length field therefore reads 0x8004, the
    // top bit and a count of 4, and the real length follows in 4 bytes.
    EXPECT_EQ(Hex(block.substr(at, 9)), "1c02ca800400009c40");
    reader.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));
    EXPECT_EQ(Value(reader, 202), big);

    // Record 1 is never handed out; a repeated headline reads as the later one; a damaged tail ends the walk.
    const std::string mixed = DataSet(1, 90, "\x1b%G") + DataSet(1, 105, "envelope") + DataSet(2, 105, "old") +
                              DataSet(2, 105, "new") + DataSet(2, 25, "kw") + std::string("\x1c\x02\x19\x80\x07", 5) +
                              "tail";
    reader.ParseMemoryDataSets(mixed.data(), XMP_Uns32(mixed.size()));
    // Ids 90 and 105 both occur in record 1. Neither is counted here, and the two headlines of
    // record 2 come out as one value.
    EXPECT_EQ(reader.GetDataSet(90, nullptr), 0u);
    EXPECT_EQ(reader.GetDataSet(105, nullptr), 1u);
    EXPECT_EQ(Value(reader, 105), "new");
    EXPECT_EQ(reader.GetDataSet(25, nullptr), 1u);
    // An index past the last value answers 0, even though the dataset exists.
    EXPECT_EQ(reader.GetDataSet(25, nullptr, 1), 0u);
    // This one claims 0x50 = 80 bytes with 5 left. The count of 1 also shows that a new parse
    // replaces the datasets of the block before it.
    const std::string runaway = DataSet(2, 25, "kw") + std::string("\x1c\x02\x19\x00\x50", 5) + "short";
    reader.ParseMemoryDataSets(runaway.data(), XMP_Uns32(runaway.size()));
    EXPECT_EQ(reader.GetDataSet(25, nullptr), 1u);

    // Under ignoreLocalText only ASCII local text is handed out.
    const std::string local = DataSet(2, 90, "caf\x8e") + DataSet(2, 105, "plain");
    reader.ParseMemoryDataSets(local.data(), XMP_Uns32(local.size()));
    // The flag is set after the parse and still takes effect, so it is looked at when a value is
    // read. The dataset with the accent is still found but reads as empty.
    ignoreLocalText = true;
    EXPECT_EQ(Value(reader, 90), "");
    EXPECT_EQ(Value(reader, 105), "plain");
    // The flag is global and would reach the tests that run later. The checks above use EXPECT,
    // which does not leave the test on a failure, so this line is still reached.
    ignoreLocalText = false;
}
