#pragma once

// The AVI native metadata (the INFO and Tdat lists, the DISP title, the VxqL project link and the Cr8r creator
// record) reconciled with the XMP of the handler whose state the chunk tree edits.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF.hpp"

#include <string>

namespace RIFF {

enum PropertyKind : XMP_Uns32 { prop_SIMPLE = 0, prop_TIMEVALUE = 1, prop_LOCALIZED_TEXT = 2, prop_ARRAYITEM = 3 };

struct Mapping {
    XMP_Uns32 chunkID; // 0 ends a table
    const char* ns;
    const char* prop;
    XMP_Uns32 propType;
};

extern const Mapping listInfoProps[];
extern const Mapping listTdatProps[];

void importProperties(HandlerState& state);
void relocateWronglyPlacedXMPChunk(HandlerState& state);
void exportAndRemoveProperties(HandlerState& state);

void importListChunkToXMP(HandlerState& state, ContainerChunk* listChunk, const Mapping* mapping, bool hasDigest);
void exportXMPtoListChunk(XMP_Uns32 listType, HandlerState& state, ContainerChunk** listChunk, const Mapping* mapping);

// The text up to the first NUL: as it is when UTF-8, else from the local encoding (nothing under
// ignoreLocalText). nonEmpty tells whether that text has a byte.
std::string nativePropertyToUTF8(const char* bytes, size_t length, bool* nonEmpty);

} // namespace RIFF
