#pragma once

// What the MP3 fuzz target checks for one input, shared with the suite's replay of its seeds: any bytes the
// format check takes (with the format named, so untagged ones too) open read-only and for update failing only
// with toolkit errors, and an update that reports success opens again with the label it wrote.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MP3_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <string>

namespace mp3fuzz {

using photofuzz::Require;

inline bool Opened(XMPFiles& files, xmpfiles::testing::MemoryIO* stream, XMP_OptionBits flags)
{
    files.ioRef.reset(stream);
    files.openFlags = flags;
    files.format = kXMP_MP3File;
    try {
        return MP3_CheckFormat(kXMP_MP3File, "", stream, &files);
    } catch (const XMP_Error&) {
        return false; // a header the check refuses with an error
    }
}

inline bool ReadLabel(const std::string& bytes, std::string* label)
{
    XMPFiles files;
    if (!Opened(files, new xmpfiles::testing::MemoryIO(bytes, xmpfiles::testing::MemoryIO::Access::ReadOnly),
                kXMPFiles_OpenForRead))
        return false;
    MP3_MetaHandler reader(&files);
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
        if (!Opened(files, new xmpfiles::testing::MemoryIO(input, xmpfiles::testing::MemoryIO::Access::ReadOnly),
                    kXMPFiles_OpenForRead))
            return;
        MP3_MetaHandler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            // a damaged tag is refused with a toolkit error
        }
    }
    XMPFiles files;
    auto* stream = new xmpfiles::testing::MemoryIO(input);
    if (!Opened(files, stream, kXMPFiles_OpenForUpdate))
        return;
    MP3_MetaHandler handler(&files);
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

} // namespace mp3fuzz
