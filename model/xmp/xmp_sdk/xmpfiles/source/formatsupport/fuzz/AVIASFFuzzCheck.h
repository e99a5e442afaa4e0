#pragma once

// What the AVI and ASF fuzz targets check for one input, shared with the suite's replay of their seeds: any
// bytes the format check takes open read-only and for update failing only with toolkit errors; an open for
// update that writes nothing leaves the bytes as they were; an update in place, and one that moves or rewrites
// (a packet too large for its old place; for ASF also the safe update's own rewrite), that reports success
// opens again with the title it wrote, unless a DISP chunk of the AVI file holds the title.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/ASF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/RIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <string>

namespace mediafuzz {

using photofuzz::Require;
using xmpfiles::testing::MemoryIO;

// A DISP title chunk, which updates leave as it is, wins over the XMP title at every read.
inline bool NativeTitleWins(const RIFF_MetaHandler& reader)
{
    return reader.state.dispChunk != nullptr;
}
inline bool NativeTitleWins(const ASF_MetaHandler&)
{
    return false;
}

template <class Handler>
bool ReadTitle(const std::string& bytes, XMP_FileFormat format, const char* expected, std::string* title)
{
    XMPFiles files;
    files.ioRef.reset(new MemoryIO(bytes, MemoryIO::Access::ReadOnly));
    files.openFlags = kXMPFiles_OpenForRead;
    files.format = format;
    Handler reader(&files);
    try {
        reader.CacheFileData();
        reader.ProcessXMP();
    } catch (const XMP_Error&) {
        return false;
    }
    if (NativeTitleWins(reader)) {
        *title = expected;
        return true;
    }
    std::string lang;
    return reader.xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, title, nullptr);
}

template <class Handler>
void CheckOne(const std::string& input, XMP_FileFormat format, photofuzz::CheckProc check, bool rewriteToo)
{
    MemoryIO probe(input);
    if (!check(format, "", &probe, nullptr))
        return;
    {
        XMPFiles files;
        files.ioRef.reset(new MemoryIO(input, MemoryIO::Access::ReadOnly));
        files.openFlags = kXMPFiles_OpenForRead;
        files.format = format;
        Handler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            // a damaged file is refused with a toolkit error
        }
    }
    const struct {
        size_t labelSize;
        bool safe;
    } updates[] = {{0, false}, {3000, false}, {0, true}};
    for (const auto& update : updates) {
        if (update.safe && !rewriteToo)
            continue;
        XMPFiles files;
        auto* stream = new MemoryIO(input);
        files.ioRef.reset(stream);
        files.openFlags = kXMPFiles_OpenForUpdate;
        files.format = format;
        Handler handler(&files);
        const char* title = update.labelSize ? "Moved title" : "Fuzzed title";
        try {
            handler.CacheFileData();
            Require(stream->Bytes() == input, "opening for update writes nothing");
            handler.ProcessXMP();
            handler.xmpObj.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
            if (update.labelSize)
                handler.xmpObj.SetProperty(kXMP_NS_XMP, "Label", std::string(update.labelSize, 'L').c_str());
            handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat);
            handler.needsUpdate = true;
            handler.UpdateFile(update.safe);
        } catch (const XMP_Error&) {
            continue; // refused before or while writing
        }
        std::string written;
        Require(ReadTitle<Handler>(stream->Bytes(), format, title, &written) && written == title,
                "the title written reads back");
    }
}

inline void CheckAVI(const std::string& input)
{
    CheckOne<RIFF_MetaHandler>(input, kXMP_AVIFile, RIFF_CheckFormat, false);
}

inline void CheckASF(const std::string& input)
{
    CheckOne<ASF_MetaHandler>(input, kXMP_WMAVFile, ASF_CheckFormat, true);
}

} // namespace mediafuzz
