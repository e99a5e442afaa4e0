#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/AIFFMetadata.h"

namespace IFF_RIFF {

namespace {

// A missing chunk leaves its XMP value alone: files whose XMP alone holds a value keep it, and the next update
// writes the chunk, so the two come back in step.
const MetadataPropertyInfo kAIFFProperties[] = {
    {kXMP_NS_DC, "title", AIFFMetadata::kName, kNativeType_StrUTF8, kXMPForm_AltText, false, false, kExport_Always},
    {kXMP_NS_DC, "creator", AIFFMetadata::kAuthor, kNativeType_StrUTF8, kXMPForm_UnorderedArray, false, false,
     kExport_Always},
    {kXMP_NS_DC, "rights", AIFFMetadata::kCopyright, kNativeType_StrUTF8, kXMPForm_AltText, false, false,
     kExport_Always},
    {kXMP_NS_DM, "logComment", AIFFMetadata::kAnnotation, kNativeType_StrUTF8, kXMPForm_Simple, false, false,
     kExport_Always},
    {nullptr, nullptr, 0, 0, 0, false, false, 0},
};

} // namespace

bool AIFFMetadata::isEmptyValue(XMP_Uns32, ValueObject& valueObj)
{
    const auto* text = dynamic_cast<const TValueObject<std::string>*>(&valueObj);
    return !text || text->mValue.empty();
}

bool AIFFReconcile::importToXMP(SXMPMeta& outXMP, const MetadataSet& inMetaData)
{
    const AIFFMetadata* meta = inMetaData.get<AIFFMetadata>();
    return meta && importNativeToXMP(outXMP, *meta, kAIFFProperties, XMPPriority::Native);
}

bool AIFFReconcile::exportFromXMP(MetadataSet& outMetaData, SXMPMeta& inXMP)
{
    AIFFMetadata* meta = outMetaData.get<AIFFMetadata>();
    return meta && exportXMPToNative(*meta, inXMP, kAIFFProperties);
}

} // namespace IFF_RIFF
