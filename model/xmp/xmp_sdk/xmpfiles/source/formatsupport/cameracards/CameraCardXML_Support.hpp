#pragma once

// What the P2 and Canon XF handlers share of importing a clip XML: the element, GPS and altitude rules, and the
// C-style number readings of the cameras' texts, done without the process locale.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <optional>
#include <string>

namespace CameraCardXML_Support {

// What a legacy import does with a property the XMP already has: fill only what is absent, or replace.
enum class ImportMode { Filling, Replacing };

// The text of a leaf child element, or null when the child is missing, not a leaf or has no text node.
const std::string* LeafText(XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr localName);

// The element form: nothing when the element is missing or not a leaf; its non-empty text replaces the
// property; an empty text is written only when the property is absent. True when something was written.
bool SetPropertyFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                         XMP_StringPtr ns, XMP_StringPtr prop);

// The GPS rule: a direction letter and decimal degrees ("N35.12345") become whole degrees and minutes
// ("35,7.40700N"). Guarded in filling mode; a leaf deletes the property first. True when written.
bool SetGPSFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                    XMP_StringPtr prop, ImportMode mode);

// The altitude rule: whole metres become exif:GPSAltitude "n/1" and exif:GPSAltitudeRef "1" below sea level,
// "0" otherwise. Guarded in filling mode on exif:GPSAltitude. True when written.
bool SetAltitudeFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                         ImportMode mode);

// "N35.12345" as "35,7.40700N"; none when the text holds no letter and number, or degrees past an int.
std::optional<std::string> GPSText(const std::string& legacy);

// A decimal integer after leading blanks, as "%d" reads it; none without digits or beyond an int.
std::optional<int> ScanInt(const std::string& text);

// A decimal number as C atoi reads it, kept as its low 32 bits (so "-1" is 4294967295); 0 without digits.
XMP_Uns32 AtoiUns32(const std::string& text);

// The unsigned decimal text of the number.
std::string Decimal(XMP_Int64 value);

} // namespace CameraCardXML_Support
