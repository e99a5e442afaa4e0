#pragma once

// What the FLV fuzz target checks for one input, shared with the suite's replay of its seeds: any bytes the
// format check takes open read-only and for update failing only with toolkit errors, and an update (in place or
// rewritten) that reports success opens again with the label it wrote.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/FLV_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <string>

namespace flvfuzz {

using photofuzz::Require;

inline bool ReadLabel(const std::string& bytes, std::string* label)
{
    XMPFiles files;
    files.ioRef.reset(new xmpfiles::testing::MemoryIO(bytes, xmpfiles::testing::MemoryIO::Access::ReadOnly));
    files.openFlags = kXMPFiles_OpenForRead;
    if (!FLV_CheckFormat(kXMP_UnknownFile, "", files.ioRef.get(), &files))
        return false;
    FLV_MetaHandler reader(&files);
    try {
        reader.CacheFileData();
        reader.ProcessXMP();
    } catch (const XMP_Error&) {
        return false;
    }
    return reader.xmpObj.GetProperty(kXMP_NS_XMP, "Label", label, nullptr);
}

inline void CheckHandler(const std::string& input)
{
    {
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(input, xmpfiles::testing::MemoryIO::Access::ReadOnly));
        files.openFlags = kXMPFiles_OpenForRead;
        if (!FLV_CheckFormat(kXMP_UnknownFile, "", files.ioRef.get(), &files))
            return;
        FLV_MetaHandler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            // a damaged file is refused with a toolkit error
        }
    }
    XMPFiles files;
    auto* stream = new xmpfiles::testing::MemoryIO(input);
    files.ioRef.reset(stream);
    files.openFlags = kXMPFiles_OpenForUpdate;
    FLV_MetaHandler handler(&files);
    try {
        handler.CacheFileData();
        handler.ProcessXMP();
        handler.xmpObj.SetProperty(kXMP_NS_XMP, "Label", "Fuzzed label");
        handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat);
        handler.needsUpdate = true;
        handler.UpdateFile(false);
    } catch (const XMP_Error&) {
        return; // refused before or while writing
    }
    std::string label;
    Require(ReadLabel(stream->Bytes(), &label) && label == "Fuzzed label", "the label written reads back");
}

} // namespace flvfuzz
