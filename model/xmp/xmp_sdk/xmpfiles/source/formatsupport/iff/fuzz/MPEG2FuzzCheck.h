#pragma once

// What the MPEG-2 fuzz target checks for one sidecar, shared with the suite's replay of its seeds: the sidecar
// of a movie in a folder opens read-only and for update failing only with toolkit errors, and an update that
// reports success leaves a sidecar that reads back with the title written.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG2_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"

#include <fstream>
#include <string>

namespace mpeg2fuzz {

using photofuzz::Require;

// The folder holds "a.mpg"; the input becomes "a.xmp".
inline void CheckOne(const std::string& folder, const std::string& input)
{
    const std::string movie = folder + "/a.mpg";
    std::ofstream(movie, std::ios::binary) << std::string("\0\0\x01\xBA", 4);
    std::ofstream(folder + "/a.xmp", std::ios::binary | std::ios::trunc) << input;
    {
        XMPFiles files;
        files.filePath = movie;
        files.format = kXMP_MPEGFile;
        files.openFlags = kXMPFiles_OpenForRead;
        MPEG2_MetaHandler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            // a sidecar that is no packet is refused with a toolkit error
        }
        Require(!files.ioRef, "a read leaves no sidecar open");
    }
    XMPFiles files;
    files.filePath = movie;
    files.format = kXMP_MPEGFile;
    files.openFlags = kXMPFiles_OpenForUpdate;
    MPEG2_MetaHandler handler(&files);
    try {
        handler.CacheFileData();
        handler.ProcessXMP();
        handler.xmpObj.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Fuzzed title");
        handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, 0x40, 0);
        handler.needsUpdate = true;
        handler.UpdateFile(false);
    } catch (const XMP_Error&) {
        return; // refused before or while writing
    }
    // What the core itself reads from the packet it wrote; a namespace of broken text may lose the title there.
    std::string lang, written;
    try {
        SXMPMeta parsed;
        parsed.ParseFromBuffer(handler.xmpPacket.data(), XMP_StringLen(handler.xmpPacket.size()));
        if (!parsed.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &written, nullptr))
            return;
    } catch (const XMP_Error&) {
        return; // the core wrote a packet it cannot read again: not the handler's doing
    }
    XMPFiles back;
    back.filePath = movie;
    back.format = kXMP_MPEGFile;
    back.openFlags = kXMPFiles_OpenForRead;
    MPEG2_MetaHandler reader(&back);
    std::string title;
    try {
        reader.CacheFileData();
    } catch (const XMP_Error&) {
        Require(false, "a sidecar the handler wrote opens again");
    }
    Require(reader.xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr) &&
                title == written,
            "the title written reads back");
}

} // namespace mpeg2fuzz
