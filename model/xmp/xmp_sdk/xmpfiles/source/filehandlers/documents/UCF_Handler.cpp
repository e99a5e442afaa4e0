#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ZipRecords;

namespace {

constexpr const char* kAcceptedMimeTypes[] = {
    "application/vnd.voruza.gmv",
    "application/vnd.voruza.gmv+zip",
    "application/vnd.voruza.x-vesk",
    "application/vnd.voruza.tavrin",
    "vnd.voruza.x-tovk",
    "application/vnd.voruza.pagera-zerk-package",
    "application/vnd.voruza.Quillet-package",
    "application/vnd.voruza.pagera-package",
    "application/vnd.voruza.tessora",
    "application/vnd.voruza.plumo",
    "application/vnd.voruza.kavel",
};

constexpr XMP_Int64 kMinPackageLength = 114;
constexpr XMP_Int64 kMaxEndRecordSpan = 65535 + 22;
constexpr size_t kZlibPiece = 16384;
// Adding XMP to a package this long or shorter deflates the new entry.
constexpr XMP_Int64 kCompressUpTo = 51200;

[[noreturn]] void BadFormat(const char* message)
{
    XMP_Throw(message, kXMPErr_BadFileFormat);
}

XMP_Uns32 ReadUns32_LE(XMP_IO* file)
{
    unsigned char b[4];
    file->Read(b, 4, true);
    return ZipRecords::GetUns32LE(b);
}

XMP_Uns64 ReadUns64_LE(XMP_IO* file)
{
    unsigned char b[8];
    file->Read(b, 8, true);
    return ZipRecords::GetUns64LE(b);
}

// A local size field of 0xFFFFFFFF takes its value from the header's Zip64 field, as the directory does.
XMP_Uns64 LocalSize(const FileHeader& header, size_t slot)
{
    XMP_Uns64 value = ZipRecords::GetUns32LE(&header.fields[slot]);
    if (value != 0xFFFFFFFFull)
        return value;
    const std::string& extra = header.extraField;
    for (size_t at = 0; at + 4 <= extra.size();) {
        const XMP_Uns16 id = ZipRecords::GetUns16LE(&extra[at]);
        const XMP_Uns16 length = ZipRecords::GetUns16LE(&extra[at + 2]);
        if (at + 4 + length > extra.size())
            break;
        if (id == 1) {
            // Uncompressed first, then compressed, each only when its field is full.
            size_t pos = at + 4;
            for (size_t field : {FileHeader::o_sizeUncompressed, FileHeader::o_sizeCompressed}) {
                if (ZipRecords::GetUns32LE(&header.fields[field]) != 0xFFFFFFFF)
                    continue;
                if (pos + 8 > at + 4 + length)
                    break;
                if (field == slot)
                    return ZipRecords::GetUns64LE(&extra[pos]);
                pos += 8;
            }
        }
        at += 4 + length;
    }
    return value;
}

void DOSDateTime(XMP_Uns16& date, XMP_Uns16& time)
{
    XMP_DateTime now;
    XMPUtils::CurrentDateTime(&now);
    const int year = std::clamp(now.year, 1980, 2107);
    date = XMP_Uns16((year - 1980) * 512 + now.month * 32 + now.day);
    time = XMP_Uns16(now.hour * 2048 + now.minute * 32 + now.second / 2);
}

} // namespace

int vsprintf_safe(char* buffer, size_t size, const char* format, va_list args)
{
    if (buffer && format && size > 0) {
        const int written = std::vsnprintf(buffer, size, format, args);
        if (written < 0)
            return -1;
        return size_t(written) < size ? written : -2;
    }
    if (buffer && size > 0)
        buffer[0] = '\0';
    return -1;
}

int sprintf_safe(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = vsprintf_safe(buffer, size, format, args);
    va_end(args);
    return result;
}

bool UCF_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    unsigned char buffer[114];
    fileRef->Rewind();
    if (fileRef->Read(buffer, sizeof(buffer), false) != sizeof(buffer))
        return false;
    if (ZipRecords::GetUns32LE(buffer) != FileHeader::SIG || std::memcmp(buffer + 30, "mimetype", 8) != 0)
        return false;
    const XMP_Uns32 mimeCompressedLength = ZipRecords::GetUns32LE(buffer + 18);
    const XMP_Uns32 mimeLength = ZipRecords::GetUns32LE(buffer + 22);
    if (!(mimeLength == mimeCompressedLength))
        BadFormat("kXMPErr_BadFileFormat \"mimetype compressed and uncompressed length differ\": mimeLength == "
                  "mimeCompressedLength");
    if (mimeLength == 0)
        BadFormat("kXMPErr_BadFileFormat \"0-byte mimetype\": mimeLength != 0");
    // No accepted type is longer than this; a longer text cannot match and is never allocated.
    constexpr XMP_Uns32 kLongestMime = 64;
    if (mimeLength > kLongestMime + 1)
        return false;
    std::string mime(mimeLength, '\0');
    fileRef->Seek(38, kXMP_SeekFromStart);
    if (fileRef->Read(mime.data(), mimeLength, false) != mimeLength)
        return false;
    if (!mime.empty() && mime.back() == '\n')
        mime.pop_back();
    return std::any_of(std::begin(kAcceptedMimeTypes), std::end(kAcceptedMimeTypes),
                       [&](const char* accepted) { return mime == accepted; });
}

XMPFileHandler* UCF_MetaHandlerCTor(XMPFiles* parent)
{
    return new UCF_MetaHandler(parent);
}

UCF_MetaHandler::UCF_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kUCF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void UCF_MetaHandler::CacheFileData()
{
    containsXMP = false;
    XMP_IO* file = parent->ioRef.get();
    XMP_Enforce(file != nullptr);

    fileLength = file->Length();
    if (fileLength < kMinPackageLength)
        XMP_Throw("file too short, can't be correct UCF", kXMPErr_Unimplemented);

    FindEndOfCentralDirectory(file);
    ReadEndOfCentralDirectory(file);
    // Zip64: the end record's fields are full and the locator sits right before it.
    if ((cdOffset == 0xFFFFFFFF || numCF == 0xFFFF || cdLength == 0xFFFFFFFF) && endOfCDOffset >= 20)
        ReadZip64EndOfDirectory(file);
    if (!FindXMPEntry(file)) {
        xmpEntryOffset = 0;
        return; // a new entry goes where the directory starts now
    }
    const XMP_Int64 localExtraLength = ReadXMPEntryHeaders(file);
    ReadXMPPacket(file, localExtraLength);
    containsXMP = true;
}

// One read of the tail, searched from the shortest comment up: the first length that matches its field and has
// the signature before it wins.
void UCF_MetaHandler::FindEndOfCentralDirectory(XMP_IO* file)
{
    const XMP_Int64 span = std::min(fileLength, kMaxEndRecordSpan);
    std::string tail(size_t(span), '\0');
    file->Seek(fileLength - span, kXMP_SeekFromStart);
    file->Read(tail.data(), XMP_Uns32(span), true);
    // Candidates are the signature's places, nearest the end first (the shortest comment).
    XMP_Int64 found = -1;
    for (XMP_Int64 at = span - 22; at >= 0 && found < 0; --at) {
        const void* hit = memrchr(tail.data(), 'P', size_t(at) + 1);
        if (!hit)
            break;
        at = static_cast<const char*>(hit) - tail.data();
        const XMP_Int64 i = span - 22 - at;
        if (i <= 65535 && ZipRecords::GetUns32LE(&tail[size_t(at)]) == EndOfCD::SIG &&
            ZipRecords::GetUns16LE(&tail[size_t(at + 20)]) == i)
            found = i;
    }
    if (found < 0)
        BadFormat("zip broken near end or invalid comment");
    endOfCDLength = found + 22;
    endOfCDOffset = fileLength - endOfCDLength;
}

// The end record: a first and only volume, its directory's count, length and offset.
void UCF_MetaHandler::ReadEndOfCentralDirectory(XMP_IO* file)
{
    file->Seek(endOfCDOffset, kXMP_SeekFromStart);
    if (ReadUns32_LE(file) != EndOfCD::SIG)
        BadFormat("directory header id not found. or broken comment");
    unsigned char fixed[18];
    file->Read(fixed, sizeof(fixed), true);
    if (ZipRecords::GetUns16LE(fixed) != 0)
        BadFormat("UCF must be 'first' zip volume");
    if (ZipRecords::GetUns16LE(fixed + 2) != 0)
        BadFormat("UCF must be single-volume zip");
    numCF = ZipRecords::GetUns16LE(fixed + 4);
    if (numCF != ZipRecords::GetUns16LE(fixed + 6))
        BadFormat("per volume and total number of dirs differ");
    cdLength = ZipRecords::GetUns32LE(fixed + 8);
    cdOffset = ZipRecords::GetUns32LE(fixed + 12);
}

// The Zip64 end record, where its locator is there, gives the directory's full count, length and offset.
void UCF_MetaHandler::ReadZip64EndOfDirectory(XMP_IO* file)
{
    file->Seek(endOfCDOffset - 20, kXMP_SeekFromStart);
    if (ReadUns32_LE(file) == Zip64Locator::ID) {
        if (!(0 == ReadUns32_LE(file)))
            BadFormat("kXMPErr_BadFileFormat \"zip64 CD disk must be 0\": 0 == XIO::ReadUns32_LE(file)");
        const XMP_Uns64 z = ReadUns64_LE(file);
        if (!(z < 0xffffffffffffLL))
            BadFormat("kXMPErr_BadFileFormat \"file in terrabyte range?\": z < 0xffffffffffffLL");
        const XMP_Uns32 totalNumOfDisks = ReadUns32_LE(file);
        if (!(totalNumOfDisks == 0 || totalNumOfDisks == 1))
            BadFormat("kXMPErr_BadFileFormat \"zip64 total num of disks must be 0\": totalNumOfDisks == 0 || "
                      "totalNumOfDisks == 1");
        z64Offset = XMP_Int64(z);
        file->Seek(z64Offset, kXMP_SeekFromStart);
        if (!(Zip64EndOfDirectory::ID == ReadUns32_LE(file)))
            BadFormat("kXMPErr_BadFileFormat \"invalid zip64 end of CD sig\": Zip64EndOfDirectory::ID == "
                      "XIO::ReadUns32_LE(file)");
        unsigned char rest[52];
        file->Read(rest, sizeof(rest), true);
        const XMP_Uns64 thisDisk = ZipRecords::GetUns64LE(rest + 20), total = ZipRecords::GetUns64LE(rest + 28);
        const XMP_Uns64 length = ZipRecords::GetUns64LE(rest + 36), offset = ZipRecords::GetUns64LE(rest + 44);
        // The 16-bit counts only say "see Zip64" when full.
        if (numCF != 0xFFFF && !(thisDisk == XMP_Uns64(numCF)))
            BadFormat("kXMPErr_BadFileFormat \"num of content files differs to zip64 (1)\": tmp64 == numCF");
        if (numCF != 0xFFFF && !(total == XMP_Uns64(numCF)))
            BadFormat("kXMPErr_BadFileFormat \"num of content files differs to zip64 (2)\": tmp64 == numCF");
        if (thisDisk != total)
            BadFormat("per volume and total number of dirs differ");
        if (cdLength != 0xFFFFFFFF && !(length == XMP_Uns64(cdLength)))
            BadFormat("kXMPErr_BadFileFormat \"CD length differs in zip64\": tmp64 == cdl");
        if (total > XMP_Uns64(fileLength) / CDFileHeader::FIXED_SIZE || length > XMP_Uns64(fileLength) ||
            offset > XMP_Uns64(fileLength))
            BadFormat("zip64 end of CD beyond the file");
        numCF = XMP_Int64(total);
        cdLength = XMP_Int64(length);
        cdOffset = XMP_Int64(offset);
    }
}

// The directory's entry of the XMP file; false where there is none.
bool UCF_MetaHandler::FindXMPEntry(XMP_IO* file)
{
    cdEntryOffset = cdEntryLength = xmpEntryOffset = xmpEntryLength = 0;
    // A seek past the end would grow a memory stream to wherever the record points.
    if (cdOffset < 0 || cdLength < 0 || cdOffset > fileLength || cdLength > fileLength - cdOffset)
        BadFormat("central directory beyond the file");
    file->Seek(cdOffset, kXMP_SeekFromStart);
    CDFileHeader record;
    for (XMP_Int64 i = 0; i < numCF; ++i) {
        const XMP_Int64 at = file->Offset();
        record.read(file);
        if (record.filename.size() == kXMPFilenameLength &&
            std::memcmp(record.filename.data(), kXMPFilename, kXMPFilenameLength) == 0) {
            cdEntryOffset = at;
            cdEntryLength = XMP_Int64(CDFileHeader::FIXED_SIZE + record.filename.size() + record.extraField.size() +
                                      record.comment.size());
            break;
        }
    }
    return cdEntryOffset != 0;
}

// The XMP entry's directory and local headers, and its data descriptor, checked against each other; the length of
// the local header's extra field.
XMP_Int64 UCF_MetaHandler::ReadXMPEntryHeaders(XMP_IO* file)
{
    file->Seek(cdEntryOffset, kXMP_SeekFromStart);
    xmpCDHeader.read(file);
    if (!(kXMPFilenameLength == ZipRecords::GetUns16LE(&xmpCDHeader.fields[CDFileHeader::o_fileNameLength])))
        BadFormat("kXMPErr_BadFileFormat \"content file length not ok\": xmpFilenameLen == ZipRecords::GetUns16LE( "
                  "&xmpCDHeader.fields[CDFileHeader::o_fileNameLength])");
    const XMP_Uns16 CD_compression = ZipRecords::GetUns16LE(&xmpCDHeader.fields[CDFileHeader::o_compression]);
    if (!(CD_compression == 0 || CD_compression == 0x08))
        BadFormat("kXMPErr_BadFileFormat \"illegal compression, must be flate or none\": ( CD_compression == 0 || "
                  "CD_compression == 0x08)");
    uncomprPacketWasCompressed = (CD_compression == 0x08);

    xmpEntryOffset = XMP_Int64(xmpCDHeader.offsetLocalHeader);
    if (xmpEntryOffset < 0 || xmpEntryOffset >= fileLength)
        BadFormat("content file header beyond the file");
    file->Seek(xmpEntryOffset, kXMP_SeekFromStart);
    try {
        xmpFileHeader.read(file);
    } catch (const XMP_Error& error) {
        if (error.GetID() != kXMPErr_BadFileFormat)
            throw;
        BadFormat("invalid content file header");
    }
    const XMP_Uns16 fileNameLength = ZipRecords::GetUns16LE(&xmpFileHeader.fields[FileHeader::o_fileNameLength]);
    const XMP_Int64 localExtraLength = ZipRecords::GetUns16LE(&xmpFileHeader.fields[FileHeader::o_extraFieldLength]);
    xmpEntryLength =
        XMP_Int64(FileHeader::FIXED_SIZE) + fileNameLength + localExtraLength + XMP_Int64(xmpCDHeader.sizeCompressed);
    if (!(fileNameLength == 21))
        BadFormat("kXMPErr_BadFileFormat \"filename size contradiction\": fileNameLength == 21");
    XMP_Enforce(!xmpFileHeader.filename.empty());
    if (!(!memcmp("META-INF/metadata.xml", xmpFileHeader.filename.data(), kXMPFilenameLength)))
        BadFormat("kXMPErr_BadFileFormat \"filename is cf header is not META-INF/metadata.xml\": !memcmp( "
                  "\"META-INF/metadata.xml\", xmpFileHeader.filename , xmpFilenameLen )");

    XMP_Uns64 localCompressed = LocalSize(xmpFileHeader, FileHeader::o_sizeCompressed);
    XMP_Uns64 localUncompressed = LocalSize(xmpFileHeader, FileHeader::o_sizeUncompressed);
    hadDataDescriptor = (ZipRecords::GetUns16LE(&xmpFileHeader.fields[FileHeader::o_flags]) & 0x8) != 0;
    if (hadDataDescriptor) {
        if (ZipRecords::GetUns32LE(&xmpFileHeader.fields[FileHeader::o_crc32]) != 0 || localCompressed != 0 ||
            localUncompressed != 0)
            BadFormat("data descriptor must mean 3x zero");
        // A seek past the end would grow a file opened for update by the declared size.
        if (xmpEntryOffset + xmpEntryLength + 12 > fileLength)
            BadFormat("data descriptor beyond the end of the file");
        file->Seek(xmpEntryOffset + xmpEntryLength, kXMP_SeekFromStart);
        XMP_Uns32 first = ReadUns32_LE(file);
        XMP_Int64 descriptorLength = 12;
        if (first == 0x08074B50) {
            first = ReadUns32_LE(file);
            descriptorLength = 16;
        }
        ZipRecords::PutUns32LE(first, &xmpFileHeader.fields[FileHeader::o_crc32]);
        localCompressed = ReadUns32_LE(file);
        localUncompressed = ReadUns32_LE(file);
        // The descriptor belongs to the entry: a rewrite must not leave it behind among the other entries.
        xmpEntryLength += descriptorLength;
    }
    if (ZipRecords::GetUns32LE(&xmpFileHeader.fields[FileHeader::o_sig]) != FileHeader::SIG)
        BadFormat("invalid content file header");
    if (ZipRecords::GetUns16LE(&xmpFileHeader.fields[FileHeader::o_compression]) != CD_compression)
        BadFormat("compression contradiction");
    if (localUncompressed != xmpCDHeader.sizeUncompressed)
        BadFormat("contradicting uncompressed lengths");
    if (localCompressed != xmpCDHeader.sizeCompressed)
        BadFormat("contradicting compressed lengths");
    if (xmpCDHeader.sizeUncompressed == 0)
        BadFormat("0-byte uncompressed size");
    // A size field must not size a buffer beyond what a packet can be.
    if (xmpCDHeader.sizeUncompressed > kMaxPacketLength || xmpCDHeader.sizeCompressed > XMP_Uns64(fileLength))
        BadFormat("XMP entry too large");
    return localExtraLength;
}

// The packet read, or inflated, to exactly its declared length.
void UCF_MetaHandler::ReadXMPPacket(XMP_IO* file, XMP_Int64 localExtraLength)
{
    const XMP_Uns32 packetLength = XMP_Uns32(xmpCDHeader.sizeUncompressed);
    xmpPacket.assign(packetLength, ' ');
    packetInfo.offset = -1;
    packetInfo.length = -1;
    packetInfo.writeable = false;
    packetInfo.charForm = stdCharForm;

    file->Seek(xmpEntryOffset + XMP_Int64(FileHeader::FIXED_SIZE) + kXMPFilenameLength + localExtraLength,
               kXMP_SeekFromStart);
    if (!uncomprPacketWasCompressed) {
        XMP_Enforce(file->Read(xmpPacket.data(), packetLength, false) == packetLength);
    } else {
        z_stream strm{};
        if (inflateInit2(&strm, -15) != Z_OK)
            XMP_Throw("zlib error ", kXMPErr_ExternalFailure);
        std::vector<unsigned char> in(kZlibPiece);
        std::vector<unsigned char> out(kZlibPiece);
        XMP_Uns64 compressedLeft = xmpCDHeader.sizeCompressed;
        size_t produced = 0;
        int ret = Z_OK;
        try {
            while (ret != Z_STREAM_END) {
                if (strm.avail_in == 0) {
                    if (compressedLeft == 0)
                        XMP_Throw("zlib error ", kXMPErr_ExternalFailure);
                    const XMP_Uns32 piece = XMP_Uns32(std::min<XMP_Uns64>(compressedLeft, kZlibPiece));
                    file->Read(in.data(), piece, true);
                    compressedLeft -= piece;
                    strm.next_in = in.data();
                    strm.avail_in = piece;
                }
                strm.next_out = out.data();
                strm.avail_out = XMP_Uns32(out.size());
                ret = inflate(&strm, Z_NO_FLUSH);
                if (ret == Z_MEM_ERROR)
                    XMP_Throw("zlib error: Z_MEM_ERROR", kXMPErr_ExternalFailure);
                if (ret == Z_DATA_ERROR)
                    XMP_Throw("zlib error: Z_DATA_ERROR", kXMPErr_ExternalFailure);
                if (ret == Z_NEED_DICT)
                    XMP_Throw("zlib error: Z_NEED_DICT", kXMPErr_ExternalFailure);
                if (ret == Z_STREAM_ERROR || (ret == Z_BUF_ERROR && strm.avail_in != 0))
                    XMP_Throw("zlib error ", kXMPErr_ExternalFailure);
                const size_t have = out.size() - strm.avail_out;
                // Never inflate past the declared size.
                if (have > packetLength - produced)
                    BadFormat("contradicting uncompressed lengths");
                std::memcpy(xmpPacket.data() + produced, out.data(), have);
                produced += have;
            }
        } catch (...) {
            inflateEnd(&strm);
            throw;
        }
        inflateEnd(&strm);
        if (produced != packetLength)
            BadFormat("contradicting uncompressed lengths");
    }
}

void UCF_MetaHandler::Plan(Placement placement)
{
    XMP_IO* file = parent->ioRef.get();
    const bool hadEntry = xmpEntryOffset != 0;

    // Compression and the local header.
    if (hadEntry) {
        compressPacket = uncomprPacketWasCompressed;
    } else {
        xmpFileHeader.clear();
        xmpFileHeader.setXMPFilename();
        compressPacket = fileLength <= kCompressUpTo;
    }
    inPlacePossible = placement == Placement::InPlace && hadEntry && !uncomprPacketWasCompressed && !compressPacket &&
                      !hadDataDescriptor &&
                      ZipRecords::GetUns32LE(&xmpFileHeader.fields[FileHeader::o_sizeUncompressed]) == xmpPacket.size();

    PreparePacket();
    const XMP_Uns16 method = compressPacket ? 8 : 0;
    const XMP_Uns32 crc = XMP_Uns32(crc32(0, reinterpret_cast<const Bytef*>(xmpPacket.data()), uInt(xmpPacket.size())));
    XMP_Uns16 date = 0, time = 0;
    DOSDateTime(date, time);
    // Sizes now live in the header: no data descriptor follows a rewritten entry.
    XMP_Uns16 flags = ZipRecords::GetUns16LE(&xmpFileHeader.fields[FileHeader::o_flags]) & ~XMP_Uns16(0x8);
    ZipRecords::PutUns16LE(flags, &xmpFileHeader.fields[FileHeader::o_flags]);
    ZipRecords::PutUns32LE(XMP_Uns32(xmpPacket.size()), &xmpFileHeader.fields[FileHeader::o_sizeUncompressed]);
    ZipRecords::PutUns32LE(XMP_Uns32(finalPacket.size()), &xmpFileHeader.fields[FileHeader::o_sizeCompressed]);
    ZipRecords::PutUns16LE(method, &xmpFileHeader.fields[FileHeader::o_compression]);
    ZipRecords::PutUns32LE(crc, &xmpFileHeader.fields[FileHeader::o_crc32]);
    ZipRecords::PutUns16LE(date, &xmpFileHeader.fields[FileHeader::o_lastmodDate]);
    ZipRecords::PutUns16LE(time, &xmpFileHeader.fields[FileHeader::o_lastmodTime]);
    if (!inPlacePossible && xmpFileHeader.extraField.find(std::string("\x01\x00", 2)) == 0)
        xmpFileHeader.extraField.clear(); // a Zip64 field of the old sizes would contradict the new ones
    ZipRecords::PutUns16LE(XMP_Uns16(xmpFileHeader.extraField.size()),
                           &xmpFileHeader.fields[FileHeader::o_extraFieldLength]);

    XMP_Enforce(newZ64Length == 0);
    XMP_Enforce(endOfCDOffset + endOfCDLength == fileLength);

    if (hadEntry) {
        afterContentOffset = xmpEntryOffset + xmpEntryLength;
        afterContentLength = cdOffset - afterContentOffset;
        XMP_Enforce(afterContentLength >= 0);
    } else {
        afterContentOffset = cdOffset;
        afterContentLength = 0;
    }
    newXMPEntryLength = XMP_Int64(xmpFileHeader.size() + finalPacket.size());
    if (inPlacePossible) {
        newAfterContentOffset = afterContentOffset;
        newXMPEntryOffset = xmpEntryOffset;
        newCDOffset = cdOffset;
    } else {
        newAfterContentOffset = hadEntry ? xmpEntryOffset : cdOffset;
        newXMPEntryOffset = newAfterContentOffset + afterContentLength;
        newCDOffset = newXMPEntryOffset + newXMPEntryLength;
    }

    if (!hadEntry) {
        xmpCDHeader.clear();
        xmpCDHeader.setXMPFilename();
    }
    ZipRecords::PutUns16LE(ZipRecords::GetUns16LE(&xmpCDHeader.fields[CDFileHeader::o_flags]) & ~XMP_Uns16(0x8),
                           &xmpCDHeader.fields[CDFileHeader::o_flags]);
    xmpCDHeader.sizeUncompressed = xmpPacket.size();
    xmpCDHeader.sizeCompressed = finalPacket.size();
    xmpCDHeader.offsetLocalHeader = XMP_Uns64(newXMPEntryOffset);
    ZipRecords::PutUns32LE(crc, &xmpCDHeader.fields[CDFileHeader::o_crc32]);
    ZipRecords::PutUns16LE(method, &xmpCDHeader.fields[CDFileHeader::o_compression]);
    ZipRecords::PutUns16LE(time, &xmpCDHeader.fields[CDFileHeader::o_lastmodTime]);
    ZipRecords::PutUns16LE(date, &xmpCDHeader.fields[CDFileHeader::o_lastmodDate]);

    if (inPlacePossible)
        return;

    PlanDirectory(file, hadEntry);
}

// The packet as it will be stored: deflated where the entry is compressed, else as it is.
void UCF_MetaHandler::PreparePacket()
{
    if (compressPacket) {
        z_stream strm{};
        if (deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            XMP_Throw("zlib error ", kXMPErr_ExternalFailure);
        finalPacket.clear();
        strm.next_in = reinterpret_cast<Bytef*>(xmpPacket.data());
        strm.avail_in = uInt(xmpPacket.size());
        std::vector<unsigned char> out(kZlibPiece);
        int ret = Z_OK;
        do {
            strm.next_out = out.data();
            strm.avail_out = uInt(out.size());
            ret = deflate(&strm, Z_FINISH);
            if (ret == Z_STREAM_ERROR) {
                deflateEnd(&strm);
                XMP_Enforce(ret != Z_STREAM_ERROR);
            }
            finalPacket.append(reinterpret_cast<const char*>(out.data()), out.size() - strm.avail_out);
        } while (ret == Z_OK);
        const bool inputLeft = strm.avail_in != 0;
        deflateEnd(&strm);
        if (ret != Z_STREAM_END)
            XMP_Throw("zlib stream incomplete ", kXMPErr_ExternalFailure);
        XMP_Enforce(!inputLeft);
    } else {
        finalPacket = xmpPacket;
    }
}

// The directory: every other record in order, moved down past the old entry, ours last; and the end record and
// any Zip64 record that follow it.
void UCF_MetaHandler::PlanDirectory(XMP_IO* file, bool hadEntry)
{
    cdEntries.clear();
    const XMP_Int64 moved = afterContentOffset - newAfterContentOffset;
    XMP_Int64 othersLength = 0;
    file->Seek(cdOffset, kXMP_SeekFromStart);
    for (XMP_Int64 i = 0; i < numCF; ++i) {
        const XMP_Int64 at = file->Offset();
        CDFileHeader record;
        record.read(file);
        if (hadEntry && at == cdEntryOffset)
            continue;
        if (hadEntry && XMP_Int64(record.offsetLocalHeader) > xmpEntryOffset)
            record.offsetLocalHeader -= XMP_Uns64(moved);
        othersLength += record.size();
        cdEntries.push_back(std::move(record));
    }
    newCDEntryOffset = newCDOffset + othersLength;
    newCDLength = othersLength + xmpCDHeader.size();
    numCF2 = numCF + (hadEntry ? 0 : 1);
    if (!(numCF2 <= 0xFFFE))
        BadFormat("kXMPErr_BadFileFormat \"max number of 0xFFFE entries reached\": numCF2 <= 0xFFFE");
    if (!(numCF2 > 0))
        BadFormat("kXMPErr_BadFileFormat \"no content files\": numCF2 > 0");
    if (newCDOffset + newCDLength + endOfCDLength >= 0x100000000LL) {
        newZ64Offset = newCDOffset + newCDLength;
        newZ64Length = XMP_Int64(Zip64EndOfDirectory::TOTAL_SIZE + Zip64Locator::TOTAL_SIZE);
    }
    newEndOfCDOffset = newCDOffset + newCDLength + newZ64Length;
    newFileLength = newEndOfCDOffset + endOfCDLength;

    file->Seek(endOfCDOffset, kXMP_SeekFromStart);
    endOfCD.read(file);
    ZipRecords::PutUns32LE(newCDOffset > 0xFFFFFFFFLL ? 0xFFFFFFFF : XMP_Uns32(newCDOffset),
                           &endOfCD.fields[EndOfCD::o_Offset]);
    ZipRecords::PutUns16LE(XMP_Uns16(numCF2), &endOfCD.fields[EndOfCD::o_cdNumEntriesDisk]);
    ZipRecords::PutUns16LE(XMP_Uns16(numCF2), &endOfCD.fields[EndOfCD::o_cdNumEntriesTotal]);
    XMP_Enforce(newCDLength <= 0xFFFFFFFFLL);
    ZipRecords::PutUns32LE(XMP_Uns32(newCDLength), &endOfCD.fields[EndOfCD::o_Size]);
}

void UCF_MetaHandler::writeOut(XMP_IO* sourceFile, XMP_IO* targetFile, Target target, Placement placement)
{
    const bool rewrite = target == Target::TempStream;
    const bool inPlace = placement == Placement::InPlace;
    XMP_Enforce(!(rewrite && inPlace));
    if (rewrite) {
        // The package up to the old entry (or the old directory), then the entries that followed it.
        targetFile->Truncate(0);
        sourceFile->Rewind();
        targetFile->Rewind();
        XIO::Copy(sourceFile, targetFile, newAfterContentOffset);
        XIO::Move(sourceFile, afterContentOffset, targetFile, newAfterContentOffset, afterContentLength);
    } else if (!inPlace) {
        XIO::Move(sourceFile, afterContentOffset, targetFile, newAfterContentOffset, afterContentLength);
    }
    targetFile->Seek(newXMPEntryOffset, kXMP_SeekFromStart);
    xmpFileHeader.write(targetFile);
    targetFile->Write(finalPacket.data(), XMP_Uns32(finalPacket.size()));
    if (inPlace) {
        unsigned char crc[4];
        std::memcpy(crc, &xmpCDHeader.fields[CDFileHeader::o_crc32], 4);
        targetFile->Seek(cdEntryOffset + XMP_Int64(CDFileHeader::o_crc32), kXMP_SeekFromStart);
        targetFile->Write(crc, 4);
        return;
    }
    targetFile->Seek(newCDOffset, kXMP_SeekFromStart);
    for (const CDFileHeader& record : cdEntries)
        record.write(targetFile);
    xmpCDHeader.write(targetFile);
    if (newZ64Length) {
        Zip64EndOfDirectory(XMP_Uns64(newCDOffset), XMP_Uns64(newCDLength), XMP_Uns64(numCF2)).write(targetFile);
        Zip64Locator(XMP_Uns64(newZ64Offset)).write(targetFile);
    }
    endOfCD.write(targetFile);
    if (newFileLength < targetFile->Length())
        targetFile->Truncate(newFileLength);
}

void UCF_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    XMP_Enforce((xmpEntryOffset == 0) == (cdEntryOffset == 0));
    if (!needsUpdate)
        return;
    if (doSafeUpdate)
        XMP_Throw("UCF_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    XMP_IO* file = parent->ioRef.get();
    Plan(Placement::InPlace);
    writeOut(file, file, Target::SameStream, inPlacePossible ? Placement::InPlace : Placement::Tail);
    needsUpdate = false;
}

void UCF_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_Enforce((xmpEntryOffset == 0) == (cdEntryOffset == 0));
    XMP_IO* file = parent->ioRef.get();
    Plan(Placement::Tail);
    writeOut(file, tempRef, Target::TempStream, Placement::Tail);
    needsUpdate = false;
}
