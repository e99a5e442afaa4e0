/*
 * Presents a parsed JSON preview of a PSD as layer and comp objects. Loading from a file goes
 * through loading from text, which parses under a depth limit; the dictionary is kept, and the
 * layer tree and comp list are built from it at the first request and then reused. Nodes read
 * their fields from their own dictionary when asked, and a missing or wrongly typed name, id or
 * flag reads as none or false instead of raising. Id searches and visibility checks run over the
 * built tree.
 */
#include "model/assets/psd/preview/VoruzaPSDPreview.h"

#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char kImgData[] = "imgdata";
constexpr const char kBounds[] = "bounds";
constexpr const char kAppliedComp[] = "appliedLayerCompId";
constexpr const char kLayerComps[] = "layerComps";
constexpr const char kChildren[] = "children";
constexpr const char kLayerName[] = "layerName";
constexpr const char kLayerId[] = "layerId";
constexpr const char kType[] = "type";
constexpr const char kVisible[] = "visible";
constexpr const char kHasPixelMask[] = "hasPixelMask";
constexpr const char kPixelMaskEnabled[] = "pixelMaskEnabled";
constexpr const char kProperties[] = "properties";
constexpr const char kClass[] = "class";
constexpr const char kColor[] = "color";
constexpr const char kCompName[] = "name";
constexpr const char kCompId[] = "id";

const ns::Value& entry(const ns::DictionaryPtr& dict, const char* key)
{
    // One shared null value lets a missing dictionary be answered by reference, so nested lookups
    // chain without a check at each step.
    static const ns::Value none;
    return dict ? dict->objectForKey(key) : none;
}

std::optional<std::string> text(const ns::DictionaryPtr& dict, const char* key)
{
    if (const std::string* s = entry(dict, key).string())
        return *s;
    return std::nullopt;
}

ns::Value number(const ns::DictionaryPtr& dict, const char* key)
{
    const ns::Value& v = entry(dict, key);
    // Booleans count as numbers too, so they are shut out here; otherwise true could pass for an
    // id.
    return v.isNumber() && !v.isBool() ? v : ns::Value();
}

bool flag(const ns::DictionaryPtr& dict, const char* key)
{
    const ns::Value& v = entry(dict, key);
    // A plain 1 reads as true and a missing entry as false, so a layer without a "visible" entry
    // counts as hidden.
    return v.isNumber() && v.boolValue();
}

// Adds the layer and, for a group, its members; answers the next free pre-order index. Levels below the limit
// are left out, once logged.
unsigned long addLayer(const ns::DictionaryPtr& layer, unsigned long index, int depth,
                       std::vector<VoruzaPSDPreviewLayerNode::Ptr>& into, bool& logged)
{
    // A group at 0 with two plain members gives them 1 and 2, and the sibling after the group gets
    // 3.
    unsigned long next = index + 1;
    std::optional<std::vector<VoruzaPSDPreviewLayerNode::Ptr>> members;
    const std::string* type = entry(layer, kType).string();
    // The node does not exist yet, so the kind is read from the raw string, which must match the
    // group's name in type(). A group gets a list even when it has no members; other kinds get
    // none.
    if (type && *type == "layerSection") {
        members.emplace();
        if (ns::ArrayPtr children = entry(layer, kChildren).array()) {
            // Top layers have depth 1. A group at the limit is kept with an empty list; an empty
            // children array loses nothing and is not logged.
            if (depth >= VoruzaPSDPreview::kMaxLayerDepth) {
                if (!children->empty() && !logged) {
                    ns::logError("PSD preview nested more than 256 levels deep; the deeper layers are left out");
                    logged = true;
                }
            } else {
                for (const ns::Value& child : *children)
                    if (ns::DictionaryPtr dict = child.dictionary())
                        next = addLayer(dict, next, depth + 1, *members, logged);
            }
        }
    }
    // Pushed after its members, yet sibling order holds, because the members went into their own
    // list. The constructor needs that list finished.
    into.push_back(std::make_shared<VoruzaPSDPreviewLayerNode>(layer, index, std::move(members)));
    return next;
}

} // namespace

// --- Layer nodes ---

VoruzaPSDPreviewLayerNode::VoruzaPSDPreviewLayerNode(ns::DictionaryPtr dictionary, unsigned long andIndex,
                                                     std::optional<std::vector<Ptr>> andChildren)
    : dict_(std::move(dictionary)), index_(andIndex), children_(std::move(andChildren))
{
}

std::optional<std::string> VoruzaPSDPreviewLayerNode::name() const
{
    return text(dict_, kLayerName);
}

ns::Value VoruzaPSDPreviewLayerNode::layerId() const
{
    return number(dict_, kLayerId);
}

int VoruzaPSDPreviewLayerNode::type() const
{
    if (type_ || !dict_)
        return type_;
    static const std::pair<const char*, int> kinds[] = {
        {"layer", VoruzaPSDPreviewLayerTypePixels},
        {"textLayer", VoruzaPSDPreviewLayerTypeText},
        {"layerSection", VoruzaPSDPreviewLayerTypeGroup},
        {"contentLayer", VoruzaPSDPreviewLayerTypeFill},
        {"backgroundLayer", VoruzaPSDPreviewLayerTypeBackground},
        {"adjustmentLayer", VoruzaPSDPreviewLayerTypeAdjustment},
    };
    // Stored first, so a missing or unlisted type string ends as unknown. The match is exact:
    // "Layer" is not "layer".
    type_ = VoruzaPSDPreviewLayerTypeUnknown;
    if (const std::string* name = entry(dict_, kType).string())
        for (const auto& [kindName, kind] : kinds)
            if (*name == kindName) {
                type_ = kind;
                break;
            }
    return type_;
}

int VoruzaPSDPreviewLayerNode::contentLayerClass() const
{
    if (fillClass_ || type() != VoruzaPSDPreviewLayerTypeFill)
        return fillClass_;
    std::optional<std::string> name = text(entry(dict_, kProperties).dictionary(), kClass);
    if (name == "solidColorLayer")
        fillClass_ = VoruzaPSDPreviewFillClassSolidColor;
    else if (name == "gradientLayer")
        fillClass_ = VoruzaPSDPreviewFillClassGradient;
    else if (name == "patternLayer")
        fillClass_ = VoruzaPSDPreviewFillClassPattern;
    else
        fillClass_ = VoruzaPSDPreviewFillClassUnknown;
    return fillClass_;
}

bool VoruzaPSDPreviewLayerNode::visible() const
{
    return flag(dict_, kVisible);
}

cg::Rect VoruzaPSDPreviewLayerNode::bounds() const
{
    return VoruzaPSDUtils::rectFromPSDBounds(entry(dict_, kBounds).dictionary());
}

bool VoruzaPSDPreviewLayerNode::hasPixelMask() const
{
    return flag(dict_, kHasPixelMask);
}

bool VoruzaPSDPreviewLayerNode::pixelMaskEnabled() const
{
    return flag(dict_, kPixelMaskEnabled);
}

std::shared_ptr<VoruzaPSDRGBColor> VoruzaPSDPreviewLayerNode::solidFillColor() const
{
    // The class is asked first, so gradients, patterns and layers that are not fills answer null
    // whatever their colour entry holds.
    if (contentLayerClass() != VoruzaPSDPreviewFillClassSolidColor)
        return nullptr;
    return VoruzaPSDUtils::rgbColorFromPSDColorDict(entry(entry(dict_, kProperties).dictionary(), kColor).dictionary());
}

VoruzaPSDPreviewLayerNode::Ptr VoruzaPSDPreviewLayerNode::layerNodeWithLayer(const ns::Value& layerId) const
{
    return children_ ? VoruzaPSDPreviewFindLayer(*children_, layerId) : nullptr;
}

VoruzaPSDPreviewLayerNode::Ptr VoruzaPSDPreviewFindLayer(const std::vector<VoruzaPSDPreviewLayerNode::Ptr>& nodes,
                                                         const ns::Value& layerId)
{
    // Layers without a numeric id answer null for it, so a null id could otherwise match one of
    // them.
    if (layerId.isNull())
        return nullptr;
    for (const auto& node : nodes) {
        // A group is compared before its members and the first match wins, so of two layers with
        // the same id the earlier one is found.
        if (node->layerId() == layerId)
            return node;
        if (node->type() == VoruzaPSDPreviewLayerTypeGroup)
            if (auto found = node->layerNodeWithLayer(layerId))
                return found;
    }
    return nullptr;
}

// --- Comps ---

VoruzaPSDPreviewLayerComp::VoruzaPSDPreviewLayerComp(ns::DictionaryPtr dictionary) : dict_(std::move(dictionary)) {}

std::optional<std::string> VoruzaPSDPreviewLayerComp::name() const
{
    return text(dict_, kCompName);
}

ns::Value VoruzaPSDPreviewLayerComp::layerCompId() const
{
    return number(dict_, kCompId);
}

// --- Preview ---

VoruzaPSDPreview::Ptr VoruzaPSDPreview::psdPreviewFromFile(const std::string& path, const std::string& withName,
                                                           ns::ErrorPtr* withError)
{
    auto data = ns::Data::dataWithContentsOfFile(path, withError);
    if (!data)
        return nullptr;
    return psdPreviewFromData(data->view(), withName, withError);
}

VoruzaPSDPreview::Ptr VoruzaPSDPreview::psdPreviewFromData(std::string_view text, const std::string& withName,
                                                           ns::ErrorPtr* withError)
{
    // A layer at level k is an object 2k + 1 deep, its bounds and fill colour two more.
    bool truncated = false;
    // The root object is 1 deep, its children array 2 and a top layer 3. Level 256 sits at 513,
    // its properties at 514 and their colour at 515, the limit passed here. A layer object at
    // level 257 is also 515 deep, so addLayer still has to cut by level.
    auto value =
        ns::JSONSerialization::JSONObjectWithDataLimitingDepth(text, 2 * kMaxLayerDepth + 3, &truncated, withError);
    if (!value)
        return nullptr;
    if (truncated)
        ns::logError("PSD preview nested more than 256 levels deep; the deeper layers are left out");
    // A root that is not an object leaves the preview without a dictionary; it is still returned,
    // and its layer and comp lists answer none.
    return std::make_shared<VoruzaPSDPreview>(value->dictionary(), withName);
}

VoruzaPSDPreview::VoruzaPSDPreview(ns::DictionaryPtr dictionary, std::string withName)
    : dict_(std::move(dictionary)), name_(std::move(withName))
{
}

cg::Rect VoruzaPSDPreview::bounds() const
{
    return VoruzaPSDUtils::rectFromPSDBounds(entry(entry(dict_, kImgData).dictionary(), kBounds).dictionary());
}

ns::Value VoruzaPSDPreview::appliedLayerCompId() const
{
    return number(entry(dict_, kImgData).dictionary(), kAppliedComp);
}

const std::optional<std::vector<VoruzaPSDPreview::CompPtr>>& VoruzaPSDPreview::layerComps() const
{
    // None means there is no dictionary; a dictionary without comps gives an empty list. The list
    // is built once, so later calls answer the same comp objects.
    if (!compsBuilt_ && dict_) {
        compsBuilt_ = true;
        comps_.emplace();
        if (ns::ArrayPtr comps = entry(dict_, kLayerComps).array())
            for (const ns::Value& comp : *comps)
                if (ns::DictionaryPtr dict = comp.dictionary())
                    comps_->push_back(std::make_shared<VoruzaPSDPreviewLayerComp>(dict));
    }
    return comps_;
}

const std::optional<std::vector<VoruzaPSDPreview::LayerPtr>>& VoruzaPSDPreview::layerNodes() const
{
    if (!layersBuilt_ && dict_) {
        layersBuilt_ = true;
        layers_.emplace();
        bool logged = false;
        // The index and the logged flag run on across the top layers, so an index is unique in the
        // whole document and addLayer's depth message appears at most once per build.
        unsigned long index = 0;
        if (ns::ArrayPtr children = entry(dict_, kChildren).array())
            for (const ns::Value& child : *children)
                if (ns::DictionaryPtr dict = child.dictionary())
                    index = addLayer(dict, index, 1, *layers_, logged);
    }
    return layers_;
}

VoruzaPSDPreview::LayerPtr VoruzaPSDPreview::layerNodeWithLayer(const ns::Value& layerId) const
{
    const auto& layers = layerNodes();
    return layers ? VoruzaPSDPreviewFindLayer(*layers, layerId) : nullptr;
}

VoruzaPSDPreview::CompPtr VoruzaPSDPreview::getLayerComp(const ns::Value& compId) const
{
    const auto& comps = layerComps();
    if (!comps || compId.isNull())
        return nullptr;
    for (const auto& comp : *comps)
        if (comp->layerCompId() == compId)
            return comp;
    return nullptr;
}

bool VoruzaPSDPreview::layerIsVisible(const VoruzaPSDPreviewLayerNode& layer) const
{
    // Looks at this layer alone: one shown inside a hidden group passes, so a walk has to stop at
    // hidden groups itself.
    return layer.visible() && !VoruzaPSDRectIsEmpty(layer.bounds());
}

bool VoruzaPSDPreview::layerHasVisibleChildren(const VoruzaPSDPreviewLayerNode& layer, int ofTypes,
                                               VoruzaPSDRecursion recursion) const
{
    if (!layer.layerNodes())
        return false;
    for (const auto& member : *layer.layerNodes()) {
        if (member->type() != VoruzaPSDPreviewLayerTypeGroup) {
            if ((member->type() & ofTypes) && layerIsVisible(*member))
                return true;
            continue;
        }
        // A hidden group, or one with empty bounds, hides its members whatever their own flags
        // say.
        if (!layerIsVisible(*member))
            continue;
        // In a recursive check a visible group counts only through what it holds, even when the
        // group bit is asked for: a group holding just an empty group gives false. Otherwise its
        // members are not looked into and the group bit decides.
        if (recursion == VoruzaPSDRecursion::Recursive ? layerHasVisibleChildren(*member, ofTypes, recursion)
                                                       : (ofTypes & VoruzaPSDPreviewLayerTypeGroup) != 0)
            return true;
    }
    return false;
}
