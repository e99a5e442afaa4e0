#include "model/storage/library/VoruzaLibraryRepresentation.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/UUID.h"

namespace {

std::optional<std::string> stringOf(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::string namespacedKey(const std::string& ns, const std::string& key)
{
    return ns + "#" + key;
}

} // namespace

std::shared_ptr<VoruzaLibraryRepresentation>
VoruzaLibraryRepresentation::initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node)
{
    auto representation = std::make_shared<VoruzaLibraryRepresentation>();
    representation->node_ = std::move(node);
    return representation;
}

std::shared_ptr<VoruzaLibraryRepresentation>
VoruzaLibraryRepresentation::initWithComponent(std::shared_ptr<VoruzaDCXComponent> component)
{
    auto representation = std::make_shared<VoruzaLibraryRepresentation>();
    representation->setComponent(std::move(component));
    return representation;
}

void VoruzaLibraryRepresentation::setComponent(std::shared_ptr<VoruzaDCXComponent> component)
{
    component_ = std::move(component);
    node_.reset();
}

ns::Value VoruzaLibraryRepresentation::rawValue(const std::string& key) const
{
    if (node_)
        return node_->valueForKey(key);
    if (component_)
        return component_->valueForKey(key);
    return {};
}

std::optional<std::string> VoruzaLibraryRepresentation::representationId() const
{
    if (node_)
        return node_->nodeId();
    return component_ ? component_->componentId() : std::nullopt;
}

std::optional<std::string> VoruzaLibraryRepresentation::type() const
{
    if (node_)
        return node_->type();
    return component_ ? component_->type() : std::nullopt;
}

std::optional<std::string> VoruzaLibraryRepresentation::relationship() const
{
    if (node_) {
        if (auto current = stringOf(node_->valueForKey(VoruzaLibraryCompositeRepresentationRelationshipKey)))
            return current;
        return stringOf(node_->valueForKey(VoruzaLibraryCompositeRepresentationOlderRelationshipKey));
    }
    return component_ ? component_->relationship() : std::nullopt;
}

ns::Value VoruzaLibraryRepresentation::width() const
{
    if (node_)
        return node_->valueForKey(VoruzaLibraryCompositeRepresentationWidthKey);
    return component_ ? component_->width() : ns::Value();
}

ns::Value VoruzaLibraryRepresentation::height() const
{
    if (node_)
        return node_->valueForKey(VoruzaLibraryCompositeRepresentationHeightKey);
    return component_ ? component_->height() : ns::Value();
}

std::optional<std::string> VoruzaLibraryRepresentation::md5() const
{
    return component_ ? component_->md5() : std::nullopt;
}

bool VoruzaLibraryRepresentation::isFullSize() const
{
    const ns::Value flag = rawValue(VoruzaLibraryCompositeRepresentationFullSizeKey);
    return (flag.isBool() || flag.isNumber()) && flag.boolValue();
}

ns::Value VoruzaLibraryRepresentation::valueForKey(const std::string& key,
                                                   const std::optional<std::string>& forNamespace) const
{
    if (!forNamespace)
        return {};
    return rawValue(namespacedKey(*forNamespace, key));
}

bool VoruzaLibraryRepresentation::isCompatibleType(const std::string& contentType) const
{
    auto own = type();
    return own && VoruzaLibraryUtils::isCompatibleType(contentType, *own);
}

std::shared_ptr<VoruzaLibraryMutableRepresentation> VoruzaLibraryRepresentation::mutableCopy() const
{
    if (node_)
        return VoruzaLibraryMutableRepresentation::initWithMutableManifestNode(node_->mutableCopy());
    if (component_)
        return VoruzaLibraryMutableRepresentation::initWithMutableComponent(component_->mutableCopy());
    return nullptr;
}

std::shared_ptr<VoruzaLibraryMutableRepresentation>
VoruzaLibraryMutableRepresentation::initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
{
    auto representation = std::make_shared<VoruzaLibraryMutableRepresentation>();
    representation->node_ = node;
    representation->mutableNode_ = std::move(node);
    return representation;
}

std::shared_ptr<VoruzaLibraryMutableRepresentation>
VoruzaLibraryMutableRepresentation::initWithMutableComponent(std::shared_ptr<VoruzaDCXMutableComponent> component)
{
    auto representation = std::make_shared<VoruzaLibraryMutableRepresentation>();
    representation->component_ = component;
    representation->mutableComponent_ = std::move(component);
    return representation;
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaLibraryMutableRepresentation::createManifestNodeWithContentType(const std::string& contentType)
{
    auto node = VoruzaDCXMutableManifestNode::nodeWithId(ns::UUID::create().UUIDString());
    node->setType(contentType);
    return node;
}

std::shared_ptr<VoruzaDCXMutableComponent>
VoruzaLibraryMutableRepresentation::createComponentWithContentType(const std::string& contentType,
                                                                   const std::string& andFilePath)
{
    const std::string componentId = ns::UUID::create().UUIDString();
    const std::string componentPath = componentId + "." + ns::path::extension(andFilePath);
    return VoruzaDCXMutableComponent::createWithId(componentId, componentPath, std::nullopt, contentType, nullptr,
                                                   std::string("modified"));
}

std::shared_ptr<VoruzaLibraryMutableRepresentation>
VoruzaLibraryMutableRepresentation::representationWithContentType(const std::string& contentType,
                                                                  const std::string& andRelationship)
{
    auto representation = initWithMutableManifestNode(createManifestNodeWithContentType(contentType));
    representation->setRelationship(andRelationship);
    return representation;
}

std::shared_ptr<VoruzaLibraryMutableRepresentation> VoruzaLibraryMutableRepresentation::representationWithFilePath(
    const std::string& filePath, const std::string& contentType, const std::string& andRelationship)
{
    auto representation = initWithMutableComponent(createComponentWithContentType(contentType, filePath));
    representation->filePath_ = filePath;
    representation->setRelationship(andRelationship);
    return representation;
}

std::shared_ptr<VoruzaLibraryMutableRepresentation> VoruzaLibraryMutableRepresentation::representationWithSourceHref(
    const std::string& sourceHref, const std::string& contentType, const std::string& andRelationship)
{
    auto representation = initWithMutableComponent(createComponentWithContentType(contentType, sourceHref));
    representation->sourceHref_ = sourceHref;
    representation->setRelationship(andRelationship);
    return representation;
}

void VoruzaLibraryMutableRepresentation::storeValue(const ns::Value& value, const std::string& key)
{
    if (mutableNode_)
        mutableNode_->setValue(value, key);
    else if (mutableComponent_)
        mutableComponent_->setValue(value, key);
}

void VoruzaLibraryMutableRepresentation::setRelationship(const std::string& relationship)
{
    if (mutableNode_)
        mutableNode_->setValue(relationship, VoruzaLibraryCompositeRepresentationRelationshipKey);
    else if (mutableComponent_)
        mutableComponent_->setRelationship(relationship);
}

void VoruzaLibraryMutableRepresentation::setFullSize(bool fullSize)
{
    storeValue(fullSize, VoruzaLibraryCompositeRepresentationFullSizeKey);
}

void VoruzaLibraryMutableRepresentation::setWidth(const ns::Value& width)
{
    if (mutableNode_)
        mutableNode_->setValue(width, VoruzaLibraryCompositeRepresentationWidthKey);
    else if (mutableComponent_)
        mutableComponent_->setWidth(width);
}

void VoruzaLibraryMutableRepresentation::setHeight(const ns::Value& height)
{
    if (mutableNode_)
        mutableNode_->setValue(height, VoruzaLibraryCompositeRepresentationHeightKey);
    else if (mutableComponent_)
        mutableComponent_->setHeight(height);
}

bool VoruzaLibraryMutableRepresentation::setValue(const ns::Value& value, const std::string& forKey,
                                                  const std::optional<std::string>& forNamespace,
                                                  ns::ErrorPtr* andError)
{
    if (!forNamespace)
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorNoNamespace);
    if (*forNamespace == VoruzaLibraryNamespace)
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorReservedNamespace);
    storeValue(value, namespacedKey(*forNamespace, forKey));
    return true;
}
