#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/Pagera_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/ZipRecords.hpp"

#include <cstring>

namespace {

constexpr unsigned char kMasterPageGUID[16] = {0x06, 0x06, 0xED, 0xF5, 0xD8, 0x1D, 0x46, 0xE5,
                                               0xBD, 0x31, 0xEF, 0xE7, 0xFE, 0x74, 0xB7, 0x1D};
constexpr unsigned char kHeaderGUID[16] = {0xDE, 0x39, 0x39, 0x79, 0x51, 0x88, 0x4B, 0x6C,
                                           0x8E, 0x63, 0xEE, 0xF8, 0xAE, 0xE0, 0xDD, 0x38};
constexpr unsigned char kTrailerGUID[16] = {0xFD, 0xCE, 0xDB, 0x70, 0xF7, 0x86, 0x4B, 0x4F,
                                            0xA4, 0xD3, 0xC7, 0x28, 0xB3, 0x41, 0x71, 0x06};
constexpr XMP_Int64 kPageSize = 4096;
constexpr XMP_Int64 kFrameSize = 32;

XMP_Uns32 Swap32(XMP_Uns32 v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

XMP_Uns64 GetUns64LE(const unsigned char* at)
{
    return ZipRecords::GetUns64LE(at);
}

void WriteFrame(XMP_IO* fileRef, const unsigned char (&guid)[16], XMP_Uns32 objID, XMP_Uns32 classID,
                XMP_Uns32 streamLength)
{
    unsigned char frame[kFrameSize];
    std::memcpy(frame, guid, 16);
    ZipRecords::PutUns32LE(objID, frame + 16);
    ZipRecords::PutUns32LE(classID, frame + 20);
    ZipRecords::PutUns32LE(streamLength, frame + 24);
    ZipRecords::PutUns32LE(0xFFFFFFFF, frame + 28);
    fileRef->Write(frame, kFrameSize);
}

} // namespace

bool Pagera_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    std::string pages(2 * kPageSize, '\0');
    fileRef->Rewind();
    if (fileRef->Read(pages.data(), XMP_Uns32(pages.size()), false) != pages.size())
        return false;
    return std::memcmp(pages.data(), kMasterPageGUID, 16) == 0 &&
           std::memcmp(pages.data() + kPageSize, kMasterPageGUID, 16) == 0;
}

XMPFileHandler* Pagera_MetaHandlerCTor(XMPFiles* parent)
{
    return new Pagera_MetaHandler(parent);
}

Pagera_MetaHandler::Pagera_MetaHandler(XMPFiles* parent) : Basic_MetaHandler(parent)
{
    handlerFlags = kPagera_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void Pagera_MetaHandler::CacheFileData()
{
    containsXMP = false;
    XMP_IO* fileRef = parent->ioRef.get();
    std::string pages(2 * kPageSize, '\0');
    fileRef->Rewind();
    fileRef->Read(pages.data(), XMP_Uns32(pages.size()), true);
    const auto* page0 = reinterpret_cast<const unsigned char*>(pages.data());
    const unsigned char* page1 = page0 + kPageSize;
    const unsigned char* master = GetUns64LE(page1 + 264) > GetUns64LE(page0 + 264) ? page1 : page0;
    streamBigEndian = master[24] == 2;
    XMP_Int64 objectStart = XMP_Int64(ZipRecords::GetUns32LE(master + 280)) * kPageSize;
    const XMP_Int64 fileLength = fileRef->Length();

    auto readHeader = [&](XMP_Int64 at, unsigned char(&header)[kFrameSize], bool mustRead) {
        if (parent->AbortRequested())
            XMP_Throw("Pagera_MetaHandler::LocateXMP - User abort", kXMPErr_UserAbort);
        fileRef->Seek(at, kXMP_SeekFromStart);
        if (fileRef->Read(header, kFrameSize, mustRead) != kFrameSize)
            return false;
        return std::memcmp(header, kHeaderGUID, 16) == 0;
    };

    XMP_Int64 xmpStart = -1;
    XMP_Uns32 xmpStreamLength = 0;
    unsigned char header[kFrameSize];
    while (objectStart < fileLength) {
        if (!readHeader(objectStart, header, true))
            return;
        xmpObjID = ZipRecords::GetUns32LE(header + 16);
        xmpClassID = ZipRecords::GetUns32LE(header + 20);
        const XMP_Uns32 n = ZipRecords::GetUns32LE(header + 24);
        if (n >= 74) {
            unsigned char head[55];
            fileRef->Read(head, sizeof(head), true);
            const XMP_Uns32 length = ZipRecords::GetUns32LE(head);
            bool ok = length == n - 4 || Swap32(length) == n - 4;
            ok = ok && std::memcmp(head + 4, "<?xpacket begin=", 16) == 0;
            size_t at = 20;
            const unsigned char quote = head[at];
            ok = ok && (quote == '"' || quote == '\'');
            ++at;
            if (ok && head[at] != quote) {
                ok = std::memcmp(head + at, "\xEF\xBB\xBF", 3) == 0 && head[at + 3] == quote;
                at += 3;
            }
            ++at;
            // The id attribute with its quotes fits the 55 bytes read even after a byte-order mark.
            ok = ok && std::memcmp(head + at, " id=", 4) == 0;
            at += 4;
            ok = ok && (head[at] == '"' || head[at] == '\'') &&
                 std::memcmp(head + at + 1, "W5M0MpCehiHzreSzNTczkc9d", 24) == 0 && head[at + 25] == head[at];
            // A packet must lie within the file: its length sizes the buffer it is read into.
            ok = ok && objectStart + 2 * kFrameSize + XMP_Int64(n) <= fileLength;
            if (ok) {
                xmpStart = objectStart;
                xmpStreamLength = n;
                break;
            }
        }
        objectStart += kFrameSize + XMP_Int64(n) + kFrameSize;
    }
    if (xmpStart < 0)
        return;

    xmpPrefixSize = 36;
    xmpSuffixSize = 32;
    packetInfo.offset = xmpStart + 36;
    packetInfo.length = XMP_Int32(xmpStreamLength - 4);
    xmpFileOffset = packetInfo.offset;
    xmpFileSize = xmpStreamLength - 4;

    trailingContentSize = 0;
    for (XMP_Int64 next = xmpStart + kFrameSize + xmpStreamLength + kFrameSize;;) {
        if (!readHeader(next, header, false))
            break;
        const XMP_Int64 size = kFrameSize + XMP_Int64(ZipRecords::GetUns32LE(header + 24)) + kFrameSize;
        // Only objects that lie within the file count: the update keeps exactly this many bytes.
        if (next + size > fileLength)
            break;
        trailingContentSize += size;
        next += size;
    }
    containsXMP = true;
    ReadXMPPacket(this);
}

void Pagera_MetaHandler::WriteXMPPrefix(XMP_IO* fileRef)
{
    const XMP_Uns32 p = XMP_Uns32(xmpPacket.size());
    WriteFrame(fileRef, kHeaderGUID, xmpObjID, xmpClassID, p + 4);
    unsigned char length[4];
    ZipRecords::PutUns32LE(streamBigEndian ? Swap32(p) : p, length);
    fileRef->Write(length, 4);
}

void Pagera_MetaHandler::WriteXMPSuffix(XMP_IO* fileRef)
{
    WriteFrame(fileRef, kTrailerGUID, xmpObjID, xmpClassID, XMP_Uns32(xmpPacket.size()) + 4);
}

void Pagera_MetaHandler::RestoreFileEnding(XMP_IO* fileRef)
{
    const XMP_Int64 length = fileRef->Length();
    const XMP_Int64 pad = (kPageSize - length % kPageSize) % kPageSize;
    fileRef->ToEOF();
    const std::string zeros(size_t(pad), '\0');
    if (pad)
        fileRef->Write(zeros.data(), XMP_Uns32(pad));
}
