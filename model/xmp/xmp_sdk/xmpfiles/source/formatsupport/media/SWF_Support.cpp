/*
 * Walks the tags of an expanded SWF file held in memory, and converts between that form and the
 * zlib-compressed one. The 8-byte prefix stays outside the zlib stream both ways: expanding marks
 * it "FWS", compressing writes it anew as "CWS", and bytes 4 to 7 hold the expanded length, prefix
 * included. The first tag starts at FileHeaderSize, and NextTagOffset of a parsed tag is the
 * offset for the next GetTagInfo.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/SWF_Support.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <zlib.h>

#include <cstring>

namespace SWF_IO {

namespace {

constexpr size_t kBlock = 64 * 1024;

[[noreturn]] void TooLarge()
{
    XMP_Throw("SWF expands past what can be held in memory", kXMPErr_BadFileFormat);
}

} // namespace

XMP_Uns32 FileHeaderSize(XMP_Uns8 rectByte)
{
    const XMP_Uns32 bits = rectByte >> 3;
    // The frame rectangle takes 5 + 4 * bits bits, an odd number and so never whole bytes: the
    // shift rounds down and one of the 13 bytes makes up for it. The other 12 are the prefix, the
    // frame rate and the frame count. With bits = 15, 65 >> 3 = 8 and the header is 21 bytes.
    return ((bits * 4 + 5) >> 3) + 13;
}

bool GetTagInfo(const std::vector<XMP_Uns8>& data, XMP_Uns32 offset, TagInfo* info)
{
    // Subtracting from the size, rather than adding to the offset, keeps an offset near the 32-bit
    // limit from wrapping round.
    if (offset >= data.size() || data.size() - offset < 2)
        return false;
    const XMP_Uns64 remaining = data.size() - offset;
    const XMP_Uns16 word = GetUns16LE(data.data() + offset);
    info->tagOffset = offset;
    // A word of 0x0043 gives code 1 and 3 bytes of content. A length of 0x3F says that the real
    // one follows in 4 more bytes.
    info->tagCode = XMP_Uns16(word >> 6);
    info->contentLength = word & 0x3F;
    info->hasLongHeader = info->contentLength == 0x3F;
    if (!info->hasLongHeader)
        return info->contentLength <= remaining - 2;
    if (remaining < 6)
        return false;
    info->contentLength = GetUns32LE(data.data() + offset + 2);
    return info->contentLength <= remaining - 6;
}

XMP_Uns32 DecompressFileToMemory(XMP_IO* stream, std::vector<XMP_Uns8>* expanded)
{
    stream->Rewind();
    expanded->clear();
    const XMP_Int64 length = stream->Length();
    XMP_Enforce(length >= XMP_Int64(HeaderPrefixSize) && length <= XMP_Int64(MaxExpandedSize));
    XMP_Uns8 header[HeaderPrefixSize];
    stream->Read(header, HeaderPrefixSize, true);
    const XMP_Uns32 claimed = GetUns32LE(header + 4);
    // Tested before the reserve, as the header alone decides how much that allocates. The claim
    // may also be too low, so drain measures the real output against the same limit.
    if (claimed > MaxHeldSize)
        TooLarge();
    header[0] = 'F';
    expanded->reserve(claimed);
    expanded->assign(header, header + HeaderPrefixSize);

    z_stream zip{};
    int err = inflateInit(&zip);
    XMP_Enforce(err == 0);
    std::vector<XMP_Uns8> in(kBlock), out(kBlock);
    XMP_Int64 left = length - HeaderPrefixSize;
    try {
        bool ended = false;
        auto drain = [&](int flush) {
            do {
                zip.next_out = out.data();
                zip.avail_out = uInt(out.size());
                err = inflate(&zip, flush);
                // Z_BUF_ERROR only means no progress, as when the last call filled the output
                // block exactly and nothing was left to give.
                if (err != Z_OK && err != Z_STREAM_END && err != Z_BUF_ERROR)
                    XMP_Throw("XMP_Enforce failed: (err == Z_OK)", kXMPErr_EnforceFailure);
                const size_t got = out.size() - zip.avail_out;
                if (expanded->size() + got > MaxHeldSize)
                    TooLarge();
                expanded->insert(expanded->end(), out.begin(), out.begin() + XMP_Int64(got));
                if (err == Z_STREAM_END)
                    ended = true;
            } while (!ended && zip.avail_out == 0);
        };
        while (left > 0 && !ended) {
            const XMP_Uns32 count = XMP_Uns32(std::min<XMP_Int64>(left, XMP_Int64(in.size())));
            const XMP_Uns32 ioCount = stream->Read(in.data(), count);
            XMP_Enforce(ioCount > 0);
            left -= ioCount;
            zip.next_in = in.data();
            zip.avail_in = ioCount;
            drain(Z_NO_FLUSH);
        }
        // A stream cut short ends here without an error: what did expand is kept, and the length
        // in the header is corrected below.
        if (!ended)
            drain(Z_FINISH);
    } catch (...) {
        // Both a failed read and a throw from drain pass through here, so zlib's state is released
        // before the error goes on.
        inflateEnd(&zip);
        throw;
    }
    inflateEnd(&zip);
    const XMP_Uns32 size = XMP_Uns32(expanded->size());
    if (size != claimed)
        PutUns32LE(size, expanded->data() + 4);
    return size;
}

void CompressMemory(const std::vector<XMP_Uns8>& expanded, std::vector<XMP_Uns8>* compressed)
{
    XMP_Enforce(expanded.size() >= HeaderPrefixSize);
    compressed->assign({'C', 'W', 'S', expanded[3], 0, 0, 0, 0});
    PutUns32LE(XMP_Uns32(expanded.size()), compressed->data() + 4);
    z_stream zip{};
    int err = deflateInit(&zip, Z_DEFAULT_COMPRESSION);
    XMP_Enforce(err == 0);
    std::vector<XMP_Uns8> out(kBlock);
    zip.next_in = const_cast<Bytef*>(expanded.data() + HeaderPrefixSize);
    zip.avail_in = uInt(expanded.size() - HeaderPrefixSize);
    do {
        zip.next_out = out.data();
        zip.avail_out = uInt(out.size());
        err = deflate(&zip, Z_FINISH);
        if (err != Z_OK && err != Z_STREAM_END) {
            deflateEnd(&zip);
            XMP_Throw("XMP_Enforce failed: (err == Z_OK)", kXMPErr_EnforceFailure);
        }
        // The output block is new on each pass, so Z_OK just means that more is to come.
        compressed->insert(compressed->end(), out.begin(), out.begin() + XMP_Int64(out.size() - zip.avail_out));
    } while (err != Z_STREAM_END);
    deflateEnd(&zip);
}

} // namespace SWF_IO
