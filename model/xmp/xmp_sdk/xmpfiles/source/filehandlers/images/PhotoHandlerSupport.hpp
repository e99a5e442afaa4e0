#pragma once

// The steps the JPEG, TIFF and PSD handlers share around the reconciliation: the old packet's place, the packet
// parse, the digest state's last word and the import, the serialisation for an update and the rewrite through a
// temp file.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

class IPTC_Manager;
class PSIR_Manager;
class TIFF_Manager;

namespace PhotoHandlers {

struct OldPacket {
    XMP_Int64 offset = 0;
    XMP_Int32 length = 0;
    bool hadXMP = false;
};
// Unknown values count as 0; the file had XMP when both are non-zero.
[[nodiscard]] OldPacket OldPacketOf(const XMP_PacketInfo& info);

// Parses the handler's raw packet into its XMP; a packet that does not parse leaves the native metadata alone.
void ParsePacket(XMPFileHandler& handler, const char* format);

// A file with IPTC but no packet treats a matching digest as missing; the IPTC block is parsed when it may be
// imported or written; then the import, after which the handler holds XMP.
void ImportNative(XMPFileHandler& handler, TIFF_Manager& exif, IPTC_Manager& iptc, PSIR_Manager& psir,
                  const void* iptcData, XMP_Uns32 iptcLength, bool hadIPTC, int digestState, XMP_OptionBits options);

// Serialises to fill the old packet exactly where there was one, else (or when it does not fit) compact.
void SerializeForUpdate(XMPFileHandler& handler, const OldPacket& old);

// WriteTempFile into a temp beside the file, which then takes the file's place; the flag is set only meanwhile,
// and a failure deletes the temp. The message (a literal) names a temp that cannot be made.
void RewriteThroughTemp(XMPFileHandler& handler, bool* skipReconcile, XMP_StringPtr noTempMessage);

} // namespace PhotoHandlers
