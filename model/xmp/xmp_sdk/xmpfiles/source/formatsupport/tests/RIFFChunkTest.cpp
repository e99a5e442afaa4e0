#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <functional>
#include <vector>

namespace riff_chunk_test {

using namespace RIFF;
using formattest::ErrorOf;
using xmpfiles::testing::MemoryIO;

namespace {

[[maybe_unused]] auto* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

std::string LE32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A chunk as it lies in a file: id, size field, data and the pad byte of odd data.
std::string Ck(const std::string& id, const std::string& body)
{
    return id + LE32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string Riff(const std::string& body, const std::string& form = "AVI ")
{
    return "RIFF" + LE32(uint32_t(4 + body.size())) + form + body;
}

std::string Junk(size_t total)
{
    return Ck("JUNK", std::string(total - 8, '\0'));
}

struct Walked {
    std::string id;
    size_t offset, size; // size field
};

// The top-level chunk's children (and those of "LIST" chunks of the given type), walked apart from the tree.
std::vector<Walked> Walk(const std::string& bytes, const std::string& listType = "")
{
    std::vector<Walked> out;
    std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
        while (at + 8 <= end && at + 8 <= bytes.size()) {
            const std::string id = bytes.substr(at, 4);
            const size_t size = uint8_t(bytes[at + 4]) | uint8_t(bytes[at + 5]) << 8 | uint8_t(bytes[at + 6]) << 16 |
                                size_t(uint8_t(bytes[at + 7])) << 24;
            out.push_back({id, at, size});
            if (id == "LIST" && !listType.empty() && bytes.compare(at + 8, 4, listType) == 0)
                walk(at + 12, at + 8 + size);
            at += 8 + size + (size & 1);
        }
    };
    walk(12, bytes.size());
    return out;
}

std::string Ids(const std::vector<Walked>& walk)
{
    std::string out;
    for (const Walked& chunk : walk)
        out += (out.empty() ? "" : ",") + chunk.id + ":" + std::to_string(chunk.size);
    return out;
}

class StubHandler : public XMPFileHandler {
public:
    using XMPFileHandler::XMPFileHandler;
    void CacheFileData() override {}
    void UpdateFile(bool) override {}
    void WriteTempFile(XMP_IO*) override {}
};

// One file's chunk tree read from memory, laid out again and written back as the AVI handler does for a file of
// one top-level chunk.
struct Tree {
    explicit Tree(const std::string& bytes, XMP_OptionBits flags = kXMPFiles_OpenForUpdate)
    {
        io = new MemoryIO(bytes);
        files.ioRef.reset(io);
        files.openFlags = flags;
        files.format = kXMP_AVIFile;
        state.oldFileSize = XMP_Int64(bytes.size());
        io->Rewind();
        while (io->Offset() < state.oldFileSize)
            (void)getChunk(nullptr, state);
    }
    ContainerChunk& main() { return *state.riffChunks.front(); }
    Chunk& child(size_t n) { return *main().children.at(n); }
    ValueChunk& value(size_t n) { return dynamic_cast<ValueChunk&>(child(n)); }
    std::string Rewrite()
    {
        state.lastChunk = state.riffChunks.back().get();
        main().changesAndSize(state);
        main().write(state, io, true);
        return io->Bytes();
    }

    XMPFiles files;
    StubHandler handler{&files};
    HandlerState state{handler};
    MemoryIO* io = nullptr;
};

const std::string kUnknown = Ck("strd", std::string(40, 's'));

TEST(RIFFChunks, ReadingMergesJunkDropsItInListsAndKeepsOddDISPAsUnknown)
{
    const std::string info = "INFO" + Ck("INAM", "Name") + Junk(12) + Ck("ISFT", "Tool");
    const std::string before = Riff(kUnknown + Junk(20) + Junk(30) + Ck("LIST", info) + Ck("DISP", LE32(2) + "Other") +
                                    Ck("DISP", LE32(1) + std::string(0x40000, 't')) + Ck("DISP", LE32(1) + "Shown"));
    Tree tree(before);
    ContainerChunk& main = tree.main();
    ASSERT_EQ(main.children.size(), 6u);
    EXPECT_EQ(tree.child(1).chunkType, chunk_JUNK);
    EXPECT_EQ(tree.child(1).oldSize, 50); // two adjacent junk chunks, one free space
    ASSERT_EQ(tree.state.listInfoChunk, &tree.child(2));
    EXPECT_EQ(tree.state.listInfoChunk->children.size(), 2u); // the junk inside INFO is gone
    EXPECT_EQ(tree.child(3).chunkType, chunk_GENERAL);        // DISP of type 2
    EXPECT_EQ(tree.child(4).chunkType, chunk_GENERAL);        // DISP of 0x40000 bytes and more
    ASSERT_EQ(tree.child(5).chunkType, chunk_VALUE);
    EXPECT_EQ(tree.state.dispChunk, &tree.child(5));

    // The list, 12 bytes shorter without its junk, is followed by junk of 12; nothing after it moves.
    const std::string rewritten = tree.Rewrite();
    EXPECT_EQ(Ids(Walk(rewritten, "INFO")), "strd:40,JUNK:42,LIST:28,INAM:4,ISFT:4,JUNK:4,DISP:9,DISP:262148,DISP:9");
    EXPECT_EQ(rewritten.size(), before.size());
    EXPECT_EQ(rewritten.substr(rewritten.size() - 17), before.substr(before.size() - 17));
}

TEST(RIFFChunks, AJunqChunkIsRewrittenAsJunkOfItsSize)
{
    Tree tree(Riff(kUnknown + Ck("JUNQ", std::string(10, 'q'))));
    const std::string rewritten = tree.Rewrite();
    EXPECT_EQ(Ids(Walk(rewritten)), "strd:40,JUNK:10");
    EXPECT_EQ(rewritten.substr(rewritten.size() - 10), std::string(10, '\0'));
}

// A "bext" value of 20 data bytes grown by 10, followed by the junk given, then an unknown chunk, and a large
// junk chunk in front when asked.
struct GrowthCase {
    const char* name;
    size_t junkAfter;
    bool roomInFront;
    const char* layout;
};

TEST(RIFFChunks, AGrownChunkTakesTheJunkAfterItOrMovesIntoJunkThatHoldsItOrToTheEnd)
{
    const GrowthCase cases[] = {
        {"junk of 30 shrinks to 20", 30, false, "bext:30,JUNK:12,strd:40"},
        {"junk of exactly 10 disappears", 10, false, "bext:30,strd:40"},
        {"junk of 15 is too small: into the junk in front", 15, true, "bext:30,JUNK:42,JUNK:20,JUNK:7,strd:40"},
        {"junk of 15 is too small: to the end", 15, false, "JUNK:20,JUNK:7,strd:40,bext:30"},
    };
    for (const GrowthCase& c : cases) {
        const std::string front = c.roomInFront ? Junk(88) : "";
        const std::string before = Riff(front + Ck("bext", std::string(20, 'b')) + Junk(c.junkAfter) + kUnknown);
        Tree tree(before);
        ValueChunk& bext = tree.value(c.roomInFront ? 1 : 0);
        bext.SetValue(std::string(30, 'B'), true);
        const std::string after = tree.Rewrite();
        EXPECT_EQ(Ids(Walk(after)), c.layout) << c.name;
        const auto walked = Walk(after);
        const auto unknown = std::find_if(walked.begin(), walked.end(), [](const Walked& w) { return w.id == "strd"; });
        ASSERT_NE(unknown, walked.end()) << c.name;
        EXPECT_EQ(after.substr(unknown->offset, 48), kUnknown) << c.name; // the media data keeps its bytes
        if (std::string(c.layout).rfind("bext", 0) == 0 || c.roomInFront) {
            EXPECT_EQ(after.size(), before.size()) << c.name;
        }
    }
}

TEST(RIFFChunks, AChunkShrunkBy20IsFollowedByJunkOf20Or19WithItsPad)
{
    for (const bool odd : {false, true}) {
        // An odd old size has its pad byte: 39 data bytes shrink to 19 (odd), 40 to 20.
        const std::string before = Riff(Ck("bext", std::string(odd ? 39 : 40, 'b')) + kUnknown);
        Tree tree(before);
        tree.value(0).SetValue(std::string(odd ? 18 : 20, 'B'), !odd);
        const std::string after = tree.Rewrite();
        EXPECT_EQ(Ids(Walk(after)), odd ? "bext:19,JUNK:11,strd:40" : "bext:20,JUNK:12,strd:40") << odd;
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(Walk(after).back().offset, Walk(before).back().offset); // nothing after it moved
    }
}

TEST(RIFFChunks, OddChildrenArePaddedWithZeroAndCountedInTheContainer)
{
    Tree tree(Riff(Ck("bext", "ab") + kUnknown));
    tree.main().adopt(std::make_unique<ValueChunk>(&tree.main(), "xy", kChunk_bext)); // "xy" and its NUL: odd
    const std::string after = tree.Rewrite();
    const auto walked = Walk(after);
    ASSERT_EQ(Ids(walked), "bext:2,strd:40,bext:3");
    EXPECT_EQ(after.substr(walked.back().offset + 8, 4), std::string("xy\0\0", 4)); // value, NUL and the pad 0
    EXPECT_EQ(after.size(), walked.back().offset + 12);
    EXPECT_EQ(uint32_t(uint8_t(after[4]) | uint8_t(after[5]) << 8), after.size() - 8);
}

TEST(RIFFChunks, ChildrenOfFourGigabytesAreRefusedWithError8)
{
    Tree tree(Riff(kUnknown + Ck("bext", "ab")));
    tree.child(0).oldSize = 0xFFFFFF00LL; // as a huge movie list would be
    tree.value(1).SetValue(std::string(300, 'v'));
    const XMP_Error error = ErrorOf([&] {
        tree.state.lastChunk = &tree.main();
        tree.main().changesAndSize(tree.state);
    });
    EXPECT_EQ(error.GetID(), kXMPErr_Unimplemented) << error.GetErrMsg();
    EXPECT_STREQ(error.GetErrMsg(),
                 "kXMPErr_Unimplemented \"No single chunk may be above 4 GB\": (this->newSize <= 0xFFFFFFFFLL)");
}

TEST(RIFFChunks, AChunkRunningPastItsParentIsCutReadOnlyAndRefusedForUpdate)
{
    std::string bytes = Riff(kUnknown + Ck("bext", std::string(16, 'b')));
    bytes.replace(4, 4, LE32(uint32_t(bytes.size()))); // the RIFF size claims 8 bytes more than the file holds
    const XMP_Error update = ErrorOf([&] { Tree tree(bytes); });
    EXPECT_STREQ(update.GetErrMsg(), "Bad RIFF chunk size");
    EXPECT_EQ(update.GetID(), kXMPErr_BadFileFormat);
    Tree readOnly(bytes, kXMPFiles_OpenForRead);
    EXPECT_EQ(readOnly.main().oldSize, XMP_Int64(bytes.size()));
    EXPECT_EQ(readOnly.main().children.size(), 2u);
}

} // namespace

} // namespace riff_chunk_test
