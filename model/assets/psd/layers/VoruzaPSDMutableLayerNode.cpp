#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"

#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"

#include <cmath>

VoruzaPSDMutableLayerNode::VoruzaPSDMutableLayerNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
    : VoruzaPSDLayerNode(node), mutableNode_(std::move(node))
{
}

VoruzaPSDMutableLayerNode::VoruzaPSDMutableLayerNode(const std::optional<std::string>& name, int andType)
    : VoruzaPSDMutableLayerNode(createManifestNodeWithName(name, andType))
{
}

VoruzaPSDMutableLayerNode::MutablePtr
VoruzaPSDMutableLayerNode::layerNodeWithName(const std::optional<std::string>& name, int andType)
{
    return std::make_shared<VoruzaPSDMutableLayerNode>(name, andType);
}

ns::DictionaryPtr VoruzaPSDMutableLayerNode::recordCopy(const char* key) const
{
    auto dict = record(key);
    return dict ? dict->deepCopy() : nullptr;
}

void VoruzaPSDMutableLayerNode::storeRecord(const char* key, const ns::DictionaryPtr& record)
{
    if (!record || record->empty())
        mutableNode_->removeValueForKey(key);
    else
        mutableNode_->setValue(record, key);
}

ns::DictionaryPtr VoruzaPSDMutableLayerNode::maskRecordCopy() const
{
    auto mask = recordCopy(VoruzaPSDCompositeLayerMaskDataKey);
    if (!mask)
        throw ns::InternalInconsistencyException("Layer doesn't have a pixel mask");
    return mask;
}

void VoruzaPSDMutableLayerNode::setName(const std::optional<std::string>& name)
{
    mutableNode_->setName(name);
}

void VoruzaPSDMutableLayerNode::setVisible(bool visible)
{
    if (visible)
        mutableNode_->removeValueForKey(VoruzaPSDCompositeLayerVisibleKey);
    else
        mutableNode_->setValue(false, VoruzaPSDCompositeLayerVisibleKey);
}

void VoruzaPSDMutableLayerNode::setBlendMode(long mode)
{
    if (mode < 0 || mode >= VoruzaPSDBlendModeUnknown)
        throw ns::InvalidArgumentException("Invalid blend mode");
    if (mode == VoruzaPSDBlendModePassThrough && type() != VoruzaPSDLayerTypeGroup)
        throw ns::InvalidArgumentException("PassThrough can only be applied to layer groups");
    auto options = recordCopy(VoruzaPSDCompositeLayerBlendOptionsKey);
    if (!options) {
        if (mode == VoruzaPSDBlendModeNormal)
            return;
        options = ns::Dictionary::create();
    }
    if (mode == VoruzaPSDBlendModeNormal)
        options->removeObjectForKey(VoruzaPSDCompositeLayerBlendOptionsModeKey);
    else
        options->setObject(blendModes()[std::size_t(mode)], VoruzaPSDCompositeLayerBlendOptionsModeKey);
    storeRecord(VoruzaPSDCompositeLayerBlendOptionsKey, options);
}

void VoruzaPSDMutableLayerNode::setBlendOpacity(double opacity)
{
    float value = float(opacity);
    if (!(value >= 0.0f && value <= 100.0f))
        throw ns::RangeException("Opacity must be between 0.0 and 100.0.");
    auto options = recordCopy(VoruzaPSDCompositeLayerBlendOptionsKey);
    if (value == 100.0f) {
        if (!options)
            return;
        options->removeObjectForKey(VoruzaPSDCompositeLayerBlendOptionsOpacityKey);
    } else {
        if (!options)
            options = ns::Dictionary::create();
        options->setObject(opacity, VoruzaPSDCompositeLayerBlendOptionsOpacityKey);
    }
    storeRecord(VoruzaPSDCompositeLayerBlendOptionsKey, options);
}

void VoruzaPSDMutableLayerNode::setPixelMaskEnabled(bool enabled)
{
    auto mask = maskRecordCopy();
    if (enabled)
        mask->removeObjectForKey(VoruzaPSDCompositeLayerMaskEnabledKey);
    else
        mask->setObject(false, VoruzaPSDCompositeLayerMaskEnabledKey);
    mutableNode_->setValue(mask, VoruzaPSDCompositeLayerMaskDataKey);
}

void VoruzaPSDMutableLayerNode::setPixelMaskLinked(bool linked)
{
    auto mask = maskRecordCopy();
    if (linked)
        mask->removeObjectForKey(VoruzaPSDCompositeLayerMaskLinkedKey);
    else
        mask->setObject(false, VoruzaPSDCompositeLayerMaskLinkedKey);
    mutableNode_->setValue(mask, VoruzaPSDCompositeLayerMaskDataKey);
}

void VoruzaPSDMutableLayerNode::setPixelMaskDensity(double density)
{
    auto mask = maskRecordCopy();
    float value = float(density);
    if (!(value >= 0.0f && value <= 100.0f))
        throw ns::RangeException("Density must be between 0.0 and 100.0.");
    if (value == 100.0f)
        mask->removeObjectForKey(VoruzaPSDCompositeLayerMaskDensityKey);
    else
        mask->setObject(density, VoruzaPSDCompositeLayerMaskDensityKey);
    mutableNode_->setValue(mask, VoruzaPSDCompositeLayerMaskDataKey);
}

void VoruzaPSDMutableLayerNode::setPixelMaskFeather(double feather)
{
    auto mask = maskRecordCopy();
    float value = float(feather);
    if (!(value >= 0.0f && value <= 1000.0f))
        throw ns::RangeException("Feather must be between 0.0 and 1000.0.");
    if (value == 0.0f)
        mask->removeObjectForKey(VoruzaPSDCompositeLayerMaskFeatherKey);
    else
        mask->setObject(feather, VoruzaPSDCompositeLayerMaskFeatherKey);
    mutableNode_->setValue(mask, VoruzaPSDCompositeLayerMaskDataKey);
}

cg::Point VoruzaPSDMutableLayerNode::pixelMaskOrigin() const
{
    return pixelMaskBounds().origin;
}

void VoruzaPSDMutableLayerNode::setPixelMaskOrigin(cg::Point origin)
{
    auto mask = maskRecordCopy();
    cg::Rect bounds = pixelMaskBounds();
    mask->setObject(VoruzaPSDUtils::boundsFromRect({origin.x, origin.y, bounds.size.width, bounds.size.height}),
                    VoruzaPSDCompositeLayerMaskBoundsKey);
    mutableNode_->setValue(mask, VoruzaPSDCompositeLayerMaskDataKey);
}

cg::Point VoruzaPSDMutableLayerNode::pixelLayerOrigin() const
{
    return pixelLayerBounds().origin;
}

void VoruzaPSDMutableLayerNode::setPixelLayerOrigin(cg::Point origin)
{
    auto pixels = recordCopy(VoruzaPSDCompositeLayerPixelsDataKey);
    if (!pixels)
        throw ns::InternalInconsistencyException("Layer doesn't have pixel data");
    cg::Rect bounds = pixelLayerBounds();
    pixels->setObject(VoruzaPSDUtils::boundsFromRect({origin.x, origin.y, bounds.size.width, bounds.size.height}),
                      VoruzaPSDCompositeLayerPixelsBoundsKey);
    mutableNode_->setValue(pixels, VoruzaPSDCompositeLayerPixelsDataKey);
}

void VoruzaPSDMutableLayerNode::setFillColor(const VoruzaPSDRGBColor& color)
{
    if (type() != VoruzaPSDLayerTypeFill)
        throw ns::InvalidArgumentException("You can only set the fill color on solid fill layers.");
    auto properties = recordCopy(VoruzaPSDCompositeLayerFillDataKey);
    if (!properties)
        properties =
            ns::Dictionary::create({{VoruzaPSDCompositeLayerFillClassKey, VoruzaPSDCompositeLayerFillClassSolidKey}});
    properties->setObject(VoruzaPSDUtils::psdColorDictFromRGBColor(color), VoruzaPSDCompositeColorKey);
    mutableNode_->setValue(properties, VoruzaPSDCompositeLayerFillDataKey);
}
