#include "model/storage/library/VoruzaLibraryMerger.h"

#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryConstants.h"

#include <algorithm>

namespace {

using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;

std::vector<NodePtr> elementsOf(const BranchPtr& branch)
{
    auto node = branch ? VoruzaLibraryComposite::getElementsNodeOfCompositeBranch(branch, nullptr) : nullptr;
    return node ? branch->getChildrenOf(node) : std::vector<NodePtr>{};
}

std::optional<double> stampOf(const NodePtr& node)
{
    const auto& dict = node ? node->dict() : nullptr;
    if (!dict || !dict->containsKey(VoruzaLibraryCompositeModifiedKey))
        return std::nullopt;
    const ns::Value& stamp = dict->objectForKey(VoruzaLibraryCompositeModifiedKey);
    if (!stamp.isNumber())
        return std::nullopt;
    return stamp.doubleValue();
}

// A missing stamp on the examined element counts as a change.
bool sameStamp(const NodePtr& examined, const NodePtr& other)
{
    auto a = stampOf(examined);
    auto b = stampOf(other);
    return a && b && *a == *b;
}

std::optional<double> branchStamp(const BranchPtr& branch)
{
    if (!branch)
        return std::nullopt;
    const ns::Value stamp = branch->valueForKey(VoruzaLibraryCompositeModifiedKey);
    return stamp.isNumber() ? std::optional<double>(stamp.doubleValue()) : std::nullopt;
}

} // namespace

void VoruzaLibraryMerger::determineChangesInBranch(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   const BranchPtr& branch, const BranchPtr& fromBranch,
                                                   const ElementCallback& elementAdded,
                                                   const ElementCallback& elementModified,
                                                   const ElementCallback& elementDeleted,
                                                   const std::optional<std::vector<std::string>>& elementTypesFilter)
{
    BranchPtr from = fromBranch ? fromBranch : (composite ? composite->base() : nullptr);
    if (!from || !branch)
        return;
    for (const auto& node : elementsOf(branch)) {
        const std::string id = node->nodeId().value_or("");
        const std::string type = node->type().value_or("");
        auto before = from->getChildWithId(id);
        const ElementCallback& callback = before ? elementModified : elementAdded;
        if (before && sameStamp(node, before))
            continue;
        if (callback && !callback(id, type))
            return;
    }
    for (const auto& node : elementsOf(from)) {
        const std::string id = node->nodeId().value_or("");
        if (branch->getChildWithId(id) || !node->type())
            continue;
        if (elementTypesFilter && !elementTypesFilter->empty() &&
            std::find(elementTypesFilter->begin(), elementTypesFilter->end(), *node->type()) ==
                elementTypesFilter->end())
            continue;
        if (elementDeleted && !elementDeleted(id, *node->type()))
            return;
    }
}

std::vector<std::shared_ptr<VoruzaDCXComponent>>
VoruzaLibraryMerger::determineComponentsWithoutLocalCopy(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    std::vector<std::shared_ptr<VoruzaDCXComponent>> missing;
    auto current = composite ? composite->current() : nullptr;
    if (!current)
        return missing;
    for (const auto& component : current->getAllComponents())
        if (component && !current->pathForComponent(*component, nullptr))
            missing.push_back(component);
    return missing;
}

bool VoruzaLibraryMerger::currentBranchChangedFromPushed(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    if (!composite)
        return false;
    auto current = branchStamp(composite->current());
    auto pushed = branchStamp(composite->pushed());
    return current && pushed && *current > *pushed;
}
