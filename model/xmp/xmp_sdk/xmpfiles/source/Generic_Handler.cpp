#include "model/xmp/xmp_sdk/xmpfiles/source/Generic_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

constexpr XMP_OptionBits kGenericHandlerFlags =
    kXMPFiles_CanInjectXMP | kXMPFiles_CanExpand | kXMPFiles_CanRewrite | kXMPFiles_AllowsOnlyXMP |
    kXMPFiles_ReturnsRawPacket | kXMPFiles_HandlerOwnsFile | kXMPFiles_AllowsSafeUpdate | kXMPFiles_UsesSidecarXMP;
static_assert(kGenericHandlerFlags == 0x0B67);

XMPFileHandler* Generic_MetaHandlerCTor(XMPFiles* parent)
{
    return new Generic_MetaHandler(parent);
}

Generic_MetaHandler::Generic_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kGenericHandlerFlags;
    stdCharForm = kXMP_Char8Bit;
    sidecarPath = parent->filePath + ".xmp";
}

void Generic_MetaHandler::CacheFileData()
{
    if (parent->filePath.empty())
        XMP_Throw("Generic Handler cannot be used with client-managed I/O", kXMPErr_InternalFailure);
    containsXMP = false;
    processedXMP = true;
    if (!Host_IO::Exists(sidecarPath.c_str()))
        return;
    const bool forUpdate = parent->openFlags & kXMPFiles_OpenForUpdate;
    parent->ioRef = XMPFiles_IO::New_XMPFiles_IO(sidecarPath.c_str(), !forUpdate, nullptr, nullptr);
    if (!parent->ioRef)
        XMP_Throw("Failure opening Generic XMP file", kXMPErr_ExternalFailure);
    XMP_IO* stream = parent->ioRef.get();
    packetInfo.offset = 0;
    packetInfo.length = static_cast<XMP_Int32>(stream->Length());
    if (packetInfo.length > 0) {
        xmpPacket.resize(static_cast<size_t>(packetInfo.length));
        stream->Rewind();
        stream->Read(xmpPacket.data(), static_cast<XMP_Uns32>(packetInfo.length), true);
        xmpObj.ParseFromBuffer(xmpPacket.c_str(), static_cast<XMP_StringLen>(xmpPacket.size()), 0);
        containsXMP = true;
    }
    if (!forUpdate)
        parent->ioRef.reset();
}

void Generic_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    if (!parent->ioRef) {
        (void)Host_IO::Create(sidecarPath.c_str());
        parent->ioRef = XMPFiles_IO::New_XMPFiles_IO(sidecarPath.c_str(), false, nullptr, nullptr);
        if (!parent->ioRef)
            XMP_Throw("Failure opening Generic XMP file", kXMPErr_ExternalFailure);
    }
    XIO::ReplaceTextFile(parent->ioRef.get(), xmpPacket, doSafeUpdate);
    parent->ioRef.reset();
    needsUpdate = false;
}

void Generic_MetaHandler::WriteTempFile(XMP_IO* /*tempRef*/)
{
    XMP_Throw("Generic_MetaHandler::WriteTempFile: Should never be called", kXMPErr_Unavailable);
}

bool Generic_MetaHandler::IsMetadataWritable()
{
    return Host_IO::Writable(sidecarPath.c_str(), true);
}

void Generic_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    resourceList->push_back(parent->filePath);
    PackageFormat_Support::AddResourceIfExists(resourceList, sidecarPath);
}

XMP_OptionBits Generic_MetaHandler::GetSerializeOptions()
{
    return XMPFileHandler::GetSerializeOptions() | kXMP_IncludeRDFHash;
}
