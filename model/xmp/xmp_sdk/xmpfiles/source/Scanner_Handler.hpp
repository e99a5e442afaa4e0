#pragma once

// Reads a whole file through the packet scanner, keeps the main packet and overwrites it in place.

#include "model/xmp/xmp_sdk/xmpfiles/source/Trivial_Handler.hpp"

XMPFileHandler* Scanner_MetaHandlerCTor(XMPFiles* parent);

class Scanner_MetaHandler : public Trivial_MetaHandler {
public:
    explicit Scanner_MetaHandler(XMPFiles* parent);
    void CacheFileData() override;
};
