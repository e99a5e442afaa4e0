/*
 * Supplies the default behaviour of a metadata block: parse and serialize throw unless a subclass
 * overrides them, while change tracking and deletion work on the shared value map. An edited value
 * carries its own flag; a deleted one has no flag left, so mStructureChanged records it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IMetadata.h"

void ThrowInvalidIdentifier()
{
    XMP_Throw("Invalid identifier", kXMPErr_InternalFailure);
}

void IMetadata::parse(const XMP_Uns8*, XMP_Uns64)
{
    XMP_Throw("Method not implemented", kXMPErr_Unimplemented);
}

void IMetadata::parse(XMP_IO*)
{
    XMP_Throw("Method not implemented", kXMPErr_Unimplemented);
}

XMP_Uns64 IMetadata::serialize(std::vector<XMP_Uns8>*)
{
    XMP_Throw("Method not implemented", kXMPErr_Unimplemented);
}

bool IMetadata::hasChanged() const
{
    if (mStructureChanged)
        return true;
    for (const auto& entry : mValueMap)
        if (entry.second && entry.second->mValueChanged)
            return true;
    return false;
}

void IMetadata::resetChanges()
{
    mStructureChanged = false;
    for (auto& entry : mValueMap)
        if (entry.second)
            entry.second->mValueChanged = false;
}

void IMetadata::deleteValue(XMP_Uns32 id)
{
    // erase returns 0 for an id that is not there, so deleting an absent value is no change.
    if (mValueMap.erase(id))
        mStructureChanged = true;
}

void IMetadata::deleteAll()
{
    // Tested before the clear, since emptying an empty block is no change.
    if (!mValueMap.empty())
        mStructureChanged = true;
    mValueMap.clear();
}

bool IMetadata::valueChanged(XMP_Uns32 id) const
{
    auto found = mValueMap.find(id);
    return found != mValueMap.end() && found->second && found->second->mValueChanged;
}
