#pragma once

// The four text chunks of an AIFF file ("NAME", "AUTH", "(c) ", "ANNO") as one block, and their reconciler.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IReconcile.h"

namespace IFF_RIFF {

class AIFFMetadata : public IMetadata {
public:
    enum { kName = 0, kAuthor = 1, kCopyright = 2, kAnnotation = 3 };

protected:
    bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) override;
};

class AIFFReconcile : public IReconcile {
public:
    bool importToXMP(SXMPMeta& outXMP, const MetadataSet& inMetaData) override;
    bool exportFromXMP(MetadataSet& outMetaData, SXMPMeta& inXMP) override;
};

} // namespace IFF_RIFF
