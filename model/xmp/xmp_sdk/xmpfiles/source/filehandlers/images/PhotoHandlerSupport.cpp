/*
 * Carries the steps around the metadata import and export that the photo handlers share, working
 * directly on the handler's packet, XMP object and flags. On open a handler calls ParsePacket and
 * then ImportNative, so the native values are reconciled with an already parsed packet. On update
 * it takes OldPacketOf, serialises with SerializeForUpdate and, where the result cannot go in
 * place, may call RewriteThroughTemp.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PhotoHandlerSupport.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "platform/foundation/Log.h"

namespace PhotoHandlers {

OldPacket OldPacketOf(const XMP_PacketInfo& info)
{
    OldPacket old;
    old.offset = info.offset == -1 ? 0 : info.offset;
    old.length = info.length == -1 ? 0 : info.length;
    // An offset of -1 with a length of 500 gives 0 and 500, hence no old packet.
    old.hadXMP = old.offset != 0 && old.length != 0;
    return old;
}

void ParsePacket(XMPFileHandler& handler, const char* format)
{
    if (handler.xmpPacket.empty())
        return;
    try {
        handler.xmpObj.ParseFromBuffer(handler.xmpPacket.data(), XMP_StringLen(handler.xmpPacket.size()));
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Info,
                std::string(format) + " packet not parsed, native metadata stands alone: " + error.GetErrMsg());
    }
}

void ImportNative(XMPFileHandler& handler, TIFF_Manager& exif, IPTC_Manager& iptc, PSIR_Manager& psir,
                  const void* iptcData, XMP_Uns32 iptcLength, bool hadIPTC, int digestState, XMP_OptionBits options)
{
    const bool readOnly = !(handler.parent->openFlags & kXMPFiles_OpenForUpdate);
    // This must precede the parse test: on a read-only open a match would skip the parse, and the
    // IPTC would not reach the XMP although no packet carries it. An update parses even on a
    // match, as the same manager goes to the export later.
    if (hadIPTC && !handler.containsXMP && digestState == kDigestMatches)
        digestState = kDigestMissing;
    if (digestState != kDigestMatches || !readOnly)
        iptc.ParseMemoryDataSets(hadIPTC ? iptcData : nullptr, hadIPTC ? iptcLength : 0);
    ImportPhotoData(exif, iptc, psir, digestState, &handler.xmpObj, options);
    handler.containsXMP = true;
}

void SerializeForUpdate(XMPFileHandler& handler, const OldPacket& old)
{
    try {
        if (old.hadXMP)
            handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat | kXMP_ExactPacketLength,
                                             XMP_StringLen(old.length));
        else
            handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat);
    } catch (const XMP_Error& error) {
        // The compact form may be longer than the old packet; callers compare the sizes and then
        // rewrite.
        ns::log(ns::LogLevel::Debug, std::string("Packet does not fit its old length: ") + error.GetErrMsg());
        handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, kXMP_UseCompactFormat);
    }
}

void RewriteThroughTemp(XMPFileHandler& handler, bool* skipReconcile, XMP_StringPtr noTempMessage)
{
    XMP_IO* io = handler.parent->ioRef.get();
    XMP_IO* temp = io->DeriveTemp();
    if (!temp)
        XMP_Throw(noTempMessage, kXMPErr_InternalFailure);
    *skipReconcile = true;
    // The flag is cleared on both ways out, so that a later WriteTempFile called on its own
    // exports again.
    try {
        handler.WriteTempFile(temp);
    } catch (...) {
        *skipReconcile = false;
        io->DeleteTemp();
        throw;
    }
    *skipReconcile = false;
    io->AbsorbTemp();
}

} // namespace PhotoHandlers
