#pragma once

#include "model/xmp/xmp_sdk/xmpcore/XMPCore_Impl.h"

class XMPIterator {
public:
    // Makes the process-wide schema node the walks start from; always true.
    static bool Initialize();
};

// Options kXMP_SchemaNode, name "dummy:schema/"; made by XMPIterator::Initialize.
extern XMP_Node* sDummySchema;
