/*
 * Supplies five format rows with small check routines and handlers, so that tests can drive
 * handler choice, packet rewriting and error handling without real format parsers. A check looks
 * at leading bytes, at a folder or at the path's ending, and the constructor function of its row
 * then builds the handler. For the rows whose check can succeed, the handler carries the same
 * flags as its registration. TestBasicHandler alone finds and reads a packet; it leaves the order
 * of the rewrite to Basic_MetaHandler and supplies the block's framing.
 */
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFormatRows.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/Basic_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/Trivial_Handler.hpp"

#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <string>

namespace xmpfiles::testing {

namespace {

// The length is compared before the read, which asks for every byte, so a two-byte file is simply
// refused by the JPEG check. A null stream is refused as well.
bool StartsWith(XMP_IO* stream, const char* signature, size_t length)
{
    if (!stream || stream->Length() < XMP_Int64(length))
        return false;
    std::string head(length, '\0');
    stream->Rewind();
    stream->Read(head.data(), XMP_Uns32(length), true);
    return std::memcmp(head.data(), signature, length) == 0;
}

// For rows where only the choice of handler matters: caching reports no XMP without looking at the
// file.
class NoXMPHandler : public Trivial_MetaHandler {
public:
    NoXMPHandler(XMPFiles* parent, XMP_OptionBits flags) : Trivial_MetaHandler(parent)
    {
        handlerFlags = flags;
        stdCharForm = kXMP_Char8Bit;
    }
    void CacheFileData() override { containsXMP = false; }
    bool IsMetadataWritable() override { return true; }
};

bool JPEGCheck(XMP_FileFormat, XMP_StringPtr, XMP_IO* stream, XMPFiles*)
{
    return StartsWith(stream, "\xFF\xD8\xFF", 3);
}

bool PNGCheck(XMP_FileFormat, XMP_StringPtr, XMP_IO* stream, XMPFiles*)
{
    return StartsWith(stream, "\x89PNG\r\n\x1A\n", 8);
}

XMPFileHandler* JPEGCTor(XMPFiles* parent)
{
    return new NoXMPHandler(parent, 0x027F);
}

XMPFileHandler* PNGCTor(XMPFiles* parent)
{
    return new NoXMPHandler(parent, 0x046B);
}

// Only the clip folder under the root decides; the clip itself need not exist as a file.
bool P2Check(XMP_FileFormat, const std::string& rootPath, const std::string&, const std::string&,
             const std::string& leafName, XMPFiles* parent)
{
    for (const char* folder : {"/CONTENTS/CLIP", "/contents/clip"}) {
        if (Host_IO::GetFileMode((rootPath + folder).c_str()) == Host_IO::kFMode_IsFolder) {
            const std::string clip = rootPath + "/" + leafName;
            // A heap copy outlives the local string. Root "/card" and leaf "0001" give
            // "/card/0001".
            parent->formatCheckData = ::strdup(clip.c_str());
            return true;
        }
    }
    return false;
}

XMPFileHandler* P2CTor(XMPFiles* parent)
{
    return new NoXMPHandler(parent, 0x137F);
}

class TestBasicHandler : public Basic_MetaHandler {
public:
    explicit TestBasicHandler(XMPFiles* parent) : Basic_MetaHandler(parent)
    {
        handlerFlags = 0x0267;
        stdCharForm = kXMP_Char8Bit;
    }

    void CacheFileData() override
    {
        XMP_IO* stream = parent->ioRef.get();
        const XMP_Int64 length = stream->Length();
        std::string bytes(static_cast<size_t>(length), '\0');
        stream->Rewind();
        stream->Read(bytes.data(), static_cast<XMP_Uns32>(length), true);
        // Set before the early return, because a new block needs them too: 8 is "<XMP" with its
        // four length bytes, 4 is "XMP>".
        xmpPrefixSize = 8;
        xmpSuffixSize = 4;
        // The search starts behind the signature. A marker too near the end to have its four
        // length bytes counts as no block.
        const size_t block = bytes.find("<XMP", 4);
        if (block == std::string::npos || block + 8 > bytes.size()) {
            // No block yet: a new one goes at the end.
            xmpFileOffset = length + xmpPrefixSize;
            // A 29-byte file without a block gets its packet at offset 37, after the new prefix.
            xmpFileSize = 0;
            trailingContentSize = 0;
            return;
        }
        // Unsigned bytes keep a length byte of 0x80 or more from being sign-extended.
        const auto* size = reinterpret_cast<const XMP_Uns8*>(bytes.data() + block + 4);
        xmpFileSize = (XMP_Uns32(size[0]) << 24) | (XMP_Uns32(size[1]) << 16) | (XMP_Uns32(size[2]) << 8) | size[3];
        xmpFileOffset = XMP_Int64(block) + xmpPrefixSize;
        if (xmpFileOffset + xmpFileSize + xmpSuffixSize > length)
            XMP_Throw("TSTB block runs past the end", kXMPErr_BadFileFormat);
        // For 31 bytes with the block at 4 and a 10-byte packet, the packet starts at 12 and 31 -
        // (12 + 10 + 4) leaves 5 trailing bytes.
        trailingContentSize = length - (xmpFileOffset + xmpFileSize + xmpSuffixSize);
        packetInfo.offset = xmpFileOffset;
        packetInfo.length = static_cast<XMP_Int32>(xmpFileSize);
        // ReadXMPPacket gets nothing but the handler, so the packet's place must already be in
        // packetInfo.
        ReadXMPPacket(this);
        containsXMP = true;
    }

protected:
    void WriteXMPPrefix(XMP_IO* fileRef) override
    {
        // The length comes from the packet about to be written, most significant byte first: 2000
        // bytes give 00 00 07 D0.
        const XMP_Uns32 size = static_cast<XMP_Uns32>(xmpPacket.size());
        const XMP_Uns8 prefix[8] = {
            '<', 'X', 'M', 'P', XMP_Uns8(size >> 24), XMP_Uns8(size >> 16), XMP_Uns8(size >> 8), XMP_Uns8(size)};
        fileRef->Write(prefix, 8);
        packetInfo.length = static_cast<XMP_Int32>(size);
    }
    void WriteXMPSuffix(XMP_IO* fileRef) override { fileRef->Write("XMP>", 4); }
    void NoteXMPRemoval(XMP_IO*) override {}
    void NoteXMPInsertion(XMP_IO*) override {}
    void CaptureFileEnding(XMP_IO*) override {}
    void RestoreFileEnding(XMP_IO*) override {}
};

bool TestBasicCheck(XMP_FileFormat, XMP_StringPtr, XMP_IO* stream, XMPFiles*)
{
    return StartsWith(stream, "TSTB", 4);
}

XMPFileHandler* TestBasicCTor(XMPFiles* parent)
{
    return new TestBasicHandler(parent);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Never returns true, so the constructor function in its row is not reached through this check.
bool ThrowingCheck(XMP_FileFormat, XMP_StringPtr filePath, XMP_IO*, XMPFiles*)
{
    if (EndsWith(filePath, ".throwstd"))
        throw std::runtime_error("check routine refused");
    if (EndsWith(filePath, ".throwint"))
        throw 42;
    return false;
}

} // namespace

XMPFiles_LinkedIn RegisterTestFormatRows(Common::HandlerRegistry& registry)
{
    // The chain stops at the first refused row, and the rows after it are then not registered.
    const bool registered = registry.registerFolderHandler(kXMP_P2File, 0x137F, P2Check, P2CTor) &&
                            registry.registerNormalHandler(kXMP_JPEGFile, 0x027F, JPEGCheck, JPEGCTor) &&
                            registry.registerNormalHandler(kXMP_PNGFile, 0x046B, PNGCheck, PNGCTor) &&
                            registry.registerNormalHandler(kTestBasicFormat, 0x0267, TestBasicCheck, TestBasicCTor) &&
                            registry.registerOwningHandler(XMP_FourCC("TSTX"), 0x0B67, ThrowingCheck, P2CTor);
    return registered ? XMPFiles_LinkedIn::Ready : XMPFiles_LinkedIn::RowRefused;
}

XMPFiles_LinkedIn RegisterTestFormatRowsTwice(Common::HandlerRegistry& registry)
{
    if (RegisterTestFormatRows(registry) != XMPFiles_LinkedIn::Ready)
        return XMPFiles_LinkedIn::RowRefused;
    // PNG already has a normal row; this asks for an owning row under the same code.
    return registry.registerOwningHandler(kXMP_PNGFile, 0x0B67, PNGCheck, PNGCTor) ? XMPFiles_LinkedIn::Ready
                                                                                   : XMPFiles_LinkedIn::RowRefused;
}

} // namespace xmpfiles::testing
