/*
 * Splits paths into their parts and moves bytes between XMP_IO streams. Copy works from the
 * current positions of both streams, while Move takes explicit offsets and seeks before each read
 * and write. Both ask the abort callback between blocks, so an abort leaves the blocks already
 * written in place. ReplaceTextFile writes a whole new text, in place or through the stream's
 * temp.
 */
#include "model/xmp/xmp_sdk/source/XIO.hpp"

#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <algorithm>
#include <vector>

namespace XIO {

namespace {

constexpr XMP_Uns32 kBlockSize = 64 * 1024;

} // namespace

// "/a/b/" gives the path "/a" and the leaf "b"; "b" alone gives an empty path; "/" gives two empty
// strings.
void SplitLeafName(std::string* path, std::string* leafName)
{
    leafName->clear();
    if (path->empty() || *path == "/") {
        path->clear();
        return;
    }
    if (path->back() == '/')
        path->pop_back();
    const size_t slash = path->rfind('/');
    if (slash == std::string::npos) {
        leafName->swap(*path);
        path->clear();
        return;
    }
    *leafName = path->substr(slash + 1);
    path->erase(slash);
}

// "a.tar.GZ" becomes "a.tar" and "gz": the last dot decides and is kept in neither part. Without a
// dot the extension is empty.
void SplitFileExtension(std::string* leafName, std::string* fileExt, bool lowerCase)
{
    fileExt->clear();
    const size_t dot = leafName->rfind('.');
    if (dot == std::string::npos)
        return;
    *fileExt = leafName->substr(dot + 1);
    leafName->erase(dot);
    if (lowerCase)
        std::transform(fileExt->begin(), fileExt->end(), fileExt->begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
}

void Copy(XMP_IO* sourceFile, XMP_IO* destFile, XMP_Int64 length, XMP_AbortProc abortProc, void* abortArg)
{
    // Between two files the kernel copies without passing the bytes through us.
    auto* sourceIO = dynamic_cast<XMPFiles_IO*>(sourceFile);
    auto* destIO = dynamic_cast<XMPFiles_IO*>(destFile);
    // A false result means CopyFrom moved nothing and left both positions alone, so the loop below
    // can copy the whole length.
    if (length > 0 && sourceIO && destIO && destIO->CopyFrom(*sourceIO, length, abortProc, abortArg))
        return;
    std::vector<char> buffer(kBlockSize);
    while (length > 0) {
        if (abortProc && abortProc(abortArg))
            XMP_Throw("XIO::Copy, user abort", kXMPErr_UserAbort);
        const XMP_Uns32 count = static_cast<XMP_Uns32>(std::min<XMP_Int64>(length, kBlockSize));
        sourceFile->Read(buffer.data(), count, true);
        destFile->Write(buffer.data(), count);
        length -= count;
    }
}

void Move(XMP_IO* srcFile, XMP_Int64 srcOffset, XMP_IO* dstFile, XMP_Int64 dstOffset, XMP_Int64 length,
          XMP_AbortProc abortProc, void* abortArg)
{
    std::vector<char> buffer(kBlockSize);
    const bool frontToBack = dstOffset < srcOffset;
    XMP_Int64 done = 0;
    while (done < length) {
        if (abortProc && abortProc(abortArg))
            XMP_Throw("XIO::Move - User abort", kXMPErr_UserAbort);
        const XMP_Uns32 count = static_cast<XMP_Uns32>(std::min<XMP_Int64>(length - done, kBlockSize));
        // Back to front, a length of 150000 is moved at 84464, 18928 and 0, so an overlapping tail
        // is read before it is overwritten.
        const XMP_Int64 at = frontToBack ? done : length - done - count;
        srcFile->Seek(srcOffset + at, kXMP_SeekFromStart);
        srcFile->Read(buffer.data(), count, true);
        dstFile->Seek(dstOffset + at, kXMP_SeekFromStart);
        dstFile->Write(buffer.data(), count);
        done += count;
    }
}

void ReplaceTextFile(XMP_IO* textFile, const std::string& newContent, bool doSafeUpdate)
{
    // The stream's Write takes a 32-bit count, and the text goes out in one call.
    XMP_Enforce(newContent.size() <= 0xFFFFFFFFull);
    const XMP_Uns32 newLength = static_cast<XMP_Uns32>(newContent.size());
    if (doSafeUpdate) {
        XMP_IO* temp = textFile->DeriveTemp();
        temp->Write(newContent.data(), newLength);
        textFile->AbsorbTemp();
        return;
    }
    const XMP_Int64 oldLength = textFile->Length();
    if (XMP_Int64(newLength) > oldLength) {
        // Grow the file first, so a full disk shows before any old byte is overwritten.
        const std::string spaces(static_cast<size_t>(newLength - oldLength), ' ');
        textFile->ToEOF();
        textFile->Write(spaces.data(), static_cast<XMP_Uns32>(spaces.size()));
    }
    textFile->Rewind();
    textFile->Write(newContent.data(), newLength);
    // Going from 10 bytes to 14, four spaces were appended and nothing is cut here; from 10 to 6,
    // the last 4 old bytes go.
    if (XMP_Int64(newLength) < textFile->Length())
        textFile->Truncate(newLength);
}

} // namespace XIO
