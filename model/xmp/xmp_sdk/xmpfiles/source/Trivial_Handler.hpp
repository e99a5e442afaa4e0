#pragma once

// Updates only by overwriting the old packet in place.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

class Trivial_MetaHandler : public XMPFileHandler {
public:
    using XMPFileHandler::XMPFileHandler;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;
};
