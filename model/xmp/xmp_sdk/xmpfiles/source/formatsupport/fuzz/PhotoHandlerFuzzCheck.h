#pragma once

// What the photo handlers' fuzz targets check for one input, shared with the suite's replay of their seeds:
// any bytes the format check takes open read-only and for update failing only with toolkit errors, and an
// update that reports success reads back with what the core reads from the packet the handler wrote.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace photofuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "photo handler check failed: %s\n", what);
        std::abort();
    }
}

using CheckProc = bool (*)(XMP_FileFormat, XMP_StringPtr, XMP_IO*, XMPFiles*);

template <class Handler> void CheckOne(const std::string& input, XMP_FileFormat format, CheckProc check)
{
    xmpfiles::testing::MemoryIO probe(input);
    try {
        if (!check(format, "", &probe, nullptr))
            return;
    } catch (const XMP_Error&) {
        return; // some checks refuse a damaged file with an error rather than no match
    }
    bool readable = true;
    {
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(input, xmpfiles::testing::MemoryIO::Access::ReadOnly));
        files.openFlags = kXMPFiles_OpenForRead;
        Handler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            readable = false; // a damaged file is refused with a toolkit error; the update may still go on
        }
    }
    XMPFiles files;
    auto* stream = new xmpfiles::testing::MemoryIO(input);
    files.ioRef.reset(stream);
    files.openFlags = kXMPFiles_OpenForUpdate;
    Handler handler(&files);
    try {
        handler.CacheFileData();
        handler.ProcessXMP();
        handler.xmpObj.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Fuzzed title");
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
    back.ioRef.reset(new xmpfiles::testing::MemoryIO(stream->Bytes()));
    back.openFlags = kXMPFiles_OpenForRead;
    Handler reader(&back);
    std::string title;
    try {
        reader.CacheFileData();
        reader.ProcessXMP();
    } catch (const XMP_Error&) {
        // The read-only engines refuse some native blocks the writers take and keep as they were.
        Require(!readable, "an update of a readable file reported as written opens again");
        return;
    }
    Require(reader.xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr) &&
                title == written,
            "the title written reads back");
}

} // namespace photofuzz
