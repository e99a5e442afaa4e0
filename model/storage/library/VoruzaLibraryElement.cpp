/*
 * Reads and edits the manifest node behind a library element. The read side keeps no copies: each
 * getter asks the node and falls back to an empty text, zero or none when the node or the value is
 * missing. The editable side holds the same node through a second, mutable pointer, so an edit
 * shows at once in the inherited getters. Edits do not touch the modification time by themselves;
 * a caller that wants it moved calls updateModified() as well.
 */
#include "model/storage/library/VoruzaLibraryElement.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/objects/UUID.h"

namespace {

// Turns a stored stamp in milliseconds into seconds, keeping the fraction: 2500 becomes 2.5. A
// missing stamp or one that is not a number gives 0, which callers read as not stamped.
double elementSecondsOf(const ns::Value& stamp)
{
    return stamp.isNumber() ? stamp.doubleValue() / 1000.0 : 0.0;
}

} // namespace

VoruzaLibraryElement::VoruzaLibraryElement(std::shared_ptr<VoruzaDCXManifestNode> node) : node_(std::move(node)) {}

// A null node is accepted here; the element then answers with the empty defaults and mutableCopy()
// gives null.
std::shared_ptr<VoruzaLibraryElement>
VoruzaLibraryElement::initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node)
{
    return std::make_shared<VoruzaLibraryElement>(std::move(node));
}

std::string VoruzaLibraryElement::type() const
{
    return node_ ? node_->type().value_or("") : "";
}

std::string VoruzaLibraryElement::name() const
{
    return node_ ? node_->name().value_or("") : "";
}

std::string VoruzaLibraryElement::elementId() const
{
    return node_ ? node_->nodeId().value_or("") : "";
}

double VoruzaLibraryElement::created() const
{
    return node_ ? elementSecondsOf(node_->valueForKey(VoruzaLibraryCompositeCreatedKey)) : 0.0;
}

double VoruzaLibraryElement::modified() const
{
    return node_ ? elementSecondsOf(node_->valueForKey(VoruzaLibraryCompositeModifiedKey)) : 0.0;
}

std::optional<std::string> VoruzaLibraryElement::categoryId() const
{
    if (!node_)
        return std::nullopt;
    // The value stays in a local because the text is reached through a pointer obtained from it;
    // the caller gets its own copy. A category that is not a text counts as none.
    const ns::Value value = node_->valueForKey(VoruzaLibraryCompositeCategoryKey);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::shared_ptr<VoruzaLibraryMutableElement> VoruzaLibraryElement::mutableCopy() const
{
    if (!node_)
        return nullptr;
    return VoruzaLibraryMutableElement::initWithMutableManifestNode(node_->mutableCopy());
}

// The base is initialised first and takes a copy of the pointer, so moving the argument into
// mutableNode_ afterwards is fine. Both members then refer to one node.
VoruzaLibraryMutableElement::VoruzaLibraryMutableElement(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
    : VoruzaLibraryElement(node), mutableNode_(std::move(node))
{
}

std::shared_ptr<VoruzaLibraryMutableElement>
VoruzaLibraryMutableElement::initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
{
    return std::make_shared<VoruzaLibraryMutableElement>(std::move(node));
}

std::shared_ptr<VoruzaDCXMutableManifestNode>
VoruzaLibraryMutableElement::createManifestNodeWithName(const std::string& name, const std::string& type)
{
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(name);
    const std::string nodeId = ns::UUID::create().UUIDString();
    node->setNodeId(nodeId);
    node->setType(type);
    // The clock is read once so that a new element has equal created and modified times.
    const double now = VoruzaLibraryUtils::getCurrentTimeInMilliseconds();
    node->setValue(now, VoruzaLibraryCompositeCreatedKey);
    node->setValue(now, VoruzaLibraryCompositeModifiedKey);
    // The id serves as the path too, so two elements with the same name still get different paths.
    node->setPath(nodeId);
    return node;
}

std::shared_ptr<VoruzaLibraryMutableElement> VoruzaLibraryMutableElement::elementWithName(const std::string& name,
                                                                                          const std::string& andType)
{
    return initWithMutableManifestNode(createManifestNodeWithName(name, andType));
}

void VoruzaLibraryMutableElement::setName(const std::string& name)
{
    mutableNode_->setName(name);
}

void VoruzaLibraryMutableElement::setCategoryId(const std::optional<std::string>& categoryId)
{
    if (categoryId)
        mutableNode_->setValue(*categoryId, VoruzaLibraryCompositeCategoryKey);
    else
        mutableNode_->removeValueForKey(VoruzaLibraryCompositeCategoryKey);
}

// Leaves the created stamp alone and writes milliseconds, the unit that modified() expects to
// divide.
void VoruzaLibraryMutableElement::updateModified()
{
    mutableNode_->setValue(VoruzaLibraryUtils::getCurrentTimeInMilliseconds(), VoruzaLibraryCompositeModifiedKey);
}
