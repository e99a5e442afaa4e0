/*
 * Writes changes to a layered document through a second, writable reference to the branch that the
 * base class reads. A layer edit prepares a manifest node, hands it to the branch to add, insert
 * or update, and wraps a copy of what the branch returns, so callers should go on with that
 * result. An image takes two steps: the file is stored as a component, then its bounds go into the
 * layer's node. The setters keep both references in step, and an edit that needs the writable one
 * throws when it is unset.
 */
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"

#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>

namespace {

// "7" for the layer id 7, as a number is written into a file name.
std::string layerIdText(const ns::Value& id)
{
    // A floating-point id without a fraction is written like an integer: 7.0 gives "7", while 7.5
    // goes to description().
    if (id.isInteger() || (id.isNumber() && id.doubleValue() == double(id.integerValue())))
        return std::to_string(id.integerValue());
    return id.description();
}

bool copies(VoruzaPSDFileHandoff handoff)
{
    return handoff == VoruzaPSDFileHandoff::Copy;
}

} // namespace

// The base class is initialised before the member, so it receives a copy of the pointer before the
// move empties the parameter. Both references then name the same branch.
VoruzaPSDCompositeMutableBranch::VoruzaPSDCompositeMutableBranch(
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch)
    : VoruzaPSDCompositeBranch(branch), mutableBranch_(std::move(branch))
{
}

VoruzaPSDCompositeMutableBranch::MutablePtr VoruzaPSDCompositeMutableBranch::psdCompositeBranchWithMutableDCXBranch(
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch)
{
    return std::make_shared<VoruzaPSDCompositeMutableBranch>(std::move(branch));
}

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaPSDCompositeMutableBranch::mutableDcxBranch() const
{
    std::lock_guard lock(mutableMutex_);
    return mutableBranch_;
}

void VoruzaPSDCompositeMutableBranch::setDcxBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch)
{
    // For a branch that is not mutable the cast gives null, and this call clears both references.
    // The base setter below then restores the reading one alone, so reads work while edits throw.
    setMutableDcxBranch(std::dynamic_pointer_cast<VoruzaDCXCompositeMutableBranch>(branch));
    if (!mutableDcxBranch())
        VoruzaPSDCompositeBranch::setDcxBranch(std::move(branch));
}

void VoruzaPSDCompositeMutableBranch::setMutableDcxBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch)
{
    // The qualified call matters: an unqualified one would reach the override above, which calls
    // this method again without end. The base's lock is released before mutableMutex_ is taken, so
    // the two are not held together.
    VoruzaPSDCompositeBranch::setDcxBranch(branch);
    std::lock_guard lock(mutableMutex_);
    mutableBranch_ = std::move(branch);
}

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaPSDCompositeMutableBranch::requireBranch() const
{
    auto branch = mutableDcxBranch();
    if (!branch)
        throw ns::InternalInconsistencyException("The PSD composite has no current branch");
    return branch;
}

void VoruzaPSDCompositeMutableBranch::setName(const std::optional<std::string>& name)
{
    requireBranch()->setName(name);
}

void VoruzaPSDCompositeMutableBranch::setBounds(const cg::Rect& bounds)
{
    requireBranch()->setValue(VoruzaPSDUtils::boundsFromRect(bounds), VoruzaPSDCompositePSDBoundsKey);
}

// A null comp and a comp without an id both remove the key, after which appliedLayerComp() gives
// null. The id is not checked against the comps in the branch.
void VoruzaPSDCompositeMutableBranch::setAppliedLayerComp(const VoruzaPSDLayerComp* comp)
{
    ns::Value id = comp ? comp->compId() : ns::Value();
    if (id.isNull())
        requireBranch()->removeValueForKey(VoruzaPSDCompositeAppliedLayerCompKey);
    else
        requireBranch()->setValue(id, VoruzaPSDCompositeAppliedLayerCompKey);
}

VoruzaPSDCompositeBranch::NodePtr VoruzaPSDCompositeMutableBranch::rootNodeWithId(const char* nodeId,
                                                                                  CreateIfNecessary create)
{
    auto branch = requireBranch();
    if (NodePtr node = branch->getChildWithId(nodeId))
        return node;
    if (create == CreateIfNecessary::No)
        return nullptr;
    // Reached only when no node has this id, so repeated calls do not add a second root. No error
    // is passed on; the caller sees only the returned pointer.
    return branch->addChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string(nodeId)), nullptr, nullptr);
}

VoruzaPSDCompositeBranch::NodePtr
VoruzaPSDCompositeMutableBranch::getLayersRootNodeCreateIfNecessary(CreateIfNecessary create)
{
    return rootNodeWithId(VoruzaPSDCompositeLayersNodeId, create);
}

VoruzaPSDCompositeBranch::NodePtr
VoruzaPSDCompositeMutableBranch::getLayerCompsRootNodeCreateIfNecessary(CreateIfNecessary create)
{
    return rootNodeWithId(VoruzaPSDCompositeLayerCompsNodeId, create);
}

// Finds the highest id in use below the layers node and answers one above it. With a pixel layer 5
// and a group 7, the group counts as 8, so the answer is 9. Nothing is reserved: two calls with no
// insertion between them give the same number.
unsigned long VoruzaPSDCompositeMutableBranch::nextLayerId() const
{
    auto branch = mutableDcxBranch();
    NodePtr root = getLayersRootNode();
    std::uint64_t highest = 0;
    if (branch && root) {
        // Iterative, so a manifest nested deep from outside cannot exhaust the stack.
        // Each node once: ids from outside may repeat an ancestor's and close a loop.
        std::vector<NodePtr> pending{root};
        Seen seen{root.get()};
        while (!pending.empty()) {
            NodePtr node = pending.back();
            pending.pop_back();
            for (const auto& child : branch->getChildrenOf(node)) {
                if (!seen.insert(child.get()).second)
                    continue;
                VoruzaPSDLayerNode layer(child);
                ns::Value id = layer.layerId();
                if (!id.isNull()) {
                    // Zero and negative ids count as 0, so they are never converted to an unsigned
                    // number.
                    std::uint64_t value = id.doubleValue() > 0 ? id.unsignedValue() : 0;
                    if (layer.type() == VoruzaPSDLayerTypeGroup)
                        ++value;
                    highest = std::max(highest, value);
                }
                // Done for nodes without an id as well, since their descendants may carry ids that
                // must not be given out again.
                pending.push_back(child);
            }
        }
    }
    // A highest value of 0 or 1 gives 3, and so does 2 through the addition, so new ids start at 3
    // even in an empty document or without a branch.
    return highest < 2 ? 3 : (unsigned long)(highest + 1);
}

// A node that is already mutable is renumbered in place, so other holders of it see the new ids;
// an immutable one is copied, and null starts an empty node. The number goes into both the layer
// id and the node id, for example 9 and "layer-9". It stays unique only if the node is inserted
// before the next id is requested.
std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaPSDCompositeMutableBranch::assignUniqueLayerIdTo(const NodePtr& node)
{
    auto mutableNode = std::dynamic_pointer_cast<VoruzaDCXMutableManifestNode>(node);
    if (!mutableNode)
        mutableNode = node ? node->mutableCopy() : std::make_shared<VoruzaDCXMutableManifestNode>();
    unsigned long id = nextLayerId();
    mutableNode->setValue(id, VoruzaPSDCompositeLayerIdKey);
    mutableNode->setNodeId("layer-" + std::to_string(id));
    return mutableNode;
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::insert(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent,
                                        std::optional<unsigned long> atIndex)
{
    // Checked first, so a wrong parent is refused before the layer is renumbered or the layers
    // node is created.
    if (toParent && toParent->type() != VoruzaPSDLayerTypeGroup)
        throw ns::InvalidArgumentException("Parent must be a layer group");
    auto branch = requireBranch();
    // The layer passed in has its own node renumbered here, even if it already had an id.
    // Inserting the same layer again therefore asks for another id.
    auto node = assignUniqueLayerIdTo(layer.mutableNode());
    NodePtr parent = toParent ? toParent->node() : getLayersRootNodeCreateIfNecessary(CreateIfNecessary::Yes);
    NodePtr inserted =
        atIndex ? branch->insertChild(node, parent, *atIndex, nullptr) : branch->addChild(node, parent, nullptr);
    return inserted ? makeMutableLayerNodeFromManifestNode(inserted) : nullptr;
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::addLayer(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent)
{
    return insert(layer, toParent, std::nullopt);
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::insertLayer(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent,
                                             unsigned long atIndex)
{
    return insert(layer, toParent, atIndex);
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::updateLayer(const VoruzaPSDLayerNode& layer)
{
    auto branch = requireBranch();
    // A mutable layer supplies its own node, and the bounds corrections below are made in that
    // node. Any other layer is copied first and stays as it was.
    auto given = dynamic_cast<const VoruzaPSDMutableLayerNode*>(&layer);
    std::shared_ptr<VoruzaDCXMutableManifestNode> node =
        given ? given->mutableNode() : (layer.node() ? layer.node()->mutableCopy() : nullptr);
    if (!node)
        return nullptr;
    VoruzaPSDMutableLayerNode updated(node);
    std::optional<std::string> nodeId = node->nodeId();
    // The stored counterpart is found by node id. When there is none, this wraps a null node,
    // which is why the pixel test below checks the node and its dictionary first.
    VoruzaPSDLayerNode stored(nodeId ? branch->getChildWithId(*nodeId) : nullptr);
    bool storedHasPixels = stored.node() && stored.node()->dict() &&
                           stored.node()->dict()->containsKey(VoruzaPSDCompositeLayerPixelsDataKey);
    // Both refusals come before the first setValue(), so an exception leaves the given node as
    // well as the branch unchanged.
    if (stored.hasPixelMask() && !updated.hasPixelMask())
        throw ns::InvalidArgumentException("Overwriting a layer node that has a pixel mask with one that doesn't.");
    if (storedHasPixels && !node->dict()->containsKey(VoruzaPSDCompositeLayerPixelsDataKey))
        throw ns::InvalidArgumentException("Overwriting a layer node that has pixels with one that doesn't.");
    // The stored components own the image sizes; only the origins follow the new node.
    if (stored.hasPixelMask()) {
        // The size comes from the stored layer and the origin from the new one. With a stored mask
        // of 40 by 30 and a new node that says 99 by 99 at (10, 5), the record becomes 40 by 30 at
        // (10, 5).
        cg::Rect size = stored.pixelMaskBounds();
        auto mask = node->dict()->objectForKey(VoruzaPSDCompositeLayerMaskDataKey).dictionary();
        // The record is deep-copied before its bounds are replaced, so other holders of the
        // dictionary are not changed and the other keys of the record are kept.
        auto record = mask ? mask->deepCopy() : ns::Dictionary::create();
        cg::Point origin = updated.pixelMaskBounds().origin;
        record->setObject(VoruzaPSDUtils::boundsFromRect({origin.x, origin.y, size.size.width, size.size.height}),
                          VoruzaPSDCompositeLayerMaskBoundsKey);
        node->setValue(record, VoruzaPSDCompositeLayerMaskDataKey);
    }
    if (storedHasPixels) {
        cg::Rect size = stored.pixelLayerBounds();
        auto pixels = node->dict()->objectForKey(VoruzaPSDCompositeLayerPixelsDataKey).dictionary();
        auto record = pixels ? pixels->deepCopy() : ns::Dictionary::create();
        cg::Point origin = updated.pixelLayerBounds().origin;
        record->setObject(VoruzaPSDUtils::boundsFromRect({origin.x, origin.y, size.size.width, size.size.height}),
                          VoruzaPSDCompositeLayerPixelsBoundsKey);
        node->setValue(record, VoruzaPSDCompositeLayerPixelsDataKey);
    }
    // No error is collected here, so a failed update shows only as a null result.
    NodePtr result = branch->updateChild(node, nullptr);
    return result ? makeMutableLayerNodeFromManifestNode(result) : nullptr;
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::removeLayer(const VoruzaPSDLayerNode& layer)
{
    // A layer without a node gives null before a branch is required, so this case does not throw.
    NodePtr removed = layer.node() ? requireBranch()->removeChild(layer.node()) : nullptr;
    return removed ? makeMutableLayerNodeFromManifestNode(removed) : nullptr;
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeMutableBranch::updateLayerComp(const VoruzaPSDLayerComp& comp)
{
    if (!comp.node())
        return nullptr;
    NodePtr stored = requireBranch()->updateChild(comp.node(), nullptr);
    return stored ? makeLayerCompFromManifestNode(stored) : nullptr;
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeMutableBranch::removeLayerComp(const VoruzaPSDLayerComp& comp)
{
    NodePtr removed = comp.node() ? requireBranch()->removeChild(comp.node()) : nullptr;
    return removed ? makeLayerCompFromManifestNode(removed) : nullptr;
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeMutableBranch::addLayerComp(const VoruzaPSDLayerComp&)
{
    throw ns::GenericNamedException("NSGenericException", "Not yet implemented.");
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeMutableBranch::insertLayerComp(const VoruzaPSDLayerComp&,
                                                                                   unsigned long)
{
    throw ns::GenericNamedException("NSGenericException", "Not yet implemented.");
}

// Shared by pixels and masks, which differ in the names passed in. For layer id 7 with node id
// "layer-7", pixels use component id "layer-7-pixels" and path "layer7.png", and a mask uses
// "layer-7-mask" and "layer7Mask.png". pathFormat is simply appended; it is not a format string.
VoruzaPSDCompositeMutableBranch::MutableLayerPtr VoruzaPSDCompositeMutableBranch::updateImageOf(
    const VoruzaPSDLayerNode& layer, cg::Point origin, const std::string& file, VoruzaPSDFileHandoff handoff,
    const char* idSuffix, const char* relationship, const char* pathFormat, const char* recordKey,
    const char* boundsKey, ns::ErrorPtr* replaceError, ns::ErrorPtr* withError)
{
    if (!layer.node())
        return nullptr;
    std::string nodeId = layer.node()->nodeId().value_or("");
    std::string path = "layer" + layerIdText(layer.layerId()) + pathFormat;
    cg::Size size;
    // This must come before the node is written: it checks the file and supplies the size for the
    // bounds. On failure the layer's node has not been touched.
    if (!addOrUpdateComponentOf(layer, nodeId + idSuffix, relationship, path, file, handoff, &size, withError))
        return nullptr;
    // The written node is a copy of the layer passed in, so other edits in that layer are stored
    // too. A 640 by 480 image at origin (12, 8) gives the bounds (12, 8, 640, 480), and the other
    // keys of the record stay.
    auto node = layer.node()->mutableCopy();
    auto stored = node->dict()->objectForKey(recordKey).dictionary();
    auto record = stored ? stored->deepCopy() : ns::Dictionary::create();
    record->setObject(VoruzaPSDUtils::boundsFromRect({origin.x, origin.y, size.width, size.height}), boundsKey);
    node->setValue(record, recordKey);
    NodePtr result = requireBranch()->updateChild(node, replaceError);
    return result ? makeMutableLayerNodeFromManifestNode(result) : nullptr;
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::updatePixelsOf(const VoruzaPSDLayerNode& layer, cg::Point withOrigin,
                                                const std::string& fromFile, VoruzaPSDFileHandoff handoff,
                                                ns::ErrorPtr* withError)
{
    if (layer.type() != VoruzaPSDLayerTypePixels)
        throw ns::InvalidArgumentException("Layer must be a pixel layer");
    // The null argument is replaceError: if the component is stored but the node update fails, the
    // caller gets null without an error. updateMaskOf() passes its error pointer for both steps.
    return updateImageOf(layer, withOrigin, fromFile, handoff, "-pixels", VoruzaPSDCompositeLayerPixelsRelKey, ".png",
                         VoruzaPSDCompositeLayerPixelsDataKey, VoruzaPSDCompositeLayerPixelsBoundsKey, nullptr,
                         withError);
}

VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::updateMaskOf(const VoruzaPSDLayerNode& layer, cg::Point withOrigin,
                                              const std::string& fromFile, VoruzaPSDFileHandoff handoff,
                                              ns::ErrorPtr* withError)
{
    return updateImageOf(layer, withOrigin, fromFile, handoff, "-mask", VoruzaPSDCompositeLayerMaskRelKey, "Mask.png",
                         VoruzaPSDCompositeLayerMaskDataKey, VoruzaPSDCompositeLayerMaskBoundsKey, withError,
                         withError);
}

// Removes both traces of a mask, the component and the record in the node; the record goes even if
// no component is found. The branch is updated directly because updateLayer() refuses a node that
// drops its mask.
VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::removeMaskOf(const VoruzaPSDLayerNode& layer)
{
    auto branch = requireBranch();
    if (!layer.node())
        return nullptr;
    if (ComponentPtr mask = getComponentOf(layer.node(), VoruzaPSDCompositeLayerMaskRelKey))
        branch->removeComponent(mask);
    auto node = layer.node()->mutableCopy();
    node->removeValueForKey(VoruzaPSDCompositeLayerMaskDataKey);
    NodePtr result = branch->updateChild(node, nullptr);
    return result ? makeMutableLayerNodeFromManifestNode(result) : nullptr;
}

// The copy keeps later edits to the layer out of the node it came from. Null gives a layer over an
// empty node, not a null layer, so callers that report failure as null test the node first.
VoruzaPSDCompositeMutableBranch::MutableLayerPtr
VoruzaPSDCompositeMutableBranch::makeMutableLayerNodeFromManifestNode(const NodePtr& node) const
{
    return std::make_shared<VoruzaPSDMutableLayerNode>(node ? node->mutableCopy()
                                                            : std::make_shared<VoruzaDCXMutableManifestNode>());
}

VoruzaPSDCompositeBranch::ComponentPtr
VoruzaPSDCompositeMutableBranch::addOrUpdateComponentOf(const VoruzaPSDLayerNode& layer, const std::string& withId,
                                                        const std::string& andRelationship, const std::string& andPath,
                                                        const std::string& fromFile, VoruzaPSDFileHandoff handoff,
                                                        cg::Size* bitmapDimensions, ns::ErrorPtr* withError)
{
    auto branch = requireBranch();
    // Without the out-parameter the file is not read here, so its format goes unchecked.
    if (bitmapDimensions) {
        try {
            std::vector<std::uint8_t> bytes = cg::readFileBytes(fromFile);
            // The type is tested before decoding, so an image in another format is refused even if
            // decodeImage() could read it.
            if (cg::detectImageType(bytes.data(), bytes.size()) != cg::ImageType::PNG)
                throw cg::ImageError(cg::ImageError::Kind::Unsupported, "not a PNG image");
            // Decoding the whole image, not just recognising its type, means that a damaged PNG is
            // caught before the branch changes.
            cg::Image image = cg::decodeImage(bytes);
            *bitmapDimensions = {double(image.width()), double(image.height())};
        } catch (const std::exception& e) {
            // The caller learns of it through the asset error; nothing has been changed yet.
            if (withError)
                *withError = VoruzaStorageErrorUtils::ErrorWithCode(
                    VoruzaAssetErrorFileReadFailure, VoruzaAssetErrorDomain,
                    "Could not read the PNG image " + fromFile + ": " + e.what());
            return nullptr;
        }
    }
    // A node keeps one component per relationship when edited this way: an existing one gets the
    // new file, and withId and andPath are then ignored. They matter only when the component is
    // first added.
    if (ComponentPtr existing = getComponentOf(layer.node(), andRelationship))
        return branch->updateComponent(existing, fromFile, copies(handoff), withError);
    return branch->addComponent(withId, withId, std::string(VoruzaPSDCompositeComponentType), andRelationship, andPath,
                                layer.node(), fromFile, copies(handoff), std::nullopt, withError);
}
