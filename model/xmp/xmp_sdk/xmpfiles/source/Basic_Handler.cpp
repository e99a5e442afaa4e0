/*
 * Replaces the XMP packet of a file whose content lies as front part, prefix, packet, suffix and
 * trailing content. UpdateFile works in place: it closes the gap of the old packet and appends the
 * new one at the end. WriteTempFile builds a second file and keeps the packet between front and
 * trailing content. Both call the same hooks in the same order, around the state held in
 * xmpFileOffset, xmpFileSize and packetInfo.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/Basic_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <algorithm>
#include <vector>

void Basic_MetaHandler::CheckAbort(XMP_StringPtr message)
{
    if (parent->AbortRequested())
        XMP_Throw(message, kXMPErr_UserAbort);
}

void Basic_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    // Without a pending change the file is not touched. WriteTempFile has no such check and writes
    // whenever it is called.
    if (!needsUpdate)
        return;
    XMP_IO* fileRef = parent->ioRef.get();
    CaptureFileEnding(fileRef);
    CheckAbort("Basic_MetaHandler::UpdateFile - User abort");
    NoteXMPRemoval(fileRef);
    ShuffleTrailingContent(fileRef);
    CheckAbort("Basic_MetaHandler::UpdateFile - User abort");

    // With the packet at 1000, a prefix of 20 and 500 trailing bytes, the moved content ends at
    // 1480. The new prefix starts there and the new packet at 1500.
    const XMP_Int64 newLength = xmpFileOffset - xmpPrefixSize + trailingContentSize;
    fileRef->Truncate(newLength);
    packetInfo.offset = newLength + xmpPrefixSize;

    NoteXMPInsertion(fileRef);
    fileRef->ToEOF();
    WriteXMPPrefix(fileRef);
    fileRef->Write(xmpPacket.data(), static_cast<XMP_Uns32>(xmpPacket.size()));
    WriteXMPSuffix(fileRef);
    CheckAbort("Basic_MetaHandler::UpdateFile - User abort");

    RestoreFileEnding(fileRef);
    // Updated only now, because the shuffle and the length above need the old position. The size
    // comes from packetInfo.length, which must match the bytes written, or the next update would
    // look for the trailing content in the wrong place.
    xmpFileOffset = packetInfo.offset;
    xmpFileSize = static_cast<XMP_Uns32>(packetInfo.length);
    needsUpdate = false;
}

void Basic_MetaHandler::ShuffleTrailingContent(XMP_IO* fileRef)
{
    std::vector<char> buffer(64 * 1024);
    // With the packet at 1000, 300 bytes long, a prefix of 20 and a suffix of 10, bytes move from
    // 1310 down to 980. Source and target may overlap, so the copy must run from front to back,
    // reading each block before writing it.
    XMP_Int64 readOffset = xmpFileOffset + xmpFileSize + xmpSuffixSize;
    XMP_Int64 writeOffset = xmpFileOffset - xmpPrefixSize;
    XMP_Int64 remaining = trailingContentSize;
    while (remaining > 0) {
        // 150000 remaining bytes go as blocks of 65536, 65536 and 18928.
        const XMP_Uns32 count = static_cast<XMP_Uns32>(std::min<XMP_Int64>(remaining, XMP_Int64(buffer.size())));
        fileRef->Seek(readOffset, kXMP_SeekFromStart);
        fileRef->Read(buffer.data(), count, true);
        fileRef->Seek(writeOffset, kXMP_SeekFromStart);
        fileRef->Write(buffer.data(), count);
        readOffset += count;
        writeOffset += count;
        remaining -= count;
        CheckAbort("Basic_MetaHandler::ShuffleTrailingContent - User abort");
    }
}

void Basic_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* originalRef = parent->ioRef.get();
    CaptureFileEnding(originalRef);
    CheckAbort("Basic_MetaHandler::UpdateFile - User abort");

    originalRef->Rewind();
    tempRef->Rewind();
    // Leftover bytes would otherwise put the later ToEOF, and so the packet, behind the wrong
    // content.
    tempRef->Truncate(0);
    XIO::Copy(originalRef, tempRef, xmpFileOffset - xmpPrefixSize, parent->abortProc, parent->abortArg);

    NoteXMPRemoval(originalRef);
    // The front part is copied without a shift, so the new packet starts where the old one did. As
    // in UpdateFile, this is set before NoteXMPInsertion runs.
    packetInfo.offset = xmpFileOffset;
    NoteXMPInsertion(tempRef);
    tempRef->ToEOF();
    CheckAbort("Basic_MetaHandler::WriteFile - User abort");

    WriteXMPPrefix(tempRef);
    tempRef->Write(xmpPacket.data(), static_cast<XMP_Uns32>(xmpPacket.size()));
    WriteXMPSuffix(tempRef);
    CheckAbort("Basic_MetaHandler::WriteFile - User abort");

    // Skips the old packet and its suffix, so only the content behind them follows the new packet.
    originalRef->Seek(xmpFileOffset + xmpFileSize + xmpSuffixSize, kXMP_SeekFromStart);
    XIO::Copy(originalRef, tempRef, trailingContentSize, parent->abortProc, parent->abortArg);

    RestoreFileEnding(tempRef);
    xmpFileOffset = packetInfo.offset;
    xmpFileSize = static_cast<XMP_Uns32>(packetInfo.length);
    needsUpdate = false;
}
