/*
 * Checks how box headers are decoded and how a movie box is parsed, edited and rebuilt. The header
 * test puts one table of byte strings through the memory form and the stream form of GetBoxInfo,
 * quiet and throwing, so that both forms share one set of expected answers. The movie tests load
 * bytes into fullSubtree, call ParseMemoryTree, find boxes by path and call UpdateMemoryTree after
 * an edit; the rebuilt bytes are compared with a movie patched by hand. The last test sets the
 * size limit from both sides.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ISOMedia.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/MOOV_Support.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using xmpfiles::testing::ErrorOf;

using formattest::BE32;
using formattest::BE64;
using formattest::Box;

// Borrows the string's storage, so the string must outlive the pointer and stay unmodified while
// it is in use.
const XMP_Uns8* Bytes(const std::string& text)
{
    return reinterpret_cast<const XMP_Uns8*>(text.data());
}

TEST(ISOBoxReader, HeadersFromMemoryAndStreamFollowOneSetOfRules)
{
    struct Case {
        const char* name;
        std::string bytes; // the range the header is read from
        // headerSize counts the bytes really taken as header, which for a broken header can be
        // fewer than 8 or lie between 8 and 16.
        XMP_Uns32 type, headerSize;
        // In each row taken is headerSize plus contentSize, the distance to where the next box
        // would start.
        XMP_Uns64 contentSize, taken;
        const char* thrown; // the message with errors thrown, or null when the header is good
    };
    // Bad sizes are repaired so that a walk can go on. A declared 500 with 20 bytes left after the
    // header gives content 20 and taken 28. A 64-bit size of 8 is smaller than its own 16-byte
    // header, so the content becomes 0. With 3 bytes where the 64-bit size should stand, all 8 + 3
    // = 11 bytes count as header. In the first row "tail" lies past the declared 12 bytes and must
    // not be counted.
    const Case cases[] = {
        {"32-bit size", Box("free", "abcd") + "tail", ISOMedia::k_free, 8, 4, 12, nullptr},
        {"size 0 runs to the end", BE32(0) + "mdat" + std::string(92, 'm'), ISOMedia::k_mdat, 8, 92, 100, nullptr},
        {"a size beyond what remains is cut", BE32(500) + "mdat" + std::string(20, 'm'), ISOMedia::k_mdat, 8, 20, 28,
         "Bad ISO box content size"},
        {"a 64-bit size", BE32(1) + "mdat" + BE64(20) + "abcd", ISOMedia::k_mdat, 16, 4, 20, nullptr},
        {"a 64-bit size of 8", BE32(1) + "mdat" + BE64(8) + "abcd", ISOMedia::k_mdat, 16, 0, 16,
         "Bad ISO extended box size, < 16"},
        {"no room for the 64-bit size", BE32(1) + "mdat" + "abc", ISOMedia::k_mdat, 11, 0, 11,
         "No space for ISO extended header"},
        {"size 2..7", BE32(5) + "free" + "abcdefgh", ISOMedia::k_free, 8, 0, 8, "Bad ISO box size, 2..7"},
        {"six bytes left", std::string("\0\0\0\x10mo", 6), 0, 6, 0, 6, "No space for ISO box header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISOMedia::BoxInfo info;
        const XMP_Uns8* start = Bytes(c.bytes);
        // In quiet mode the broken rows must not throw; they still fill in the repaired facts.
        const XMP_Uns8* end = ISOMedia::GetBoxInfo(start, start + c.bytes.size(), &info, ISOMedia::Errors::Quiet);
        EXPECT_EQ(info.boxType, c.type);
        EXPECT_EQ(info.headerSize, c.headerSize);
        EXPECT_EQ(info.contentSize, c.contentSize);
        EXPECT_EQ(XMP_Uns64(end - start), c.taken);

        // The stream form from an offset inside a larger file answers the same.
        const std::string file = std::string(900, 'p') + c.bytes;
        xmpfiles::testing::MemoryIO stream(file);
        ISOMedia::BoxInfo fromStream;
        // The stream form takes and returns absolute file offsets, so 900 is subtracted below
        // before the comparison with taken.
        const XMP_Uns64 next = ISOMedia::GetBoxInfo(&stream, 900, file.size(), &fromStream, ISOMedia::Seek::ToBox,
                                                    ISOMedia::Errors::Quiet);
        EXPECT_EQ(fromStream.boxType, c.type);
        EXPECT_EQ(fromStream.headerSize, c.headerSize);
        EXPECT_EQ(fromStream.contentSize, c.contentSize);
        EXPECT_EQ(next - 900, c.taken);

        // The same bytes once more, now with errors thrown. The null info shows that a caller may
        // ask without wanting the facts. Rows with a good header expect the helper's "no error"
        // text.
        const XMP_Error error =
            ErrorOf([&] { ISOMedia::GetBoxInfo(start, start + c.bytes.size(), nullptr, ISOMedia::Errors::Throw); });
        EXPECT_EQ(std::string(error.GetErrMsg()), c.thrown ? c.thrown : "no error");
    }
    const std::string one = Box("free", "");
    // Start equal to end is a caller's mistake and not a broken file, so it throws even in quiet
    // mode, unlike the row with six bytes left.
    EXPECT_EQ(std::string(ErrorOf([&] {
                              ISOMedia::GetBoxInfo(Bytes(one), Bytes(one), nullptr, ISOMedia::Errors::Quiet);
                          }).GetErrMsg()),
              "Bad offset to GetBoxInfo");
}

TEST(ISOBoxReader, KnownTypesAreOneConstantTableSafeFromManyThreads)
{
    // Eight threads ask at the same time, so a table filled on first use without a lock could show
    // up here as a wrong answer.
    std::vector<std::thread> threads;
    // Atomic because the threads count into it together; the lambda holds it by reference, so the
    // threads must end before it goes out of scope.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong] {
            // The loop variable has lost its array type, while FourCC is given an array of 5
            // characters: four letters and the terminator. The cast restores that type, so each
            // literal here must have exactly four letters.
            for (const char* type : {"RED1", "----", "XMP_", "moov", "ftyp", "REDV"})
                if (!ISOMedia::IsKnownBoxType(ISOMedia::FourCC(*reinterpret_cast<const char(*)[5]>(type))))
                    ++wrong;
            for (const char* type : {"abcd", "mp4a", "Cr8r", "trkn"})
                if (ISOMedia::IsKnownBoxType(ISOMedia::FourCC(*reinterpret_cast<const char(*)[5]>(type))))
                    ++wrong;
        });
    // Joining comes before the read of the counter; destroying a thread that is still joinable
    // would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A small movie box: a track with a free box and a 64-bit leaf, user data with iTunes items and a free item.
std::string SmallMovie()
{
    // The offset table holds 12 bytes of content: version and flags, a count of 1 and one 32-bit
    // offset.
    const std::string stbl = Box("stbl", Box("stco", BE32(0) + BE32(1) + BE32(1234)));
    // Five children: tkhd, free, mdia, tapt and meta. The tapt box declares size 1 and then a
    // 64-bit size of 20, its 16 header bytes plus "wxyz".
    const std::string trak =
        Box("trak", Box("tkhd", std::string(20, 't')) + Box("free", "gap") + Box("mdia", Box("minf", stbl)) + BE32(1) +
                        "tapt" + BE64(20) + "wxyz" + Box("meta", std::string(4, '\0') + Box("hdlr", "h")));
    const std::string ilst = Box("ilst", Box("\xA9nam", Box("data", BE32(1) + BE32(0) + "Title")) + Box("free", ""));
    const std::string udta = Box("udta", Box("meta", std::string(4, '\0') + ilst) + Box("cprt", "c"));
    return Box("moov", Box("mvhd", std::string(100, 'v')) + trak + udta);
}

// The bytes must be in fullSubtree before ParseMemoryTree runs, as that is where it takes them
// from.
MOOV_Manager Parsed(const std::string& bytes, XMP_Uns8 mode = MOOV_Manager::kFileIsMPEG4)
{
    MOOV_Manager manager;
    manager.fullSubtree.assign(bytes.begin(), bytes.end());
    manager.ParseMemoryTree(mode);
    return manager;
}

// Returns a copy, so a state taken before an edit can still be compared after the next update.
std::string Subtree(const MOOV_Manager& manager)
{
    return std::string(manager.fullSubtree.begin(), manager.fullSubtree.end());
}

TEST(MovieBoxManager, ParsesOnlyTheContainersAndRebuildsWithEightByteHeaders)
{
    MOOV_Manager manager = Parsed(SmallMovie());
    MOOV_Manager::BoxInfo info;
    ASSERT_TRUE(manager.GetBox("moov/udta/meta/ilst/\xA9nam/data", &info));
    // The content is not terminated, hence the explicit length. It includes the 8 bytes of type
    // and locale in front of the title.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.content), info.contentSize), BE32(1) + BE32(0) + "Title");
    ASSERT_TRUE(manager.GetBox("moov/trak/mdia/minf/stbl/stco", &info));
    EXPECT_EQ(info.contentSize, 12u);
    // "meta" in a track is a leaf without "ftyp", a container otherwise.
    const MOOV_Manager::BoxRef trak = manager.GetBox("moov/trak", &info);
    // The free box counts as a child after parsing, although the rebuild further down leaves it
    // out.
    EXPECT_EQ(info.childCount, 5u);
    EXPECT_NE(manager.GetBox("moov/trak/meta/hdlr", nullptr), nullptr);
    MOOV_Manager bare = Parsed(SmallMovie(), MOOV_Manager::kFileIsQuickTimeWithoutFtyp);
    // The mode matters for the track's meta alone: the one in the user data is still opened on the
    // next line.
    EXPECT_EQ(bare.GetBox("moov/trak/meta/hdlr", nullptr), nullptr);
    EXPECT_NE(bare.GetBox("moov/udta/meta/ilst", nullptr), nullptr);
    // One past the last child answers nothing and clears the caller's facts.
    info.boxType = 7;
    EXPECT_EQ(manager.GetNthChild(trak, 5, &info), nullptr);
    EXPECT_EQ(info.boxType, 0u);

    // An equal SetBox changes nothing; a same-size edit changes only that leaf's bytes.
    const std::string original = Subtree(manager);
    ASSERT_TRUE(manager.GetBox("moov/udta/cprt", &info));
    manager.SetBox("moov/udta/cprt", "c", 1);
    EXPECT_FALSE(manager.IsChanged());
    // With nothing changed the update must leave the bytes as they are, including the free box and
    // the 64-bit header that a real rebuild would alter.
    manager.UpdateMemoryTree();
    EXPECT_EQ(Subtree(manager), original);
    manager.SetBox("moov/udta/cprt", "C", 1);
    EXPECT_TRUE(manager.IsChanged());
    manager.UpdateMemoryTree();
    const std::string edited = Subtree(manager);
    // The rebuild drops the track's free box and writes the 64-bit header with 8 bytes, keeps the ilst's free.
    std::string expected = SmallMovie();
    expected.replace(expected.find("cprt") + 4, 1, "C");
    const size_t freeAt = expected.find(Box("free", "gap"));
    expected.erase(freeAt, 11);
    const size_t wideAt = expected.find(BE32(1) + "tapt");
    // The 16-byte header shrinks to 8 bytes, so the size becomes 8 + 4 = 12.
    expected.replace(wideAt, 16, BE32(12) + "tapt");
    // Adds delta to the big-endian size field that starts at the given position.
    auto fixSize = [&expected](size_t at, int delta) {
        const uint32_t size = (uint32_t(uint8_t(expected[at])) << 24) | (uint32_t(uint8_t(expected[at + 1])) << 16) |
                              (uint32_t(uint8_t(expected[at + 2])) << 8) | uint8_t(expected[at + 3]);
        expected.replace(at, 4, BE32(uint32_t(int(size) + delta)));
    };
    // Both enclosing boxes lose 11 bytes for the free box and 8 for the shorter header, 19
    // together. The user data lies outside the track and keeps its size.
    fixSize(0, -19);
    fixSize(expected.find("trak") - 4, -19);
    EXPECT_EQ(edited, expected);

    // Removing a child is enough for a rebuild without it.
    manager.DeleteTypeChild(manager.GetBox("moov/udta", nullptr), ISOMedia::k_cprt);
    manager.UpdateMemoryTree();
    EXPECT_EQ(manager.GetBox("moov/udta/cprt", nullptr), nullptr);
    // The removed cprt box had 8 header bytes and 1 byte of content.
    EXPECT_EQ(manager.fullSubtree.size(), expected.size() - 9);
    // A path set through missing levels creates them.
    manager.SetBox("moov/udta/XMP_", "<x/>", 4);
    manager.UpdateMemoryTree();
    ASSERT_TRUE(manager.GetBox("moov/udta/XMP_", &info));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.content), info.contentSize), "<x/>");
}

TEST(MovieBoxManager, AcceptsAMovieBoxOfExactlyOneHundredMebibytes)
{
    // 100 * 1024 * 1024 bytes, counted with the movie box's own header.
    const size_t limit = 104857600;
    std::string moov = BE32(uint32_t(limit)) + "moov";
    // A single child fills the rest exactly: the limit less the 8 bytes of the outer header.
    moov += BE32(uint32_t(limit - 8)) + "mdat";
    moov.resize(limit, '\0');
    MOOV_Manager manager = Parsed(moov);
    EXPECT_EQ(manager.moovNode.children.size(), 1u);

    // The declared size and the real length grow together, so it is the limit that refuses the box
    // and not a mismatch between the two.
    moov.replace(0, 4, BE32(uint32_t(limit + 1)));
    moov.push_back('\0');
    // Parsed() would lose the manager when the parse throws; here it is kept to show that no
    // children were left behind.
    MOOV_Manager over;
    over.fullSubtree.assign(moov.begin(), moov.end());
    EXPECT_EQ(std::string(ErrorOf([&] { over.ParseMemoryTree(0); }).GetErrMsg()), "Oversize 'moov' box");
    EXPECT_TRUE(over.moovNode.children.empty());
}

} // namespace
