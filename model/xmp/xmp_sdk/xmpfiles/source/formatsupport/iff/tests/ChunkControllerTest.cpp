/*
 * Builds small WAVE files in memory, parses them with the chunk controller, edits the tree and
 * checks the bytes that writeFile leaves behind. Engine sets up a controller that knows two
 * metadata paths, and its parse must run before a chunk is fetched, set or removed. Edits stay in
 * the tree until writeFile puts them into the same MemoryIO. Walk then reads the result with its
 * own small loop, so a mistake in the engine's parser cannot hide one in its writer.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/ChunkController.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEBehavior.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace IFF_RIFF;
using formattest::ErrorOf;
using xmpfiles::testing::MemoryIO;

namespace {

// Goes through the library's own little-endian writer, whose byte layout is pinned separately in
// the byte order tests.
std::string LE32(XMP_Uns32 value)
{
    std::string out(4, '\0');
    LittleEndian::getInstance().putUns32(value, out.data());
    return out;
}

// One RIFF chunk: identifier, little-endian size (the body's unless given), body and its pad byte.
std::string Ck(const std::string& id, const std::string& body, std::optional<XMP_Uns32> size = std::nullopt)
{
    // A given size changes the header field alone, so a chunk can claim more than it holds. The
    // pad byte follows the real body: a body of 5 bytes yields 8 + 5 + 1 = 14 bytes.
    return id + LE32(size.value_or(XMP_Uns32(body.size()))) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The default size counts the four bytes of "WAVE" but not the eight of the header before them.
// Format and audio chunks together give 4 + 24 + 1008 = 1036 in a file of 1044 bytes.
std::string Riff(const std::string& chunks, std::optional<XMP_Uns32> size = std::nullopt)
{
    return "RIFF" + LE32(size.value_or(XMP_Uns32(chunks.size() + 4))) + "WAVE" + chunks;
}

// The explicit length 16 is needed because the literal holds zero bytes and would otherwise end at
// the first of them.
const std::string kFmt = Ck("fmt ", std::string("\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0", 16));
const std::string kData = Ck("data", std::string(1000, '\x55'));

// The offset is that of the chunk's header, and the size is the header's field, so it leaves out
// the 8 header bytes and the pad byte.
struct Walked {
    std::string id;
    XMP_Uns64 offset;
    XMP_Uns64 size;
};

// The top-level chunk's children as the bytes say, walked apart from the engine.
std::vector<Walked> Walk(const std::string& bytes)
{
    std::vector<Walked> out;
    const XMP_Uns32 riffSize = LittleEndian::getInstance().getUns32(bytes.data() + 4);
    size_t at = 12;
    // The bound is the smaller of file end and RIFF end, so bytes behind the RIFF chunk are not
    // taken for chunks. A header needs 8 bytes, hence the look ahead.
    while (at + 8 <= std::min<size_t>(bytes.size(), riffSize + 8)) {
        const XMP_Uns32 size = LittleEndian::getInstance().getUns32(bytes.data() + at + 4);
        out.push_back({bytes.substr(at, 4), at, size});
        // Odd sizes carry a pad byte that the size field does not count, so a size of 5 advances
        // by 14.
        at += 8 + size + (size & 1);
    }
    return out;
}

// A controller over the WAVE behaviour with the handler's metadata paths.
struct Engine {
    // The behaviour has to be declared before the controller, which is constructed with a
    // reference to it; members are initialised in declaration order.
    WAVEBehavior behavior;
    ChunkController controller{behavior, ByteOrder::Little};
    ChunkPath xmpPath, infoPath;
    Engine()
    {
        const ChunkIdentifier riff{kChunk_RIFF, kType_WAVE};
        xmpPath = ChunkPath(riff);
        xmpPath.append(ChunkIdentifier{kChunk_XMP, kType_NONE});
        infoPath = ChunkPath(riff);
        infoPath.append(ChunkIdentifier{kChunk_LIST, kType_INFO});
        controller.addChunkPath(xmpPath);
        controller.addChunkPath(infoPath);
    }
    void parse(MemoryIO& io, XMP_OptionBits flags)
    {
        io.Rewind();
        // The controller gets the address of the by-value parameter, so a change it makes to the
        // flags does not reach the test.
        controller.parseFile(&io, &flags);
    }
    Chunk* xmp() { return controller.getChunk(xmpPath, true); }
    void setXMP(size_t size)
    {
        const std::string body(size, 'x');
        xmp()->setData(reinterpret_cast<const XMP_Uns8*>(body.data()), body.size());
    }
};

// The same damaged bytes go through three ways of opening, since the outcome depends on the flags
// and not on the file alone.
TEST(ChunkController, AChunkPastTheEndIsCutForReadingRefusedForUpdateAndRepairedOnRequest)
{
    // The data chunk claims 4000 bytes, the RIFF size counts them too; the file holds 1000.
    const std::string bytes =
        Riff(kFmt + Ck("data", std::string(1000, '\x55'), 4000), XMP_Uns32(4 + kFmt.size() + 8 + 4000));
    {
        MemoryIO io(bytes, MemoryIO::Access::ReadOnly);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForRead);
        const Chunk* riff = engine.controller.root().getChildAt(0);
        // The claimed 4000 is cut to the 1000 bytes present between the chunk's header and the end
        // of the file.
        EXPECT_EQ(riff->getChildAt(1)->getSize(), 1000u);
    }
    {
        MemoryIO io(bytes);
        Engine engine;
        const XMP_Error error = ErrorOf([&] { engine.parse(io, kXMPFiles_OpenForUpdate); });
        EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
        EXPECT_STREQ(error.GetErrMsg(), "Bad RIFF chunk size");
        // A refused parse leaves no half-built tree behind.
        EXPECT_EQ(engine.controller.root().numChildren(), 0u);
    }
    MemoryIO io(bytes);
    Engine engine;
    // The additional flag bit is the sole difference from the refused attempt above; with it the
    // sizes are corrected in the tree and writeFile stores them.
    engine.parse(io, kXMPFiles_OpenForUpdate | 0x100);
    engine.controller.writeFile(&io);
    EXPECT_EQ(io.Bytes().size(), bytes.size());
    const auto walked = Walk(io.Bytes());
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[1].size, 1000u);
    // The RIFF size falls from the claimed 4036 to 1044 - 8 = 1036, while the length of the file
    // stays the same.
    EXPECT_EQ(LittleEndian::getInstance().getUns32(io.Bytes().data() + 4), bytes.size() - 8);
    EXPECT_EQ(io.Bytes().substr(walked[1].offset + 8), std::string(1000, '\x55'));
}

TEST(ChunkController, StrayBytesAfterTheLastChunkStayDirectlyAfterIt)
{
    for (int growth : {0, 300, -100}) {
        const std::string bytes = Riff(kFmt + kData + Ck("_PMX", std::string(200, 'x'))) + "stray";
        MemoryIO io(bytes);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForUpdate);
        EXPECT_EQ(engine.controller.trailingGarbageSize(), 5u);
        // The sum is formed as int before the conversion, so a growth of -100 gives 100.
        engine.setXMP(size_t(200 + growth));
        engine.controller.writeFile(&io);
        const std::string& out = io.Bytes();
        ASSERT_EQ(out.size(), bytes.size() + growth) << growth;
        EXPECT_EQ(out.substr(out.size() - 5), "stray");
        // The stray bytes stay outside the RIFF size. With no growth the file has 1257 bytes and
        // the field says 1257 - 5 - 8 = 1244.
        EXPECT_EQ(LittleEndian::getInstance().getUns32(out.data() + 4), out.size() - 5 - 8);
    }
}

TEST(ChunkController, LayoutMovesOnlyMetadataChunksAndFillsTheirOldPlaces)
{
    struct Case {
        const char* name;
        size_t newSize;
        std::vector<std::string> ids;
        std::vector<XMP_Uns64> sizes;
    };
    // _PMX of 200 between fmt and data: grown by 100 or shrunk by 2, it moves to the end and a JUNK of its
    // padded size takes its place (a 2-byte gap is below the 10 a filler needs). Grown by 0 nothing moves.
    const Case cases[] = {
        {"grown by 100", 300, {"fmt ", "JUNK", "data", "_PMX"}, {16, 200, 1000, 300}},
        {"shrunk by 2", 198, {"fmt ", "JUNK", "data", "_PMX"}, {16, 200, 1000, 198}},
        {"shrunk by 20", 180, {"fmt ", "_PMX", "JUNK", "data"}, {16, 180, 12, 1000}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Riff(kFmt + Ck("_PMX", std::string(200, 'x')) + kData);
        MemoryIO io(bytes);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForUpdate);
        // The old chunk occupies 208 bytes with its header. At 180 bytes of data it needs 188 and
        // stays, and the 20 left over become a filler with 12 bytes of data.
        engine.setXMP(c.newSize);
        engine.controller.writeFile(&io);
        const auto walked = Walk(io.Bytes());
        std::vector<std::string> ids;
        std::vector<XMP_Uns64> sizes;
        for (const Walked& w : walked) {
            ids.push_back(w.id);
            sizes.push_back(w.size);
        }
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(sizes, c.sizes) << c.name;
        // The audio never moves and is never rewritten.
        for (const Walked& w : walked)
            if (w.id == "data") {
                // The search in the input gives 244, that is 12 + 24 + 208, and the audio must
                // still start there whatever happened to the metadata in front of it.
                EXPECT_EQ(w.offset, bytes.find("data"));
                EXPECT_EQ(io.Bytes().substr(w.offset + 8, 1000), std::string(1000, '\x55'));
            }
        // The last chunk must end exactly at the end of the file. The sizes in the table are even,
        // so no pad byte enters the sum.
        EXPECT_EQ(io.Bytes().size(), walked.back().offset + 8 + walked.back().size) << c.name;
    }
}

TEST(ChunkController, RemovedChunksLeaveMergedFillerAndTheFileNeverEndsInFiller)
{
    // JUNK of padded size 20 before a LIST:INFO of padded size 30: removing the list leaves one JUNK of 50.
    {
        const std::string info = "INFO" + Ck("INAM", std::string(10, 'n'));
        const std::string bytes = Riff(kFmt + Ck("JUNK", std::string(12, '\0')) + Ck("LIST", info) + kData);
        MemoryIO io(bytes);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForUpdate);
        // Removal works here because the list lies on a registered path; the audio chunk in the
        // last test does not and is refused.
        engine.controller.removeChunk(engine.controller.getChunk(engine.infoPath));
        engine.controller.writeFile(&io);
        const auto walked = Walk(io.Bytes());
        ASSERT_EQ(walked.size(), 3u);
        EXPECT_EQ(walked[1].id, "JUNK");
        // The filler's size field is 42, and its 8 header bytes make up the rest of 20 + 30. The
        // audio behind it therefore keeps its place and the file its length.
        EXPECT_EQ(walked[1].size + 8, 50u);
        EXPECT_EQ(io.Bytes().size(), bytes.size());
    }
    // A metadata chunk before a trailing JUNK: removed, the filler left at the end goes and the file is cut.
    {
        const std::string bytes = Riff(kFmt + kData + Ck("_PMX", std::string(200, 'x')) + Ck("JUNK", "abcd"));
        MemoryIO io(bytes);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForUpdate);
        engine.controller.removeChunk(engine.xmp());
        engine.controller.writeFile(&io);
        const auto walked = Walk(io.Bytes());
        ASSERT_EQ(walked.size(), 2u);
        EXPECT_EQ(walked.back().id, "data");
        // Both the 208 bytes of the removed chunk and the 12 of the old filler are gone, which
        // leaves 1044.
        EXPECT_EQ(io.Bytes().size(), 12 + kFmt.size() + kData.size());
    }
    // Nothing changed, nothing written.
    {
        const std::string bytes = Riff(kFmt + kData + Ck("_PMX", std::string(200, 'x')));
        xmpfiles::testing::MemoryIO io(bytes);
        Engine engine;
        engine.parse(io, kXMPFiles_OpenForUpdate);
        // Set after parsing, so the limit concerns writeFile alone; no setter or removal has run
        // on this tree.
        io.FailWritesAfter(0);
        engine.controller.writeFile(&io);
        EXPECT_EQ(io.Bytes(), bytes);
    }
}

TEST(ChunkController, BadFilesFailWithTheirErrors)
{
    // One engine serves the whole test, so it also shows that the controller can be used again
    // after a failed parse.
    Engine engine;
    // A WAVE chunk that cannot be read whole after a valid top-level header.
    MemoryIO truncated(std::string("RIFF\x20\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22), MemoryIO::Access::ReadOnly);
    // The file ends after 22 bytes: 12 of top-level header, 8 of chunk header and 2 of the 16 the
    // format chunk claims. Opening for reading does not save it.
    const XMP_Error bad = ErrorOf([&] { engine.parse(truncated, kXMPFiles_OpenForRead); });
    EXPECT_EQ(bad.GetID(), kXMPErr_BadFileFormat);
    EXPECT_STREQ(bad.GetErrMsg(), "Bad RIFF chunk");
    EXPECT_EQ(engine.controller.root().numChildren(), 0u);
    // The message contains the checked condition as text, with NULL in the form GCC and Clang
    // expand it to, which ties this comparison to them.
    EXPECT_EQ(ErrorOf([&] { engine.controller.insertChunk(nullptr); }).GetErrMsg(),
              std::string("kXMPErr_InternalFailure \"ERROR inserting Chunk. Chunk is NULL.\": chunk != __null"));
    // A chunk never loaded cannot be removed.
    MemoryIO plain(Riff(kFmt + kData));
    engine.parse(plain, kXMPFiles_OpenForUpdate);
    // Index 0 is right only because the failed parse above left the root empty. The audio chunk
    // lies on neither registered path, so it stays in unknown mode.
    Chunk* data = engine.controller.root().getChildAt(0)->getChildAt(1);
    const XMP_Error error = ErrorOf([&] { engine.controller.removeChunk(data); });
    EXPECT_EQ(error.GetID(), kXMPErr_InternalFailure);
    EXPECT_STREQ(error.GetErrMsg(),
                 "kXMPErr_InternalFailure \"Cant' remove UNKNOWN Chunk\": chunk.getChunkMode() != CHUNK_UNKNOWN");
}

} // namespace
