#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"

#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"

#include <algorithm>
#include <limits>

int VoruzaPSDLayerTypeFromName(const ns::Value& typeName)
{
    const std::string* name = typeName.string();
    if (!name)
        return VoruzaPSDLayerTypeUnknown;
    if (*name == VoruzaPSDCompositeLayerTypeGroupKey)
        return VoruzaPSDLayerTypeGroup;
    if (*name == VoruzaPSDCompositeLayerTypePixelsKey)
        return VoruzaPSDLayerTypePixels;
    if (*name == VoruzaPSDCompositeLayerTypeFillKey)
        return VoruzaPSDLayerTypeFill;
    if (*name == VoruzaPSDCompositeLayerTypeAdjustmentKey)
        return VoruzaPSDLayerTypeAdjustment;
    return VoruzaPSDLayerTypeUnknown;
}

VoruzaPSDLayerNode::VoruzaPSDLayerNode(NodePtr node) : node_(std::move(node))
{
    if (node_ && node_->dict())
        type_ = VoruzaPSDLayerTypeFromName(node_->dict()->objectForKey(VoruzaPSDCompositeLayerTypeKey));
}

VoruzaPSDLayerNode::Ptr VoruzaPSDLayerNode::layerNodeWithManifestNode(NodePtr node)
{
    return std::make_shared<VoruzaPSDLayerNode>(std::move(node));
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaPSDLayerNode::createManifestNodeWithName(const std::optional<std::string>& name, int type)
{
    const char* typeName = nullptr;
    switch (type) {
    case VoruzaPSDLayerTypePixels:
        typeName = VoruzaPSDCompositeLayerTypePixelsKey;
        break;
    case VoruzaPSDLayerTypeGroup:
        typeName = VoruzaPSDCompositeLayerTypeGroupKey;
        break;
    case VoruzaPSDLayerTypeFill:
        typeName = VoruzaPSDCompositeLayerTypeFillKey;
        break;
    default:
        throw ns::InvalidArgumentException("Unknown layer type");
    }
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(name);
    node->setValue(typeName, VoruzaPSDCompositeLayerTypeKey);
    if (type == VoruzaPSDLayerTypeFill) {
        auto white = ns::Dictionary::create({{VoruzaPSDCompositeColorRedKey, 255u},
                                             {VoruzaPSDCompositeColorGreenKey, 255u},
                                             {VoruzaPSDCompositeColorBlueKey, 255u}});
        node->setValue(
            ns::Dictionary::create({{VoruzaPSDCompositeLayerFillClassKey, VoruzaPSDCompositeLayerFillClassSolidKey},
                                    {VoruzaPSDCompositeColorKey, white}}),
            VoruzaPSDCompositeLayerFillDataKey);
    }
    return node;
}

const std::vector<std::string>& VoruzaPSDLayerNode::blendModes()
{
    static const std::vector<std::string> modes = {
        VoruzaPSDCompositeLayerBlendOptionsModeNormal,      VoruzaPSDCompositeLayerBlendOptionsModeDissolve,
        VoruzaPSDCompositeLayerBlendOptionsModeDarken,      VoruzaPSDCompositeLayerBlendOptionsModeMultiply,
        VoruzaPSDCompositeLayerBlendOptionsModeColorBurn,   VoruzaPSDCompositeLayerBlendOptionsModeLinearBurn,
        VoruzaPSDCompositeLayerBlendOptionsModeDarkerColor, VoruzaPSDCompositeLayerBlendOptionsModeLighten,
        VoruzaPSDCompositeLayerBlendOptionsModeScreen,      VoruzaPSDCompositeLayerBlendOptionsModeColorDodge,
        VoruzaPSDCompositeLayerBlendOptionsModeLinearDodge, VoruzaPSDCompositeLayerBlendOptionsModeLighterColor,
        VoruzaPSDCompositeLayerBlendOptionsModeOverlay,     VoruzaPSDCompositeLayerBlendOptionsModeSoftLight,
        VoruzaPSDCompositeLayerBlendOptionsModeHardLight,   VoruzaPSDCompositeLayerBlendOptionsModeVividLight,
        VoruzaPSDCompositeLayerBlendOptionsModeLinearLight, VoruzaPSDCompositeLayerBlendOptionsModePinLight,
        VoruzaPSDCompositeLayerBlendOptionsModeHardMix,     VoruzaPSDCompositeLayerBlendOptionsModeDifference,
        VoruzaPSDCompositeLayerBlendOptionsModeExclusion,   VoruzaPSDCompositeLayerBlendOptionsModeSubtract,
        VoruzaPSDCompositeLayerBlendOptionsModeDivide,      VoruzaPSDCompositeLayerBlendOptionsModeHue,
        VoruzaPSDCompositeLayerBlendOptionsModeSaturation,  VoruzaPSDCompositeLayerBlendOptionsModeColor,
        VoruzaPSDCompositeLayerBlendOptionsModeLuminosity,  VoruzaPSDCompositeLayerBlendOptionsModePassThrough,
    };
    return modes;
}

ns::DictionaryPtr VoruzaPSDLayerNode::record(const char* key) const
{
    if (!node_ || !node_->dict())
        return nullptr;
    return node_->dict()->objectForKey(key).dictionary();
}

ns::Value VoruzaPSDLayerNode::entry(const char* recordKey, const char* key) const
{
    auto dict = record(recordKey);
    return dict ? dict->objectForKey(key) : ns::Value();
}

std::optional<std::string> VoruzaPSDLayerNode::name() const
{
    return node_ ? node_->name() : std::nullopt;
}

ns::Value VoruzaPSDLayerNode::layerId() const
{
    if (!node_ || !node_->dict())
        return {};
    const ns::Value& id = node_->dict()->objectForKey(VoruzaPSDCompositeLayerIdKey);
    return id.isNumber() && !id.isBool() ? id : ns::Value();
}

unsigned long VoruzaPSDLayerNode::layerIndex() const
{
    if (!node_)
        return (unsigned long)std::numeric_limits<long>::max();
    return (unsigned long)node_->absoluteIndex();
}

bool VoruzaPSDLayerNode::visible() const
{
    if (!node_ || !node_->dict() || !node_->dict()->containsKey(VoruzaPSDCompositeLayerVisibleKey))
        return true;
    return node_->dict()->objectForKey(VoruzaPSDCompositeLayerVisibleKey).boolValue();
}

long VoruzaPSDLayerNode::blendMode() const
{
    ns::Value mode = entry(VoruzaPSDCompositeLayerBlendOptionsKey, VoruzaPSDCompositeLayerBlendOptionsModeKey);
    if (mode.isNull())
        return VoruzaPSDBlendModeNormal;
    const std::string* name = mode.string();
    if (!name)
        return VoruzaPSDBlendModeUnknown;
    const auto& modes = blendModes();
    auto it = std::find(modes.begin(), modes.end(), *name);
    return it == modes.end() ? VoruzaPSDBlendModeUnknown : long(it - modes.begin());
}

double VoruzaPSDLayerNode::blendOpacity() const
{
    ns::Value opacity = entry(VoruzaPSDCompositeLayerBlendOptionsKey, VoruzaPSDCompositeLayerBlendOptionsOpacityKey);
    return opacity.isNull() ? 100.0 : opacity.doubleValue();
}

bool VoruzaPSDLayerNode::hasPixelMask() const
{
    return node_ && node_->dict() && node_->dict()->containsKey(VoruzaPSDCompositeLayerMaskDataKey);
}

cg::Rect VoruzaPSDLayerNode::pixelMaskBounds() const
{
    return VoruzaPSDUtils::rectFromPSDBounds(
        entry(VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskBoundsKey).dictionary());
}

bool VoruzaPSDLayerNode::pixelMaskEnabled() const
{
    ns::Value v = entry(VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskEnabledKey);
    return v.isNull() ? true : v.boolValue();
}

bool VoruzaPSDLayerNode::pixelMaskLinked() const
{
    ns::Value v = entry(VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskLinkedKey);
    return v.isNull() ? true : v.boolValue();
}

double VoruzaPSDLayerNode::pixelMaskDensity() const
{
    ns::Value v = entry(VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskDensityKey);
    return v.isNull() ? 100.0 : v.doubleValue();
}

double VoruzaPSDLayerNode::pixelMaskFeather() const
{
    ns::Value v = entry(VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskFeatherKey);
    return v.isNull() ? 0.0 : v.doubleValue();
}

std::shared_ptr<VoruzaPSDRGBColor> VoruzaPSDLayerNode::fillColor() const
{
    if (type_ != VoruzaPSDLayerTypeFill)
        return nullptr;
    return VoruzaPSDUtils::rgbColorFromPSDColorDict(
        entry(VoruzaPSDCompositeLayerFillDataKey, VoruzaPSDCompositeColorKey).dictionary());
}

cg::Rect VoruzaPSDLayerNode::pixelLayerBounds() const
{
    return VoruzaPSDUtils::rectFromPSDBounds(
        entry(VoruzaPSDCompositeLayerPixelsDataKey, VoruzaPSDCompositeLayerPixelsBoundsKey).dictionary());
}

cg::Rect VoruzaPSDLayerNode::bounds() const
{
    auto dict =
        node_ && node_->dict() ? node_->dict()->objectForKey(VoruzaPSDCompositeLayerBoundsKey).dictionary() : nullptr;
    return VoruzaPSDUtils::rectFromPSDBounds(dict);
}

std::shared_ptr<VoruzaPSDMutableLayerNode> VoruzaPSDLayerNode::mutableCopy() const
{
    return std::make_shared<VoruzaPSDMutableLayerNode>(node_ ? node_->mutableCopy()
                                                             : std::make_shared<VoruzaDCXMutableManifestNode>());
}

std::string VoruzaPSDLayerNode::description() const
{
    ns::Value id = layerId();
    return (id.isNull() ? std::string("(null)") : id.description()) + " - " + name().value_or("(null)");
}
