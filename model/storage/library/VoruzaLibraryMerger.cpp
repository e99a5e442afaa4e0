#include "model/storage/library/VoruzaLibraryMerger.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/objects/UUID.h"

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

std::vector<NodePtr> categoriesOf(const BranchPtr& branch)
{
    auto node = VoruzaLibraryComposite::getCategoriesNodeOfCompositeBranch(branch);
    return node ? branch->getChildrenOf(node) : std::vector<NodePtr>{};
}

// How a side's element or category differs from the base.
using Changed = bool (*)(const NodePtr& side, const NodePtr& base);
bool stampChanged(const NodePtr& side, const NodePtr& base)
{
    return !sameStamp(side, base);
}
bool nameChanged(const NodePtr& side, const NodePtr& base)
{
    return side->name() != base->name();
}

enum class Outcome { Server, KeepLocal, CopyAsNew };

// The three-way table for one local node.
Outcome outcomeFor(const NodePtr& local, const BranchPtr& base, const BranchPtr& pulled, Changed changed)
{
    const std::string id = local->nodeId().value_or("");
    auto old = base ? base->getChildWithId(id) : nullptr;
    if (!old)
        return Outcome::KeepLocal; // added on this device
    const bool changedHere = changed(local, old);
    auto theirs = pulled->getChildWithId(id);
    if (!theirs)
        return changedHere ? Outcome::CopyAsNew : Outcome::Server;
    if (!changedHere)
        return Outcome::Server;
    return changed(theirs, old) ? Outcome::CopyAsNew : Outcome::KeepLocal;
}

// A local change the result cannot take fails the whole merge, naming the node; nothing is half-merged.
std::shared_ptr<VoruzaDCXCompositeMutableBranch> failMerge(const std::string& compositeId, const NodePtr& node,
                                                           const ns::ErrorPtr& cause, ns::ErrorPtr* andError)
{
    if (andError)
        *andError = VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorMergeCopy, cause, std::nullopt,
                                                      compositeId + " " + node->nodeId().value_or(""));
    return nullptr;
}

// Puts local's version of `node` into the result: over the result's node of that id, else appended.
[[nodiscard]] bool keepLocal(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result, const BranchPtr& local,
                             const NodePtr& node, const NodePtr& parent, ns::ErrorPtr* error)
{
    if (result->getChildWithId(node->nodeId().value_or("")))
        return result->updateChild(node, local, error) != nullptr;
    return result->copyChild(node, local, parent, result->getChildrenOf(parent).size(), error) != nullptr;
}

// Takes removals made on this device into the result where the server left the node as the base had it.
void applyLocalRemovals(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                        const std::vector<NodePtr>& resultNodes, const BranchPtr& local, const BranchPtr& base,
                        Changed changed)
{
    if (!base)
        return;
    for (const auto& node : resultNodes) {
        const std::string id = node->nodeId().value_or("");
        auto old = base->getChildWithId(id);
        if (!old || local->getChildWithId(id) || changed(node, old))
            continue;
        for (const auto& component : result->getComponentsOf(node))
            result->removeComponent(component);
        result->removeChild(node);
    }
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

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaLibraryMerger::mergePulledBranchWithCurrent(
    const std::shared_ptr<VoruzaDCXComposite>& composite, const BranchPtr& branch, const ElementCallback& elementAdded,
    const ElementCallback& elementModified, const ElementCallback& elementDeleted,
    const std::optional<std::vector<std::string>>& elementTypesFilter, ns::ErrorPtr* andError)
{
    const std::string compositeId = composite ? composite->compositeId().value_or("") : std::string();
    auto result = branch ? branch->mutableCopy() : nullptr;
    // The server's changes are told even when nothing can be merged.
    determineChangesInBranch(composite, branch, nullptr, elementAdded, elementModified, elementDeleted,
                             elementTypesFilter);
    auto local = composite ? composite->current() : nullptr;
    if (!result || !local) {
        if (andError)
            *andError =
                VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorMergeCopy, nullptr, std::nullopt, compositeId);
        return nullptr;
    }
    auto base = composite->base();

    if (local->name() != (base ? base->name() : std::nullopt))
        result->setName(local->name());

    // Categories first: merged elements may name a category this device added.
    auto resultCategories = VoruzaLibraryComposite::getCategoriesNodeOfCompositeBranch(result);
    if (resultCategories) {
        for (const auto& category : categoriesOf(local)) {
            // A category has no files of its own: a conflicting one keeps its id, and with it its elements.
            if (outcomeFor(category, base, branch, nameChanged) == Outcome::Server)
                continue;
            ns::ErrorPtr error;
            if (!keepLocal(result, local, category, resultCategories, &error))
                return failMerge(compositeId, category, error, andError);
        }
        applyLocalRemovals(result, categoriesOf(result), local, base, nameChanged);
    }

    std::vector<NodePtr> keep, copyAsNew;
    for (const auto& element : elementsOf(local)) {
        switch (outcomeFor(element, base, branch, stampChanged)) {
        case Outcome::KeepLocal:
            keep.push_back(element);
            break;
        case Outcome::CopyAsNew:
            copyAsNew.push_back(element);
            VoruzaLibraryAnalyticsReporter::trackAction(
                VoruzaAnalyticsEventLibraryCollision, VoruzaLibraryComposite::initWithComposite(composite, nullptr),
                VoruzaLibraryElement::initWithManifestNode(element), nullptr, nullptr, nullptr);
            break;
        case Outcome::Server:
            break;
        }
    }
    applyLocalRemovals(result, elementsOf(result), local, base, stampChanged);

    auto resultElements = VoruzaLibraryComposite::getElementsNodeOfCompositeBranch(result, nullptr);
    if (!resultElements && !(keep.empty() && copyAsNew.empty()))
        return failMerge(compositeId, keep.empty() ? copyAsNew.front() : keep.front(),
                         VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorNoElementsNode), andError);
    for (const auto& element : keep) {
        ns::ErrorPtr error;
        if (!keepLocal(result, local, element, resultElements, &error))
            return failMerge(compositeId, element, error, andError);
    }
    for (const auto& element : copyAsNew) {
        ns::ErrorPtr error;
        auto copy =
            result->copyChildAsNewNode(element, local, resultElements, result->getChildrenOf(resultElements).size(),
                                       ns::UUID::create().UUIDString(), &error);
        // Without the file the copy would be an empty shell and the edit lost: merge again once it is here.
        if (!copy)
            return failMerge(compositeId, element, error, andError);
        if (elementAdded)
            elementAdded(copy->nodeId().value_or(""), copy->type().value_or(""));
    }
    return result;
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
