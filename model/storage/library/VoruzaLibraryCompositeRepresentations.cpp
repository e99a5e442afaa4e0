#include "model/storage/library/VoruzaLibraryComposite.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryChange.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

namespace {

std::optional<std::string> nodeRelationship(const VoruzaDCXManifestNode& node)
{
    const ns::Value current = node.valueForKey(VoruzaLibraryCompositeRepresentationRelationshipKey);
    if (const std::string* rel = current.string())
        return *rel;
    const ns::Value older = node.valueForKey(VoruzaLibraryCompositeRepresentationOlderRelationshipKey);
    if (const std::string* rel = older.string())
        return *rel;
    return std::nullopt;
}

} // namespace

std::vector<VoruzaLibraryComposite::RepresentationPtr>
VoruzaLibraryComposite::representationsOfNode(const NodePtr& node) const
{
    std::vector<RepresentationPtr> list;
    auto branch = currentBranch();
    if (!branch || !node)
        return list;
    for (auto& child : branch->getChildrenOf(node))
        list.push_back(VoruzaLibraryRepresentation::initWithManifestNode(std::move(child)));
    for (auto& component : branch->getComponentsOf(node))
        list.push_back(VoruzaLibraryRepresentation::initWithComponent(std::move(component)));
    return list;
}

std::vector<VoruzaLibraryComposite::RepresentationPtr>
VoruzaLibraryComposite::representationsForElement(const ElementPtr& element)
{
    StLibraryLocker locker(*this);
    return representationsOfNode(elementNodeOf(element));
}

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::representationWithId(const std::optional<std::string>& representationId)
{
    if (!representationId)
        return nullptr;
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    if (!branch)
        return nullptr;
    if (auto component = branch->getComponentWithId(*representationId))
        return VoruzaLibraryRepresentation::initWithComponent(component);
    if (auto node = branch->getChildWithId(*representationId))
        return VoruzaLibraryRepresentation::initWithManifestNode(node);
    return nullptr;
}

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::firstRepresentationOfType(const std::string& contentType, const ElementPtr& element)
{
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    auto node = elementNodeOf(element);
    if (!node)
        return nullptr;
    for (auto& component : branch->getComponentsOf(node))
        if (component->type() == contentType)
            return VoruzaLibraryRepresentation::initWithComponent(std::move(component));
    for (auto& child : branch->getChildrenOf(node))
        if (child->type() == contentType)
            return VoruzaLibraryRepresentation::initWithManifestNode(std::move(child));
    return nullptr;
}

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::primaryRepresentationForElement(const ElementPtr& element)
{
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    auto node = elementNodeOf(element);
    if (!node)
        return nullptr;
    for (auto& component : branch->getComponentsOf(node))
        if (component->relationship() == std::string(VoruzaLibraryRepresenationRelationshipTypePrimary))
            return VoruzaLibraryRepresentation::initWithComponent(std::move(component));
    for (auto& child : branch->getChildrenOf(node))
        if (nodeRelationship(*child) == std::string(VoruzaLibraryRepresenationRelationshipTypePrimary))
            return VoruzaLibraryRepresentation::initWithManifestNode(std::move(child));
    return nullptr;
}

bool VoruzaLibraryComposite::haveLocalFileForRepresentation(const RepresentationPtr& representation)
{
    if (!representation || !representation->component())
        return false;
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    ns::ErrorPtr ignored; // no path is the answer
    return branch && branch->pathForComponent(*representation->component(), &ignored).has_value();
}

namespace {

bool isPrimary(const std::optional<std::string>& relationship)
{
    return relationship == std::string(VoruzaLibraryRepresenationRelationshipTypePrimary);
}

} // namespace

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::addRepresentation(const std::shared_ptr<VoruzaLibraryMutableRepresentation>& representation,
                                          const ElementPtr& toElement, ns::ErrorPtr* andError)
{
    // The rule is checked on one reading, before anything changes.
    bool refused = false;
    long refusal = 0;
    if (!toElement || !elementNodeOf(toElement)) {
        refused = true;
        refusal = VoruzaLibraryErrorElement;
    } else {
        const auto current = representationsForElement(toElement);
        const bool primary = representation && isPrimary(representation->relationship());
        const bool hasPrimary = std::any_of(current.begin(), current.end(),
                                            [](const RepresentationPtr& r) { return isPrimary(r->relationship()); });
        if ((current.empty() && !primary) || (primary && hasPrimary)) {
            refused = true;
            refusal = VoruzaLibraryErrorPrimaryRule;
        }
    }
    auto change = [&](ns::ErrorPtr& own) -> RepresentationPtr {
        if (refused) {
            VoruzaLibraryUtils::setError(&own, refusal);
            return nullptr;
        }
        auto branch = currentBranch();
        auto node = elementNodeOf(toElement);
        if (!representation || !node || !branch) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddRepresentation);
            return nullptr;
        }
        ns::ErrorPtr branchError;
        RepresentationPtr added;
        if (representation->node()) {
            if (auto child = branch->addChild(representation->node(), node, &branchError))
                added = VoruzaLibraryRepresentation::initWithManifestNode(child);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddRepresentation, branchError);
        } else if (representation->component()) {
            if (auto component = branch->addComponent(representation->component(), node, representation->filePath(),
                                                      true, representation->sourceHref(), &branchError))
                added = VoruzaLibraryRepresentation::initWithComponent(component);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddRepresentation, branchError,
                                             representation->filePath() ? representation->filePath()
                                                                        : representation->sourceHref());
        } else {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddRepresentation, nullptr,
                                         representation->filePath());
        }
        if (added)
            elementRepresentationsChanged(VoruzaLibraryMutableElement::initWithMutableManifestNode(node->mutableCopy()),
                                          added);
        return added;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryRepresentationCreate, toElement, andError, change,
                            representation);
}

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::updateRepresentation(const std::shared_ptr<VoruzaLibraryMutableRepresentation>& representation,
                                             ns::ErrorPtr* andError)
{
    std::shared_ptr<VoruzaLibraryMutableElement> holder;
    {
        StLibraryLocker locker(*this);
        holder = getMutableElementOfRepresentation(representation);
    }
    auto change = [&](ns::ErrorPtr& own) -> RepresentationPtr {
        auto branch = currentBranch();
        ns::ErrorPtr branchError;
        RepresentationPtr updated;
        // The branch raises for what it does not hold: a representation not in the library is refused first.
        if (!representation || !branch || !holder) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorRepresentation);
        } else if (representation->node()) {
            if (auto node = branch->updateChild(representation->node(), &branchError))
                updated = VoruzaLibraryRepresentation::initWithManifestNode(node);
        } else if (representation->component()) {
            if (auto component = branch->updateComponent(representation->component(), std::nullopt, true, &branchError))
                updated = VoruzaLibraryRepresentation::initWithComponent(component);
        }
        if (updated)
            elementRepresentationsChanged(holder, updated);
        else if (!own)
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorRepresentation, branchError);
        return updated;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryRepresentationUpdate, holder, andError, change,
                            representation);
}

VoruzaLibraryComposite::RepresentationPtr
VoruzaLibraryComposite::removeRepresentation(const RepresentationPtr& representation, ns::ErrorPtr* andError)
{
    std::shared_ptr<VoruzaLibraryMutableElement> holder;
    {
        StLibraryLocker locker(*this);
        holder = getMutableElementOfRepresentation(representation);
    }
    auto change = [&](ns::ErrorPtr& own) -> RepresentationPtr {
        auto branch = currentBranch();
        RepresentationPtr removed;
        if (representation && branch && holder) {
            if (representation->node()) {
                if (auto node = branch->removeChild(representation->node()))
                    removed = VoruzaLibraryRepresentation::initWithManifestNode(node);
            }
            if (!removed && representation->component()) {
                if (auto component = branch->removeComponent(representation->component())) {
                    removed = VoruzaLibraryRepresentation::initWithComponent(component);
                    ns::ErrorPtr ignored; // unused files go on the next clean-up either way
                    (void)dcxComposite()->removeUnusedLocalFilesWithError(&ignored);
                }
            }
        }
        if (removed)
            elementRepresentationsChanged(holder, removed);
        else
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorRepresentation);
        return removed;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryRepresentationDelete, holder, andError, change,
                            representation);
}

bool VoruzaLibraryComposite::filePathForRepresentation(const RepresentationPtr& representation,
                                                       const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                       PathHandler onComplete, ErrorHandler onError)
{
    StLibraryLocker locker(*this);
    return internalFilePathForRepresentation(representation, handlerQueue, std::move(onComplete), std::move(onError),
                                             nullptr);
}

bool VoruzaLibraryComposite::internalFilePathForRepresentation(const RepresentationPtr& representation,
                                                               const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                               PathHandler onComplete, ErrorHandler onError,
                                                               std::shared_ptr<VoruzaNetworkHTTPRequest>* pullRequest)
{
    if (!representation || !representation->component()) {
        if (onError)
            onError(VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorNoFile));
        return false;
    }
    const auto& component = representation->component();
    auto composite = dcxComposite();
    auto branch = composite ? composite->current() : nullptr;
    ns::ErrorPtr ignored; // a missing file is fetched below
    auto path = branch ? branch->pathForComponent(*component, &ignored) : std::nullopt;
    if (path) {
        if (onComplete)
            callCompletionHandler(std::move(onComplete), handlerQueue, *path);
        return true;
    }
    auto owner = branch ? branch->findParentOfComponent(*component) : nullptr;
    auto elementId = owner ? owner->nodeId() : std::nullopt;
    auto manager = VoruzaLibraryManager::sharedInstance();
    auto finished = [onComplete = std::move(onComplete), onError = std::move(onError),
                     handlerQueue](const std::optional<std::string>& downloaded, const ns::ErrorPtr& error) mutable {
        if (downloaded) {
            if (onComplete)
                callCompletionHandler(std::move(onComplete), handlerQueue, *downloaded);
        } else if (onError) {
            callErrorHandler(std::move(onError), handlerQueue,
                             VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorDownload, error));
        }
    };
    if (!manager) {
        finished(std::nullopt, nullptr);
        return false;
    }
    auto request = manager->downloadRepresentation(representation, elementId, composite, std::move(finished));
    if (!request)
        return false;
    if (pullRequest)
        *pullRequest = request;
    return true;
}

void VoruzaLibraryComposite::callCompletionHandler(PathHandler handler,
                                                   const std::shared_ptr<ns::OperationQueue>& onQueue,
                                                   const std::string& withPath)
{
    auto call = [handler = std::move(handler), withPath] { handler(withPath); };
    if (onQueue)
        onQueue->addOperationWithBlock(std::move(call));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
}

void VoruzaLibraryComposite::callErrorHandler(ErrorHandler handler, const std::shared_ptr<ns::OperationQueue>& onQueue,
                                              const ns::ErrorPtr& withError)
{
    auto call = [handler = std::move(handler), withError] { handler(withError); };
    if (onQueue)
        onQueue->addOperationWithBlock(std::move(call));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
}

std::shared_ptr<VoruzaLibraryMutableElement>
VoruzaLibraryComposite::getMutableElementOfRepresentation(const RepresentationPtr& representation)
{
    auto branch = currentBranch();
    if (!branch || !representation)
        return nullptr;
    NodePtr holder;
    if (representation->component()) {
        holder = branch->findParentOfComponent(*representation->component());
    } else if (representation->node()) {
        long index = 0;
        holder = branch->findParentOfChild(*representation->node(), &index);
    }
    return holder ? VoruzaLibraryMutableElement::initWithMutableManifestNode(holder->mutableCopy()) : nullptr;
}

void VoruzaLibraryComposite::elementRepresentationsChanged(const std::shared_ptr<VoruzaLibraryMutableElement>& element,
                                                           const RepresentationPtr& representation)
{
    auto holder = element ? element : getMutableElementOfRepresentation(representation);
    auto branch = currentBranch();
    if (!holder || !branch || !branch->getChildWithId(holder->elementId()))
        return;
    holder->updateModified();
    ns::ErrorPtr ignored; // a node no longer in the library has nothing to stamp
    (void)branch->updateChild(holder->mutableNode(), &ignored);
    (void)removeRenditionCacheForElement(holder->elementId());
}
