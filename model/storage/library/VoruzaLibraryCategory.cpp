/*
 * Wraps a manifest node as a category and reads name and id straight from it, with no copy of its
 * own. The mutable class holds the same node through two pointers, so a name set through one is
 * what name() reads through the other.
 */
#include "model/storage/library/VoruzaLibraryCategory.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/UUID.h"

VoruzaLibraryCategory::VoruzaLibraryCategory(std::shared_ptr<VoruzaDCXManifestNode> node) : node_(std::move(node)) {}

std::shared_ptr<VoruzaLibraryCategory>
VoruzaLibraryCategory::initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node)
{
    return std::make_shared<VoruzaLibraryCategory>(std::move(node));
}

std::optional<std::string> VoruzaLibraryCategory::name() const
{
    return node_ ? node_->name() : std::nullopt;
}

std::optional<std::string> VoruzaLibraryCategory::categoryId() const
{
    return node_ ? node_->nodeId() : std::nullopt;
}

std::shared_ptr<VoruzaLibraryMutableCategory> VoruzaLibraryCategory::mutableCopy() const
{
    // Without a node there is no copy at all, rather than a category around nothing.
    return node_ ? VoruzaLibraryMutableCategory::initWithMutableManifestNode(node_->mutableCopy()) : nullptr;
}

// The base is initialised before the member, so it copies the pointer before the move empties it.
VoruzaLibraryMutableCategory::VoruzaLibraryMutableCategory(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
    : VoruzaLibraryCategory(node), mutableNode_(std::move(node))
{
}

std::shared_ptr<VoruzaLibraryMutableCategory>
VoruzaLibraryMutableCategory::initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
{
    return std::make_shared<VoruzaLibraryMutableCategory>(std::move(node));
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaLibraryMutableCategory::createManifestNodeWithName(const std::string& name)
{
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(name);
    // The id tells apart two categories of the same name.
    node->setNodeId(ns::UUID::create().UUIDString());
    return node;
}

std::shared_ptr<VoruzaLibraryMutableCategory> VoruzaLibraryMutableCategory::categoryWithName(const std::string& name)
{
    return initWithMutableManifestNode(createManifestNodeWithName(name));
}

void VoruzaLibraryMutableCategory::setName(const std::string& name)
{
    // Needs a node, unlike the readers above. The name is stored untrimmed.
    mutableNode_->setName(name);
}
