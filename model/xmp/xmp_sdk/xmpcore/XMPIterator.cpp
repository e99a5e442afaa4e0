/*
 * Creates the shared schema node on first call; repeated calls keep it.
 */
#include "model/xmp/xmp_sdk/xmpcore/XMPIterator.h"

XMP_Node* sDummySchema = nullptr;

bool XMPIterator::Initialize()
{
    if (!sDummySchema)
        sDummySchema = new XMP_Node(nullptr, "dummy:schema/", kXMP_SchemaNode);
    return true;
}
