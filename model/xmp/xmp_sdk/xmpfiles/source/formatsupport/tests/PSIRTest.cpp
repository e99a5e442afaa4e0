/*
 * Builds image resource blocks byte by byte and checks what the reader and the writer make of
 * them. A table drives both through the same memory blocks: parse, change if the row has one,
 * compare the two change flags and the value under each id, then update and compare the rewritten
 * block. Memory-based and file-based work may not be mixed on one writer, and the refusals are
 * checked too. The last test parses a block inside a larger file and writes it to a second stream
 * with the data that had stayed in the source.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <functional>

using formattest::ErrorOf;

namespace {

// One resource as it stands in a block: type, id, name field, length, data and its pad byte.
std::string Rsrc(XMP_Uns16 id, const std::string& data, const std::string& name = "", const char* type = "8BIM")
{
    // Takes exactly four characters, so type must point to at least that many.
    std::string out(type, 4);
    out += char(id >> 8);
    out += char(id & 0xFF);
    out += char(name.size());
    out += name;
    // The length byte and the name together take an even number of bytes. An empty name fills 2,
    // "ab" takes 1 + 2 and a pad byte, and "abc" takes 1 + 3 with no pad.
    if (name.size() % 2 == 0)
        out += '\0';
    // The length counts the data without its pad byte: "x" is stored as length 1 followed by two
    // bytes.
    out += char(data.size() >> 24);
    out += char((data.size() >> 16) & 0xFF);
    out += char((data.size() >> 8) & 0xFF);
    out += char(data.size() & 0xFF);
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

std::string Data(const PSIR_Manager& psir, XMP_Uns16 id)
{
    // Tells three cases apart: no such resource, data held in memory, and data known by its place
    // in the file with a null pointer. An empty resource must come with a non-null pointer to read
    // as "".
    PSIR_Manager::ImgRsrcInfo info;
    if (!psir.GetImgRsrc(id, &info))
        return "<none>";
    return info.dataPtr ? std::string(static_cast<const char*>(info.dataPtr), info.dataLen) : "<in file>";
}

// Copies the block into a string at once, so the comparison does not depend on how long the
// writer's memory stays valid.
std::string Updated(PSIR_FileWriter& writer)
{
    void* block = nullptr;
    const XMP_Uns32 length = writer.UpdateMemoryResources(&block);
    return std::string(static_cast<const char*>(block), length);
}

} // namespace

TEST(PSIR, BlocksReadAndRewriteAsLaidOut)
{
    struct Row {
        const char* name;
        std::string block;
        std::function<void(PSIR_FileWriter&)> change; // none: update untouched
        std::map<XMP_Uns16, std::string> values;      // after parsing (and the change)
        std::string rewritten;                        // the block after an update; empty: no update made
        // In these rows legacyChanged stays false when the XMP resource, 1060, is the one touched,
        // and turns true when another id is set or deleted.
        bool changed, legacyChanged;
    };
    // Its id lies outside the range the loop below asks for, so this resource is seen through the
    // rewritten block.
    const std::string foreign = Rsrc(7, "abc", "", "MeSa");
    // The smallest resource takes 4 + 2 + 2 + 4 = 12 bytes, which is why 11 zero bytes hold none.
    // In the last row "cut off" declares 7 bytes of data, but 14 bytes less the 12 of header leave
    // 2; the resource is dropped and the one before it stays.
    const std::vector<Row> rows = {
        {"11 bytes are no resource", std::string(11, '\0'), nullptr, {}, "", false, false},
        {"an empty resource is 12 bytes", Rsrc(1000, ""), nullptr, {{1000, ""}}, "", false, false},
        {"odd and even names",
         Rsrc(1001, "x", "abc") + Rsrc(1002, "yz", "ab"),
         [](PSIR_FileWriter& w) { w.SetImgRsrc(1003, "new", 3); },
         {{1001, "x"}, {1002, "yz"}, {1003, "new"}},
         Rsrc(1001, "x", "abc") + Rsrc(1002, "yz", "ab") + Rsrc(1003, "new"),
         true,
         true},
        {"two XMP resources: the first with data wins",
         Rsrc(1060, "") + Rsrc(1060, "second") + Rsrc(1060, "third"),
         nullptr,
         {{1060, "second"}},
         "",
         false,
         false},
        {"a foreign type is kept after every 8BIM",
         foreign + Rsrc(1034, "\1"),
         [](PSIR_FileWriter& w) { w.SetImgRsrc(1060, "<x/>", 4); },
         {{1034, "\1"}, {1060, "<x/>"}},
         Rsrc(1034, "\1") + Rsrc(1060, "<x/>") + foreign,
         true,
         false},
        {"ascending ids after an update",
         Rsrc(1061, "d") + Rsrc(1028, "i") + Rsrc(1035, "u"),
         [](PSIR_FileWriter& w) { w.SetImgRsrc(1030, "m", 1); },
         {{1028, "i"}, {1030, "m"}, {1035, "u"}, {1061, "d"}},
         Rsrc(1028, "i") + Rsrc(1030, "m") + Rsrc(1035, "u") + Rsrc(1061, "d"),
         true,
         true},
        {"deleting IPTC is a legacy change",
         Rsrc(1028, "i") + Rsrc(1060, "x"),
         [](PSIR_FileWriter& w) { w.DeleteImgRsrc(1028); },
         {{1060, "x"}},
         Rsrc(1060, "x"),
         true,
         true},
        {"deleting XMP is not",
         Rsrc(1028, "i") + Rsrc(1060, "x"),
         [](PSIR_FileWriter& w) { w.DeleteImgRsrc(1060); },
         {{1028, "i"}},
         Rsrc(1028, "i"),
         true,
         false},
        {"identical bytes leave it unchanged",
         Rsrc(1060, "same"),
         [](PSIR_FileWriter& w) {
             // Setting equal bytes and deleting an id that is not there must both leave the change
             // flags alone.
             w.SetImgRsrc(1060, "same", 4);
             w.DeleteImgRsrc(999);
         },
         {{1060, "same"}},
         "",
         false,
         false},
        {"a resource past the end ends the walk",
         Rsrc(1028, "i") + Rsrc(1060, "cut off").substr(0, 14),
         nullptr,
         {{1028, "i"}},
         "",
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PSIR_MemoryReader reader;
        reader.ParseMemoryResources(row.block.data(), XMP_Uns32(row.block.size()));
        PSIR_FileWriter writer;
        // The writer refers to the row's bytes, which works because the table outlives it.
        writer.ParseMemoryResources(row.block.data(), XMP_Uns32(row.block.size()), DataCopy::Refer);
        if (row.change)
            row.change(writer);
        EXPECT_EQ(writer.IsChanged(), row.changed);
        EXPECT_EQ(writer.IsLegacyChanged(), row.legacyChanged);
        // Covers the 8BIM ids in the table and the gaps between them, so a resource that should
        // not be there is noticed as well.
        for (XMP_Uns16 id = 990; id < 1070; ++id) {
            const auto expected = row.values.find(id);
            EXPECT_EQ(Data(writer, id), expected == row.values.end() ? "<none>" : expected->second) << id;
            // Without a change the read-only class and the writer must give the same answers.
            if (!row.change) {
                EXPECT_EQ(Data(reader, id), Data(writer, id)) << id;
            }
        }
        if (!row.rewritten.empty()) {
            // Compared as hex text, so that a failure message shows the zero and control bytes.
            EXPECT_EQ(formattest::Hex(Updated(writer)), formattest::Hex(row.rewritten));
            // The update resets the change flag, and the values must still be readable when the
            // block has been laid out anew.
            EXPECT_FALSE(writer.IsChanged());
            for (const auto& [id, value] : row.values)
                EXPECT_EQ(Data(writer, id), value) << id;
        }
    }

    // The stored offset is the data's place in the block; names stay with their resources.
    const std::string named = Rsrc(1001, "x", "abc") + Rsrc(1002, "yz", "ab");
    PSIR_MemoryReader reader;
    reader.ParseMemoryResources(named.data(), XMP_Uns32(named.size()));
    PSIR_Manager::ImgRsrcInfo info;
    // The second resource's header takes 4 + 2 + 4 + 4 = 14 bytes, its name "ab" being padded to a
    // 4-byte field, so "yz" starts at offset 30.
    ASSERT_TRUE(reader.GetImgRsrc(1002, &info));
    EXPECT_EQ(info.origOffset, 16u + 14u); // after the first 16 bytes: type, id, a 4-byte name field, the length

    // The reader refuses every change; the writer refuses a memory update after a file parse and back.
    EXPECT_EQ(std::string(ErrorOf([&] { reader.SetImgRsrc(1, "", 0); }).GetErrMsg()),
              "Not appropriate for PSIR_Reader");
    EXPECT_EQ(ErrorOf([&] { reader.DeleteImgRsrc(1); }).GetID(), kXMPErr_InternalFailure);
    PSIR_FileWriter memoryWriter;
    memoryWriter.ParseMemoryResources(named.data(), XMP_Uns32(named.size()));
    xmpfiles::testing::MemoryIO sink;
    // A writer that parsed memory has no source file to copy resources from, so the file update is
    // refused.
    EXPECT_EQ(std::string(ErrorOf([&] {
                              memoryWriter.UpdateFileResources(&sink, &sink, nullptr, nullptr, nullptr);
                          }).GetErrMsg()),
              "Not file based");
    PSIR_FileWriter fileWriter;
    xmpfiles::testing::MemoryIO file(named);
    fileWriter.ParseFileResources(&file, XMP_Uns32(named.size()));
    EXPECT_EQ(std::string(ErrorOf([&] { (void)Updated(fileWriter); }).GetErrMsg()), "Not memory based");
    const std::string huge(1, '\0');
    // The buffer holds one byte while the length claims one more than 100 MiB. The refusal must
    // therefore come from the length, before the data is read.
    EXPECT_EQ(ErrorOf([&] { reader.ParseMemoryResources(huge.data(), 100 * 1024 * 1024 + 1); }).GetID(),
              kXMPErr_BadPSIR);
}

TEST(PSIR, AFileBlockIsWalkedWithinItsDeclaredLengthAndItsTailCopiedOnce)
{
    // A layered document's header: bytes before, the 4-byte length, the block, then the next section. The last
    // resource declares more data than the block holds.
    const std::string thumbnail(5000, 't');
    const std::string kept = Rsrc(1036, thumbnail) + Rsrc(1028, "\x1c\x02\x05\x00\x01T") + Rsrc(1061, "digest");
    // The full resource would take 12 + 40 = 52 bytes. Cut to 20, it still declares 40 bytes of
    // data but has 8.
    const std::string runaway = Rsrc(1060, std::string(40, 'x')).substr(0, 20);
    const std::string block = kept + runaway;
    const std::string tail = "NEXT-SECTION" + std::string(64, 'n');
    std::string document = "HEAD";
    document += std::string(4, '\0');
    // Fills in the big-endian length after "HEAD", so the block itself begins at offset 8.
    PutUns32BE(XMP_Uns32(block.size()), document.data() + 4);
    document += block + tail;

    xmpfiles::testing::MemoryIO source(document);
    // ParseFileResources is given a length but no offset; it starts where the stream stands.
    source.Seek(8, kXMP_SeekFromStart);
    PSIR_FileWriter writer;
    // The tail has 76 bytes, more than the 32 the cut resource lacks, so the file itself would not
    // stop the read. The declared block length has to.
    writer.ParseFileResources(&source, XMP_Uns32(block.size()));
    // Only the metadata resources were read; the thumbnail stays in the file.
    EXPECT_EQ(Data(writer, 1036), "<in file>");
    EXPECT_EQ(Data(writer, 1028), "\x1c\x02\x05\x00\x01T");
    EXPECT_EQ(Data(writer, 1060), "<none>") << "cut at the block end";
    writer.SetImgRsrc(1060, "<xmp/>", 6);

    xmpfiles::testing::MemoryIO output;
    output.Write("HEAD", 4);
    // The source is needed again because the thumbnail's bytes are still there. The update writes
    // the 4-byte length field and then the block, and returns the block's length without that
    // field.
    const XMP_Uns32 written = writer.UpdateFileResources(&source, &output, nullptr, nullptr, nullptr);
    // The source is positioned afresh, since the update may have moved it while copying. The tail
    // starts after the 8 leading bytes and the old block.
    source.Seek(8 + XMP_Int64(block.size()), kXMP_SeekFromStart);
    XIO::Copy(&source, &output, XMP_Int64(tail.size()));

    // Ascending ids, with the new 1060 in place of the runaway one.
    const std::string expectedBlock =
        Rsrc(1028, "\x1c\x02\x05\x00\x01T") + Rsrc(1036, thumbnail) + Rsrc(1060, "<xmp/>") + Rsrc(1061, "digest");
    // Asserted, as the same number is then written into the expected document.
    ASSERT_EQ(written, expectedBlock.size());
    std::string expected = "HEAD" + std::string(4, '\0') + expectedBlock + tail;
    PutUns32BE(written, expected.data() + 4);
    EXPECT_EQ(formattest::Hex(output.Bytes()), formattest::Hex(expected));
}
