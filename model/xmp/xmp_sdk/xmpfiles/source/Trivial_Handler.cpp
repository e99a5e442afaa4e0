#include "model/xmp/xmp_sdk/xmpfiles/source/Trivial_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

void Trivial_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    XMP_IO* stream = parent->ioRef.get();
    if (!stream)
        XMP_Throw("Trivial_MetaHandler::UpdateFile: no stream to update", kXMPErr_BadOptions);
    // PutXMP serialised to exactly the old length.
    if (xmpPacket.size() != size_t(packetInfo.length))
        XMP_Throw("Trivial_MetaHandler::UpdateFile: packet length changed", kXMPErr_InternalFailure);
    stream->Seek(packetInfo.offset, kXMP_SeekFromStart);
    stream->Write(xmpPacket.data(), static_cast<XMP_Uns32>(packetInfo.length));
    needsUpdate = false;
}

void Trivial_MetaHandler::WriteTempFile(XMP_IO* /*tempRef*/)
{
    XMP_Throw("Trivial_MetaHandler::WriteTempFile: Not supported", kXMPErr_Unavailable);
}
