#pragma once

// A generic rewrite for formats that keep the packet in one framed block followed by trailing content: the
// trailing content moves down over the old block, and the new block goes at the end.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

class Basic_MetaHandler : public XMPFileHandler {
public:
    using XMPFileHandler::XMPFileHandler;

    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

protected:
    virtual void WriteXMPPrefix(XMP_IO* fileRef) = 0;
    virtual void WriteXMPSuffix(XMP_IO* fileRef) = 0;
    virtual void NoteXMPRemoval(XMP_IO* fileRef) = 0;
    virtual void NoteXMPInsertion(XMP_IO* fileRef) = 0;
    virtual void CaptureFileEnding(XMP_IO* fileRef) = 0;
    virtual void RestoreFileEnding(XMP_IO* fileRef) = 0;

    void ShuffleTrailingContent(XMP_IO* fileRef);

    XMP_Int64 xmpFileOffset = 0;
    XMP_Uns32 xmpFileSize = 0;
    XMP_Uns32 xmpPrefixSize = 0;
    XMP_Uns32 xmpSuffixSize = 0;
    XMP_Int64 trailingContentSize = 0;

private:
    void CheckAbort(XMP_StringPtr message);
};
