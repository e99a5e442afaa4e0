// Files that declare more than they hold, or nest and repeat without end, are refused as damaged by the movie
// and chunk readers, in a child whose memory may not grow past a bound far below what the file declares.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG4_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/RIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/WAVE_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace damagedbounds {

std::string BE32(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string LE32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string Box(const std::string& type, const std::string& body)
{
    return BE32(uint32_t(8 + body.size())) + type + body;
}

const std::string kFtyp = Box("ftyp", std::string("mp42\0\0\0\0mp42isom", 16));

// `depth` track boxes, each holding the next: 8 bytes a level.
std::string NestedMovie(size_t depth)
{
    std::string nested;
    for (size_t level = 0; level < depth; ++level)
        nested = Box("trak", nested);
    return kFtyp + Box("moov", nested) + Box("mdat", "media");
}

std::string ManyBoxesMovie(size_t count)
{
    std::string udta;
    udta.reserve(count * 8);
    for (size_t i = 0; i < count; ++i)
        udta += Box("free", "");
    return kFtyp + Box("moov", Box("udta", udta)) + Box("mdat", "media");
}

std::string LeChunk(const std::string& id, const std::string& body)
{
    return id + LE32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

const std::string kFmt = LeChunk("fmt ", std::string("\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0", 16));

// An 84-byte RF64 file whose "ds64" chunk declares 0xFFFFFFFF bytes, the mark for "the real size is in ds64".
std::string SelfSizedDS64()
{
    const std::string ds64 = "ds64" + LE32(0xFFFFFFFF) + std::string(64, '\0');
    return "RF64" + LE32(uint32_t(4 + ds64.size())) + "WAVE" + ds64;
}

std::string ManyChunks(const std::string& form, size_t count)
{
    std::string body =
        form == "AVI " ? LeChunk("LIST", std::string("hdrl") + LeChunk("avih", std::string(56, '\0'))) : kFmt;
    body.reserve(body.size() + count * 8);
    for (size_t i = 0; i < count; ++i)
        body += LeChunk("JNKx", "");
    return "RIFF" + LE32(uint32_t(4 + body.size())) + form + body;
}

template <class Handler> std::function<std::string()> Open(std::string bytes, XMP_FileFormat format)
{
    return [bytes = std::move(bytes), format]() -> std::string {
        XMPFiles files;
        files.format = format;
        files.openFlags = kXMPFiles_OpenForRead;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(bytes, xmpfiles::testing::MemoryIO::Access::ReadOnly));
        Handler handler(&files);
        const XMP_Error error = xmpfiles::testing::ErrorOf([&] {
            handler.CacheFileData();
            handler.ProcessXMP();
        });
        return std::to_string(error.GetID()) + " " + error.GetErrMsg();
    };
}

TEST(DamagedBounds, FilesBeyondTheReadersBoundsAreRefusedAsDamagedInBoundedMemory)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    struct Case {
        const char* name;
        std::function<std::string()> open;
    };
    // 30,000 levels took 2.4 GB, growing with the square of the depth; the RF64 file made 4 GiB.
    const Case cases[] = {
        {"a movie box nested 30,000 deep (240 KB)", Open<MPEG4_MetaHandler>(NestedMovie(30000), kXMP_MPEG4File)},
        {"a movie box of 150,000 boxes", Open<MPEG4_MetaHandler>(ManyBoxesMovie(150000), kXMP_MPEG4File)},
        {"an RF64 file whose ds64 declares 4 GiB", Open<WAVE_MetaHandler>(SelfSizedDS64(), kXMP_WAVFile)},
        {"a WAVE file of 150,000 chunks", Open<WAVE_MetaHandler>(ManyChunks("WAVE", 150000), kXMP_WAVFile)},
        {"an AVI file of 150,000 chunks", Open<RIFF_MetaHandler>(ManyChunks("AVI ", 150000), kXMP_AVIFile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xmpfiles::testing::ChildReport report = xmpfiles::testing::RunWithMemoryGrowthLimit(256ull << 20, c.open);
        ASSERT_TRUE(report.exitedNormally) << report.text;
        EXPECT_EQ(report.text.substr(0, 4), "108 ") << report.text;
    }
}

TEST(DamagedBounds, RealNestingAndCountsStayReadable)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    // ffmpeg's deepest path is moov/trak/mdia/minf/stbl/stsd; the bounds sit well beyond it.
    for (const std::string& bytes : {NestedMovie(12), ManyBoxesMovie(5000)}) {
        EXPECT_EQ(Open<MPEG4_MetaHandler>(bytes, kXMP_MPEG4File)(), "0 no error");
    }
    EXPECT_EQ(Open<WAVE_MetaHandler>(ManyChunks("WAVE", 5000), kXMP_WAVFile)(), "0 no error");
    EXPECT_EQ(Open<RIFF_MetaHandler>(ManyChunks("AVI ", 5000), kXMP_AVIFile)(), "0 no error");
}

} // namespace damagedbounds
