#pragma once

// What the movie fuzz targets check for one input, shared with the suite's replay of their seeds.
// Handler: any bytes the format check takes open read-only, for update and for update with repair failing only
// with toolkit errors, and an update (in place or with the layout optimised) that reports success opens again
// with the title it wrote. Movie box: any content parses, takes an edit and a removal, and rebuilds into a tree
// that holds the edit and rebuilds to the same bytes again.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG4_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/PhotoHandlerFuzzCheck.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <cstring>
#include <string>

namespace moviefuzz {

using photofuzz::Require;

inline bool ReadTitle(const std::string& bytes, std::string* title)
{
    XMPFiles files;
    files.ioRef.reset(new xmpfiles::testing::MemoryIO(bytes, xmpfiles::testing::MemoryIO::Access::ReadOnly));
    files.openFlags = kXMPFiles_OpenForRead;
    if (!MPEG4_CheckFormat(kXMP_UnknownFile, "", files.ioRef.get(), &files))
        return false;
    MPEG4_MetaHandler reader(&files);
    try {
        reader.CacheFileData();
        reader.ProcessXMP();
    } catch (const XMP_Error&) {
        return false;
    }
    std::string lang;
    return reader.xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, title, nullptr);
}

inline void CheckHandler(const std::string& input)
{
    {
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(input, xmpfiles::testing::MemoryIO::Access::ReadOnly));
        files.openFlags = kXMPFiles_OpenForRead;
        if (!MPEG4_CheckFormat(kXMP_UnknownFile, "", files.ioRef.get(), &files))
            return;
        MPEG4_MetaHandler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
        } catch (const XMP_Error&) {
            // a damaged movie is refused with a toolkit error
        }
    }
    for (XMP_OptionBits extra : {XMP_OptionBits(0), XMP_OptionBits(0x100), kXMPFiles_OptimizeFileLayout}) {
        XMPFiles files;
        auto* stream = new xmpfiles::testing::MemoryIO(input);
        files.ioRef.reset(stream);
        files.openFlags = kXMPFiles_OpenForUpdate | extra;
        if (!MPEG4_CheckFormat(kXMP_UnknownFile, "", stream, &files))
            return;
        MPEG4_MetaHandler handler(&files);
        try {
            handler.CacheFileData();
            handler.ProcessXMP();
            handler.xmpObj.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Fuzzed title");
            handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat);
            handler.needsUpdate = true;
            handler.UpdateFile(false);
        } catch (const XMP_Error&) {
            continue; // refused before or while writing
        }
        std::string title;
        Require(ReadTitle(stream->Bytes(), &title) && title == "Fuzzed title", "the title written reads back");
    }
}

inline std::string MovieBox(const std::string& content)
{
    std::string box(8, '\0');
    PutUns32BE(XMP_Uns32(8 + content.size()), box.data());
    std::memcpy(box.data() + 4, "moov", 4);
    return box + content;
}

inline void CheckMovieBox(const std::string& input)
{
    if (input.empty())
        return;
    const XMP_Uns8 mode = XMP_Uns8(XMP_Uns8(input[0]) % 3);
    const std::string bytes = MovieBox(input.substr(1));
    MOOV_Manager manager;
    manager.fullSubtree.assign(bytes.begin(), bytes.end());
    try {
        manager.ParseMemoryTree(mode);
        if (MOOV_Manager::BoxRef trak = manager.GetBox("moov/trak", nullptr))
            manager.DeleteNthChild(trak, 0);
        manager.SetBox("moov/udta/XMP_", "<fuzz/>", 7);
        manager.UpdateMemoryTree();
    } catch (const XMP_Error&) {
        return;
    }
    MOOV_Manager::BoxInfo info;
    Require(manager.GetBox("moov/udta/XMP_", &info) && info.contentSize == 7 &&
                std::memcmp(info.content, "<fuzz/>", 7) == 0,
            "the edit holds after the rebuild");
    const std::vector<XMP_Uns8> rebuilt = manager.fullSubtree;
    manager.NoteChange();
    manager.UpdateMemoryTree();
    Require(manager.fullSubtree == rebuilt, "a rebuilt movie box rebuilds to the same bytes");
}

} // namespace moviefuzz
