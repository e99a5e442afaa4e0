#pragma once

// SWF files: the header, the tag walk and zlib's expansion and compression of "CWS" files, all on the whole
// file held in memory.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <vector>

class XMP_IO;

namespace SWF_IO {

inline constexpr XMP_Uns32 HeaderPrefixSize = 8;
inline constexpr XMP_Uns32 MaxExpandedSize = 0xFFFFFFFF;
// An expanded file is held in memory: more than this is refused before anything is allocated.
inline constexpr XMP_Uns32 MaxHeldSize = 256 * 1024 * 1024;

struct TagInfo {
    bool hasLongHeader = false;
    XMP_Uns16 tagCode = 0;
    XMP_Uns32 tagOffset = 0;
    XMP_Uns32 contentLength = 0;
};

XMP_Uns32 FileHeaderSize(XMP_Uns8 rectByte);
[[nodiscard]] bool GetTagInfo(const std::vector<XMP_Uns8>& data, XMP_Uns32 offset, TagInfo* info);
inline XMP_Uns32 FullTagLength(const TagInfo& tag)
{
    return tag.contentLength + (tag.hasLongHeader ? 6 : 2);
}
inline XMP_Uns32 ContentOffset(const TagInfo& tag)
{
    return tag.tagOffset + (tag.hasLongHeader ? 6 : 2);
}
inline XMP_Uns32 NextTagOffset(const TagInfo& tag)
{
    return tag.tagOffset + FullTagLength(tag);
}

// The expanded file with "FWS" in its header; answers its size.
XMP_Uns32 DecompressFileToMemory(XMP_IO* stream, std::vector<XMP_Uns8>* expanded);
// The whole "CWS" file for the expanded bytes, in memory.
void CompressMemory(const std::vector<XMP_Uns8>& expanded, std::vector<XMP_Uns8>* compressed);

} // namespace SWF_IO
