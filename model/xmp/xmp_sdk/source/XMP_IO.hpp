#pragma once

// The byte stream every handler of the file framework reads and writes.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

class XMP_IO {
public:
    XMP_IO() = default;
    virtual ~XMP_IO() = default;
    XMP_IO(const XMP_IO&) = delete;
    XMP_IO& operator=(const XMP_IO&) = delete;

    // Fewer bytes than asked only at the end; with readAll that is error 7.
    virtual XMP_Uns32 Read(void* buffer, XMP_Uns32 count, bool readAll = false) = 0;
    virtual void Write(const void* buffer, XMP_Uns32 count) = 0;
    virtual XMP_Int64 Seek(XMP_Int64 offset, SeekMode mode) = 0;
    virtual XMP_Int64 Length() = 0;
    virtual void Truncate(XMP_Int64 length) = 0;
    // A stream for a new version of this file, owned by this stream.
    virtual XMP_IO* DeriveTemp() = 0;
    // The temp's content replaces this stream's file.
    virtual void AbsorbTemp() = 0;
    virtual void DeleteTemp() = 0;

    XMP_Int64 Rewind() { return Seek(0, kXMP_SeekFromStart); }
    XMP_Int64 ToEOF() { return Seek(0, kXMP_SeekFromEnd); }
    XMP_Int64 Offset() { return Seek(0, kXMP_SeekFromCurrent); }
};
