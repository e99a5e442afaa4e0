/*
 * Decodes one box header at a time and answers where the next box starts, so callers can walk a
 * range by feeding each answer back in. The two GetBoxInfo forms differ only in where bytes come
 * from: each wraps its input in a small HeaderSource and hands it to Decode, which holds the size
 * rules. In Quiet mode a damaged size is cut down to something that still moves the walk forward;
 * in Throw mode it raises a bad-file error. No state is kept between calls.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ISOMedia.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace ISOMedia {

namespace {

// A constant table: nothing is filled on first use, so threads opening movies at once cannot race on it.
constexpr std::array<XMP_Uns32, 45> kKnownTypes = {
    FourCC("ftyp"), FourCC("mp41"), FourCC("mp42"), FourCC("f4v "), FourCC("avc1"), FourCC("qt  "), FourCC("moov"),
    FourCC("mvhd"), FourCC("hdlr"), FourCC("udta"), FourCC("cprt"), FourCC("uuid"), FourCC("free"), FourCC("mdat"),
    FourCC("trak"), FourCC("tkhd"), FourCC("edts"), FourCC("elst"), FourCC("mdia"), FourCC("mdhd"), FourCC("tmcd"),
    FourCC("mhlr"), FourCC("minf"), FourCC("stbl"), FourCC("stsd"), FourCC("stsc"), FourCC("stco"), FourCC("co64"),
    FourCC("dinf"), FourCC("dref"), FourCC("alis"), FourCC("meta"), FourCC("ilst"), FourCC("mdir"), FourCC("mean"),
    FourCC("name"), FourCC("data"), FourCC("----"), FourCC("skip"), FourCC("wide"), FourCC("pnot"), FourCC("XMP_"),
    FourCC("RED1"), FourCC("RED2"), FourCC("REDV")};

// Where a header's reader gets its bytes: the first 8, the 64-bit size after them, and how far an open-ended
// box runs.
class HeaderSource {
public:
    virtual ~HeaderSource() = default;
    virtual void Read(XMP_Uns8* into, XMP_Uns32 count) = 0;
    virtual XMP_Uns64 RunsTo() = 0; // content bytes of a size-0 box
};

// The rules for both forms; remaining counts from the box start. Answers the bytes the box takes.
XMP_Uns64 Decode(HeaderSource& source, XMP_Uns64 remaining, BoxInfo& info, Errors errors)
{
    const bool throwing = errors == Errors::Throw;
    info = BoxInfo{};
    // With fewer than 8 bytes left, Quiet mode reports type 0 and counts the rest as header. With
    // 3 stray bytes left the answer is 3, which takes the caller exactly to its limit.
    if (remaining < 8) {
        if (throwing)
            XMP_Throw("No space for ISO box header", kXMPErr_BadFileFormat);
        info.headerSize = XMP_Uns32(remaining);
        return remaining;
    }
    XMP_Uns8 header[8];
    source.Read(header, 8);
    const XMP_Uns32 size = GetUns32BE(header);
    info.boxType = GetUns32BE(header + 4);
    // The stored size includes the header, so a size of 24 means 8 header bytes and 16 content
    // bytes.
    if (size >= 8) {
        info.headerSize = 8;
        info.contentSize = size - 8;
    } else if (size == 1) {
        // Size 1 announces a 64-bit size after the type, so 16 bytes must be there before the
        // second read. The type is already set when Quiet mode gives up here.
        if (remaining < 16) {
            if (throwing)
                XMP_Throw("No space for ISO extended header", kXMPErr_BadFileFormat);
            info.headerSize = XMP_Uns32(remaining);
            return remaining;
        }
        XMP_Uns8 extended[8];
        source.Read(extended, 8);
        const XMP_Uns64 bigSize = GetUns64BE(extended);
        if (bigSize < 16 && throwing)
            XMP_Throw("Bad ISO extended box size, < 16", kXMPErr_BadFileFormat);
        info.headerSize = 16;
        // A 64-bit size below 16 cannot cover its own header; subtracting would wrap to a huge
        // content, so Quiet mode takes the box as empty.
        info.contentSize = bigSize < 16 ? 0 : bigSize - 16;
    } else if (size != 0) {
        if (throwing)
            XMP_Throw("Bad ISO box size, 2..7", kXMPErr_BadFileFormat);
        // Sizes 2 to 7 are smaller than the header itself. Quiet mode steps over the 8 header
        // bytes as an empty box, which keeps a walk from standing still.
        info.headerSize = 8;
        return 8;
    } else {
        info.headerSize = 8;
        info.contentSize = source.RunsTo();
    }
    // The comparison subtracts because headerSize is at most remaining here, while adding it to a
    // 64-bit contentSize could overflow. With 100 bytes remaining and a stored size of 200, the
    // content of 192 is cut to 92.
    if (remaining - info.headerSize < info.contentSize) {
        if (throwing)
            XMP_Throw("Bad ISO box content size", kXMPErr_BadFileFormat);
        info.contentSize = remaining - info.headerSize;
    }
    return info.headerSize + info.contentSize;
}

} // namespace

const XMP_Uns8* GetBoxInfo(const XMP_Uns8* boxPtr, const XMP_Uns8* boxLimit, BoxInfo* info, Errors errors)
{
    // An empty range is the caller's mistake, not damage in the file, so it throws in Quiet mode
    // too.
    if (boxPtr >= boxLimit)
        XMP_Throw("Bad offset to GetBoxInfo", kXMPErr_InternalFailure);
    class Memory : public HeaderSource {
    public:
        Memory(const XMP_Uns8* at, XMP_Uns64 remaining) : at(at), remaining(remaining) {}
        void Read(XMP_Uns8* into, XMP_Uns32 count) override
        {
            std::memcpy(into, at, count);
            at += count;
        }
        // Counted from the box start, not from the moving read pointer. Decode has already checked
        // that at least 8 bytes remain.
        XMP_Uns64 RunsTo() override { return remaining - 8; }

    private:
        const XMP_Uns8* at;
        XMP_Uns64 remaining;
    };
    const XMP_Uns64 remaining = XMP_Uns64(boxLimit - boxPtr);
    Memory source(boxPtr, remaining);
    BoxInfo scratch;
    return boxPtr + Decode(source, remaining, info ? *info : scratch, errors);
}

XMP_Uns64 GetBoxInfo(XMP_IO* stream, XMP_Uns64 boxOffset, XMP_Uns64 boxLimit, BoxInfo* info, Seek seek, Errors errors)
{
    if (boxOffset >= boxLimit)
        XMP_Throw("Bad offset to GetBoxInfo", kXMPErr_InternalFailure);
    class Stream : public HeaderSource {
    public:
        Stream(XMP_IO* stream, XMP_Uns64 boxOffset) : stream(stream), boxOffset(boxOffset) {}
        void Read(XMP_Uns8* into, XMP_Uns32 count) override { stream->Read(into, count, true); }
        // The stream's end, not the caller's limit: the box truly runs to the end of the file.
        XMP_Uns64 RunsTo() override
        {
            const XMP_Int64 length = stream->Length();
            // The comparison comes first so that the unsigned subtraction cannot wrap. Decode then
            // cuts the result to the caller's limit.
            return XMP_Uns64(length) > boxOffset + 8 ? XMP_Uns64(length) - boxOffset - 8 : 0;
        }

    private:
        XMP_IO* stream;
        XMP_Uns64 boxOffset;
    };
    // With Seek::Here the stream must already stand at boxOffset, since the header is read from
    // the current position.
    if (seek == Seek::ToBox)
        stream->Seek(XMP_Int64(boxOffset), kXMP_SeekFromStart);
    Stream source(stream, boxOffset);
    BoxInfo scratch;
    return boxOffset + Decode(source, boxLimit - boxOffset, info ? *info : scratch, errors);
}

bool IsKnownBoxType(XMP_Uns32 boxType)
{
    return std::find(kKnownTypes.begin(), kKnownTypes.end(), boxType) != kKnownTypes.end();
}

} // namespace ISOMedia
