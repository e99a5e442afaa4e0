#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

using voruzadcx::setOrRemove;
using voruzadcx::stringForKey;

namespace {

bool isReservedNodeKey(const std::string& key)
{
    return key == VoruzaDCXChildrenManifestKey || key == VoruzaDCXComponentsManifestKey;
}

[[noreturn]] void raiseReserved(const std::string& key)
{
    ns::raise(ns::kInvalidArgumentException, "The key %@ is a reserved key for a VoruzaDCXManifestNode.", {key});
}

} // namespace

VoruzaDCXManifestNode::VoruzaDCXManifestNode(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> manifest,
                                             std::string parentPath)
    : dict_(dictionary ? std::move(dictionary) : ns::Dictionary::create()), manifest_(std::move(manifest)),
      parentPath_(std::move(parentPath))
{
}

std::shared_ptr<VoruzaDCXManifestNode>
VoruzaDCXManifestNode::nodeFromDictionary(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> andManifest,
                                          std::string withParentPath)
{
    return std::make_shared<VoruzaDCXManifestNode>(std::move(dictionary), std::move(andManifest),
                                                   std::move(withParentPath));
}

std::optional<std::string> VoruzaDCXManifestNode::nodeId() const
{
    return stringForKey(*dict_, VoruzaDCXIdManifestKey);
}

std::optional<std::string> VoruzaDCXManifestNode::name() const
{
    return stringForKey(*dict_, VoruzaDCXNameManifestKey);
}

std::optional<std::string> VoruzaDCXManifestNode::type() const
{
    return stringForKey(*dict_, VoruzaDCXTypeManifestKey);
}

std::optional<std::string> VoruzaDCXManifestNode::path() const
{
    if (isRoot_)
        return std::string("/");
    return stringForKey(*dict_, VoruzaDCXPathManifestKey);
}

std::optional<std::string> VoruzaDCXManifestNode::absolutePath() const
{
    std::optional<std::string> p = path();
    if (!p)
        return std::nullopt;
    return ns::path::appendingComponent(parentPath_, *p);
}

ns::Value VoruzaDCXManifestNode::valueForKey(const std::string& key) const
{
    if (isReservedNodeKey(key))
        raiseReserved(key);
    return dict_->objectForKey(key);
}

long VoruzaDCXManifestNode::absoluteIndex() const
{
    auto manifest = manifest_.lock();
    return manifest ? manifest->absoluteIndexOf(*this) : VoruzaDCXNotFound;
}

std::shared_ptr<VoruzaDCXMutableManifestNode> VoruzaDCXManifestNode::mutableCopy() const
{
    auto copy = ns::Dictionary::create();
    for (const auto& [key, value] : *dict_) {
        if (isReservedNodeKey(key))
            continue;
        if (value.isDictionary())
            copy->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(value.dictionary()), key);
        else if (value.isArray())
            copy->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfArray(value.array()), key);
        else
            copy->setObject(value, key);
    }
    // A mutable node's parent path is the manifest's to give when it stores the node.
    bool fromView = dynamic_cast<const VoruzaDCXMutableManifestNode*>(this) == nullptr;
    auto node = VoruzaDCXMutableManifestNode::createWithDictionary(copy, fromView ? parentPath_ : std::string());
    node->setIsRoot(isRoot_);
    return node;
}

std::string VoruzaDCXManifestNode::description() const
{
    return "<VoruzaDCXManifestNode id=" + voruzadcx::orNull(nodeId()) + " path=" + voruzadcx::orNull(path()) +
           " parentPath=" + parentPath_ + ">";
}

VoruzaDCXMutableManifestNode::VoruzaDCXMutableManifestNode()
    : VoruzaDCXManifestNode(ns::Dictionary::create(), {}, std::string())
{
}

VoruzaDCXMutableManifestNode::VoruzaDCXMutableManifestNode(ns::DictionaryPtr dictionary, std::string withParentPath)
    : VoruzaDCXManifestNode(std::move(dictionary), {}, std::move(withParentPath))
{
}

std::shared_ptr<VoruzaDCXMutableManifestNode> VoruzaDCXMutableManifestNode::create()
{
    return std::make_shared<VoruzaDCXMutableManifestNode>();
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::createWithId(const std::optional<std::string>& nodeId,
                                           const std::optional<std::string>& name)
{
    auto node = create();
    node->dict_->setObject(nodeId ? *nodeId : VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
    if (name)
        node->dict_->setObject(*name, VoruzaDCXNameManifestKey);
    return node;
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::nodeWithName(const std::optional<std::string>& name)
{
    return createWithId(std::nullopt, name);
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::nodeWithId(const std::optional<std::string>& nodeId)
{
    return createWithId(nodeId, std::nullopt);
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::nodeWithType(const std::optional<std::string>& type,
                                           const std::optional<std::string>& path,
                                           const std::optional<std::string>& name)
{
    auto node = create();
    node->dict_->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
    if (type)
        node->dict_->setObject(*type, VoruzaDCXTypeManifestKey);
    if (name)
        node->dict_->setObject(*name, VoruzaDCXNameManifestKey);
    if (path)
        node->dict_->setObject(*path, VoruzaDCXPathManifestKey);
    return node;
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::createWithDictionary(ns::DictionaryPtr dictionary, std::string withParentPath)
{
    return std::make_shared<VoruzaDCXMutableManifestNode>(std::move(dictionary), std::move(withParentPath));
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaDCXMutableManifestNode::rootNodeFromDict(ns::DictionaryPtr dictionary,
                                               std::weak_ptr<VoruzaDCXManifest> andManifest)
{
    auto node = createWithDictionary(std::move(dictionary), std::string());
    node->manifest_ = std::move(andManifest);
    node->isRoot_ = true;
    return node;
}

void VoruzaDCXMutableManifestNode::setName(const std::optional<std::string>& name)
{
    setOrRemove(*dict_, VoruzaDCXNameManifestKey, name);
}

void VoruzaDCXMutableManifestNode::setType(const std::optional<std::string>& type)
{
    setOrRemove(*dict_, VoruzaDCXTypeManifestKey, type);
}

void VoruzaDCXMutableManifestNode::setNodeId(const std::optional<std::string>& nodeId)
{
    setOrRemove(*dict_, VoruzaDCXIdManifestKey, nodeId);
}

void VoruzaDCXMutableManifestNode::setPath(const std::optional<std::string>& path)
{
    if (isRoot_)
        ns::raise(ns::kInternalInconsistencyException, "You cannot modify the path property of the root node.");
    setOrRemove(*dict_, VoruzaDCXPathManifestKey, path);
}

void VoruzaDCXMutableManifestNode::setValue(ns::Value value, const std::string& forKey)
{
    if (isReservedNodeKey(forKey) || forKey == VoruzaDCXPathManifestKey)
        raiseReserved(forKey);
    dict_->setObject(std::move(value), forKey);
}

void VoruzaDCXMutableManifestNode::removeValueForKey(const std::string& key)
{
    if (isReservedNodeKey(key) || key == VoruzaDCXPathManifestKey)
        raiseReserved(key);
    dict_->removeObjectForKey(key);
}
