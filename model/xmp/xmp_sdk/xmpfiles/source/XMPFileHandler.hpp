#pragma once

// The base of every format handler: the file object drives it through these operations.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>
#include <vector>

class GenericErrorCallback;
class XMPFiles;
class XMP_IO;

// Sets the character form and, when a trailer is found, the wrapper, writeable and padding fields.
void FillPacketInfo(const std::string& packet, XMP_PacketInfo* info);

class XMPFileHandler {
public:
    explicit XMPFileHandler(XMPFiles* owner = nullptr) : parent(owner) {}
    virtual ~XMPFileHandler() = default;
    XMPFileHandler(const XMPFileHandler&) = delete;
    XMPFileHandler& operator=(const XMPFileHandler&) = delete;

    virtual bool GetFileModDate(XMP_DateTime* modDate);
    virtual void FillMetadataFiles(std::vector<std::string>* metadataFiles);
    virtual void FillAssociatedResources(std::vector<std::string>* resourceList);
    virtual bool IsMetadataWritable();

    // Finds the packet: fills packetInfo and xmpPacket, sets containsXMP.
    virtual void CacheFileData() = 0;
    virtual void ProcessXMP();
    virtual XMP_OptionBits GetSerializeOptions();
    // Writes the staged packet into the owner's stream and clears needsUpdate.
    virtual void UpdateFile(bool doSafeUpdate) = 0;
    // Writes a whole new file into the temp from the owner's stream and the staged packet.
    virtual void WriteTempFile(XMP_IO* tempRef) = 0;

    // Recoverable problems go to the callback; without one, anything worse than recoverable is thrown.
    static void NotifyClient(GenericErrorCallback* errCBptr, XMP_ErrorSeverity severity, XMP_Error& error);

    XMPFiles* parent;
    XMP_OptionBits handlerFlags = 0;
    XMP_Uns8 stdCharForm = kXMP_CharUnknown;
    bool containsXMP = false;
    bool processedXMP = false;
    bool needsUpdate = false;
    XMP_PacketInfo packetInfo;
    std::string xmpPacket;
    SXMPMeta xmpObj;

protected:
    // Neither owns the file, keeps a sidecar nor is a folder format.
    bool IsTypicalEmbedding() const;
};

// Reads the packet packetInfo locates into xmpPacket; 203 when its length is 0.
void ReadXMPPacket(XMPFileHandler* handler);

using XMPFileHandlerCTor = XMPFileHandler* (*)(XMPFiles* parent);
