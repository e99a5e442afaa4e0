#pragma once

// Sony XDCAM and XDCAM EX legacy XML: the clip's non-real-time metadata file and the card catalogue, mapped to
// and from XMP. Also what both XDCAM handlers share of reading those files: the parse into a tree and the
// legacy digest over the clip's "Access" texts.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <memory>
#include <string>

namespace XDCAM_Support {

// Imports the clip XML under its root. With digestFound every row overwrites; otherwise a row only fills a
// property the XMP lacks. umid receives the clip's UMID when its row is imported. True when a property of the
// identifier, title, dates, description, video, audio, duration or camera rows was set.
bool GetLegacyMetadata(SXMPMeta* xmpObj, XML_Node* legacyContext, XMP_StringPtr legacyNS, bool digestFound,
                       std::string& umid);

// Exports the title, the first creator and the description into the clip XML; true when the tree changed.
bool SetLegacyMetadata(XML_Node* legacyContext, SXMPMeta* xmpObj, XMP_StringPtr legacyNS);

// Imports the catalogue title of the entry whose UMID is the clip's; true when dc:title was set.
bool GetMediaProLegacyMetadata(SXMPMeta* xmpObj, const std::string& clipUMID, const std::string& mediaproPath,
                               bool digestFound);

// A legacy XML file parsed into a tree. A file that is not well-formed keeps the part parsed before the fault,
// for reading, but must never be written back: its tree would cut the camera's file.
struct LegacyXML {
    std::unique_ptr<XMLParserAdapter> adapter;
    XML_Node* root = nullptr; // the last element among the top-level nodes, or null
    bool wellFormed = false;
    std::string trailingText; // the white space after the root element, written back with the tree
};

// Parses the file in blocks of 64 KiB; an adapter of null when the file cannot be opened. A failure to make
// the parser throws error 15 with the message.
LegacyXML ReadXMLFile(const std::string& path, XMP_StringPtr noAdapterMessage);

// Where a new child element goes among its parent's content.
enum class ChildPlacement { AtEnd, AtFront };

// The child element of the parent in the legacy namespace, made when missing with the camera's indentation:
// two blanks before it and a line break with indent - 1 steps of two blanks after it (before both, at front).
XML_Node* CreateChildElement(XML_Node* parent, XMP_StringPtr localName, XMP_StringPtr legacyNS, int indent,
                             ChildPlacement placement = ChildPlacement::AtEnd);

// The root's local name.
std::string LocalName(const XML_Node& node);

// The MD5 over the texts of "Creator", "CreationDate" and "LastUpdateDate" under the root's "Access", as 32
// upper-case hexadecimal digits; empty without a root or an "Access" child.
std::string MakeLegacyDigest(XML_Node* root, const std::string& legacyNS);

// The tree as file text: the declaration, the root and the white space that followed the root.
std::string SerializeLegacyXML(const LegacyXML& xml);

// What the stored digest says of the clip XML: unchanged (no import), changed (legacy values replace) or none
// stored (legacy values only fill).
enum class ImportMode { Skip, Replacing, Filling };

// Reads the clip XML into clipXML, its root left null unless it is a "NonRealTimeMeta" document, and compares
// its digest with the one the XMP stores under xmp:NativeDigests/xmp:<digestField>.
ImportMode ReadClipXML(const std::string& path, XMP_StringPtr noAdapterMessage, SXMPMeta& xmp,
                       XMP_StringPtr digestField, LegacyXML& clipXML);

// After the import the tree is kept only for an update, and only when it is whole: a tree cut short by a
// fault would cut the camera's file.
void KeepForUpdate(LegacyXML& clipXML, bool openForUpdate);

// The update of both XDCAM handlers: the title, creator and description go into the held clip XML, the new
// digest into the XMP, and the sidecar and (when it changed) the clip XML are replaced together.
struct ClipFiles {
    std::string sidecarPath;
    XMP_StringPtr sidecarRefused; // error 11 when the sidecar may not be written
    std::string clipXMLPath;
    XMP_StringPtr clipXMLRefused;
};
void UpdateClipFiles(SXMPMeta& xmp, LegacyXML& clipXML, XMP_StringPtr digestField, XMP_OptionBits serializeOptions,
                     std::string* packet, const ClipFiles& files);

} // namespace XDCAM_Support
