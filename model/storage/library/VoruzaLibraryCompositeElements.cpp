/*
 * Reads, searches and changes a library's elements, which are the children of the elements node of
 * the composite's current branch. Reads wrap nodes in element records, and most of them first drop
 * types that the library manager's filter does not admit, so positions in a filtered list can
 * differ from positions among the stored children. Changes find the stored node by the element's
 * id, work on the branch inside runLibraryChange, and answer a new record made from the node the
 * branch returns, or null with an error. Text search ignores the case of ASCII letters only.
 */
#include "model/storage/library/VoruzaLibraryComposite.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryChange.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"

#include <algorithm>
#include <string_view>

namespace {

// ASCII letters fold to lower case; other bytes compare as they are.
constexpr unsigned char fold(unsigned char c)
{
    // For example 'L' (76) becomes 76 + 32 = 108, which is 'l'.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::string folded(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 from turning negative where char is signed.
    for (char& c : out)
        c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    return out;
}

// Case-insensitive containment of an already folded needle, as a search without regard to case.
bool containsFolded(std::string_view haystack, std::string_view foldedNeedle)
{
    // An empty needle is contained in any text, the empty one included. The test also has to come
    // before foldedNeedle[0] is read.
    if (foldedNeedle.empty())
        return true;
    // Without this test the unsigned subtraction below would wrap to a huge `last` and the loop
    // would read past the haystack.
    if (haystack.size() < foldedNeedle.size())
        return false;
    const unsigned char first = static_cast<unsigned char>(foldedNeedle[0]);
    // `last` is the final start at which the needle still fits. For "My Logo" (7 bytes) and "logo"
    // (4 bytes) it is 3, which is also where the match begins, and i + j reaches 6 at the highest.
    const std::size_t last = haystack.size() - foldedNeedle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (fold(static_cast<unsigned char>(haystack[i])) != first)
            continue;
        // Starts at 1 because the first byte has just been compared.
        std::size_t j = 1;
        while (j < foldedNeedle.size() &&
               fold(static_cast<unsigned char>(haystack[i + j])) == static_cast<unsigned char>(foldedNeedle[j]))
            ++j;
        if (j == foldedNeedle.size())
            return true;
    }
    return false;
}

// The node's own text under `key`, read in place.
std::string_view textOf(const VoruzaDCXManifestNode& node, const std::string& key)
{
    // The view answered points into the node's own string, so it holds only while the node lives
    // and that entry is unchanged. A missing key and a value that is not a string both give an
    // empty view, which only an empty needle matches.
    const auto& entries = node.dict()->entries();
    auto found = entries.find(key);
    const std::string* text = found == entries.end() ? nullptr : found->second.string();
    return text ? std::string_view(*text) : std::string_view();
}

// textOf takes its key as a std::string, so keeping both keys here spares the filter loop from
// building one for each element.
const std::string kNameKey = "name";
const std::string kTypeKey = "type";

} // namespace

// Finds the node by the record's id, not by the node the record carries, so an older record still
// leads to what the branch holds now. No branch, no element or an empty id gives null, which the
// callers report as an error or, for the neighbour in moveElement, treat as no neighbour.
VoruzaLibraryComposite::NodePtr VoruzaLibraryComposite::elementNodeOf(const ElementPtr& element) const
{
    auto branch = currentBranch();
    if (!branch || !element)
        return nullptr;
    const std::string elementId = element->elementId();
    return elementId.empty() ? nullptr : branch->getChildWithId(elementId);
}

// Reading.

unsigned long VoruzaLibraryComposite::totalElementCount()
{
    StLibraryLocker locker(*this);
    // Counts the stored children directly, with no type filter and without making records.
    auto node = elementsNode();
    return node ? currentBranch()->getChildrenOf(node).size() : 0;
}

// Counts what elements(delegate) would answer, so elements hidden by the type filter are left out
// and the number can be lower than totalElementCount.
unsigned long VoruzaLibraryComposite::countElements(const DelegatePtr& delegate)
{
    return elements(delegate).size();
}

unsigned long VoruzaLibraryComposite::countAllElements()
{
    return allElements().size();
}

std::vector<VoruzaLibraryComposite::ElementPtr> VoruzaLibraryComposite::elements(const DelegatePtr& delegate)
{
    return elements(true, delegate);
}

std::vector<VoruzaLibraryComposite::ElementPtr> VoruzaLibraryComposite::allElements()
{
    return elements(false, nullptr);
}

std::vector<VoruzaLibraryComposite::ElementPtr> VoruzaLibraryComposite::elements(bool useElementTypesFilter,
                                                                                 const DelegatePtr& forDelegate)
{
    // A null manager has two meanings below: with the filter off it is expected and unused, and
    // with the filter on it hides every element.
    auto manager = useElementTypesFilter ? VoruzaLibraryManager::sharedInstance() : nullptr;
    StLibraryLocker locker(*this);
    std::vector<ElementPtr> list;
    auto node = elementsNode();
    if (!node)
        return list;
    auto children = currentBranch()->getChildrenOf(node);
    list.reserve(children.size());
    for (auto& child : children) {
        if (useElementTypesFilter &&
            (!manager || !manager->isTypeInDelegateElementTypesFilter(child->type(), forDelegate)))
            continue;
        // The child is moved from here, so its type has to be read before this line.
        list.push_back(VoruzaLibraryElement::initWithManifestNode(std::move(child)));
    }
    return list;
}

// Shared by elementWithId and hasElementWithId, so the two agree on which elements exist. It uses
// the manager's general type filter, not the delegate's one used by the lists.
VoruzaLibraryComposite::NodePtr VoruzaLibraryComposite::visibleElementNode(const std::string& elementId)
{
    if (elementId.empty())
        return nullptr;
    auto branch = currentBranch();
    auto node = branch ? branch->getChildWithId(elementId) : nullptr;
    if (!node)
        return nullptr;
    auto manager = VoruzaLibraryManager::sharedInstance();
    const auto type = node->type();
    // With a manager, its filter decides. Without one, a node is visible as long as it has a type,
    // whereas the filtered lists come back empty in that case.
    if (manager ? !manager->isTypeInElementTypesFilter(type) : !type)
        return nullptr;
    return node;
}

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::elementWithId(const std::string& elementId)
{
    auto node = visibleElementNode(elementId);
    return node ? VoruzaLibraryElement::initWithManifestNode(node) : nullptr;
}

bool VoruzaLibraryComposite::hasElementWithId(const std::string& elementId)
{
    return visibleElementNode(elementId) != nullptr;
}

std::vector<VoruzaLibraryComposite::ElementPtr>
VoruzaLibraryComposite::elementsWithFilter(const VoruzaLibraryElementFilter* filter, const DelegatePtr& forDelegate)
{
    return elementsWithFilter(filter, forDelegate, true);
}

std::vector<VoruzaLibraryComposite::ElementPtr>
VoruzaLibraryComposite::allElementsWithFilter(const VoruzaLibraryElementFilter* filter)
{
    return elementsWithFilter(filter, nullptr, false);
}

// Answers whether this one condition settles the element, not whether it matched. Under matchAny a
// hit settles it and adds it; otherwise a miss settles it and nothing is added. A false answer
// means the next condition has to be looked at.
bool VoruzaLibraryComposite::checkAndAddMatch(const std::string& filterValue, const std::string& elementValue,
                                              bool matchAny, const ElementPtr& element, std::vector<ElementPtr>& array)
{
    const bool holds = containsFolded(elementValue, folded(filterValue));
    if (holds && matchAny)
        array.push_back(element);
    return holds == matchAny;
}

std::vector<VoruzaLibraryComposite::ElementPtr>
VoruzaLibraryComposite::elementsWithFilter(const VoruzaLibraryElementFilter* filter, const DelegatePtr& forDelegate,
                                           bool useElementFilter)
{
    // A null filter is read as a default-constructed one, so the code below has a single path.
    static const VoruzaLibraryElementFilter noConditions;
    const VoruzaLibraryElementFilter& query = filter ? *filter : noConditions;
    std::vector<NodePtr> children;
    {
        // The lock covers only the fetching of the children and is released at the end of this
        // block.
        StLibraryLocker locker(*this);
        auto node = elementsNode();
        if (!node)
            return {};
        children = currentBranch()->getChildrenOf(node);
    }
    // The rest runs unlocked: category and representation lookups take the lock themselves. Records are
    // made only for the elements taken; each condition is decided as checkAndAddMatch decides it.
    auto manager = useElementFilter ? VoruzaLibraryManager::sharedInstance() : nullptr;
    const bool any = query.matchAny;
    // The filter texts are folded once, ahead of the loop, as containsFolded expects a folded
    // needle. An absent condition stays nullopt and is skipped, which differs from an empty text,
    // which matches everything.
    const std::optional<std::string> name = query.name ? std::optional(folded(*query.name)) : std::nullopt;
    const std::optional<std::string> type = query.type ? std::optional(folded(*query.type)) : std::nullopt;
    const std::optional<std::string> category = query.category ? std::optional(folded(*query.category)) : std::nullopt;
    std::vector<ElementPtr> result;
    result.reserve(children.size());
    for (auto& child : children) {
        if (useElementFilter && (!manager || !manager->isTypeInDelegateElementTypesFilter(child->type(), forDelegate)))
            continue;
        // Decided: taken under matchAny when the condition holds, dropped otherwise when it does not.
        auto decided = [&](bool holds) {
            // Take the name condition "LOGO" and an element named "My Logo". Under matchAny it
            // holds, so the element is taken and true ends its turn. Otherwise the answer is
            // false, and the element goes on to the next condition.
            if (holds && any)
                result.push_back(VoruzaLibraryElement::initWithManifestNode(child));
            return holds == any;
        };
        // Name and type come first because they are read straight from the node and need no
        // record.
        if (name && decided(containsFolded(textOf(*child, kNameKey), *name)))
            continue;
        if (type && decided(containsFolded(textOf(*child, kTypeKey), *type)))
            continue;
        ElementPtr element;
        // Category and representation lookups need a record. It is made once here and used again
        // if the element is taken further down.
        if (category || query.contentTypes)
            element = VoruzaLibraryElement::initWithManifestNode(child);
        if (category) {
            // The condition is matched against the category's name, not its id, so the id is
            // looked up first.
            auto found = categoryWithId(element->categoryId());
            if (found) {
                if (decided(containsFolded(found->name().value_or(""), *category)))
                    continue;
            } else if (!any) {
                // An id that finds no category counts as a miss: it drops the element when all
                // conditions must hold, and under matchAny leaves the decision to the content
                // types.
                continue;
            }
        }
        // One representation of a listed type is enough. Types are compared exactly here, with
        // regard to case, and a representation without a type is passed over.
        if (query.contentTypes) {
            bool holds = false;
            for (const auto& representation : representationsForElement(element)) {
                auto representationType = representation->type();
                if (representationType && std::find(query.contentTypes->begin(), query.contentTypes->end(),
                                                    *representationType) != query.contentTypes->end()) {
                    holds = true;
                    break;
                }
            }
            // Written out instead of calling `decided`, so that the record already made is the one
            // taken.
            if (holds && any) {
                result.push_back(element);
                continue;
            }
            if (!holds && !any)
                continue;
        }
        // Reaching this point without matchAny means no condition failed, so the element is taken.
        // Under matchAny it means none held, so it is left out.
        if (!any)
            result.push_back(element ? element : VoruzaLibraryElement::initWithManifestNode(child));
    }
    return result;
}

std::optional<std::string> VoruzaLibraryComposite::getElementReference(const ElementPtr& element)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    auto cloud = manager ? manager->cloud() : nullptr;
    if (!cloud || !element)
        return std::nullopt;
    // The session is only tested for presence; the host comes from the endpoint kept under the
    // same service type.
    if (!cloud->sessionForService(VoruzaCloudServiceType(4)))
        return std::nullopt;
    auto href = VoruzaStorageSession::hrefForSyncGroup(std::string(VoruzaLibraryDCXGroupName));
    auto endpoint = cloud->endpoints().find(VoruzaCloudServiceType(4));
    if (!href || endpoint == cloud->endpoints().end() || !endpoint->second)
        return std::nullopt;
    auto url = endpoint->second->serviceURLs().find("libraries");
    if (url == endpoint->second->serviceURLs().end())
        return std::nullopt;
    const std::string& host = url->second.host();
    if (host.empty())
        return std::nullopt;
    // Nothing is put between the href and the library id, so any separator has to be part of the
    // href already.
    return "cloud-asset://" + host + "/" + *href + libraryId() + ";node=" + element->elementId();
}

// Changing. Each runs, outermost first, inside its analytics scope, the library lock and one change
// bracket. The scope hears only the operation's own error; the caller hears a failed commit over it.

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::addElement(const ElementPtr& element, ns::ErrorPtr* andError)
{
    auto change = [&](ns::ErrorPtr& own) -> ElementPtr {
        auto branch = currentBranch();
        auto parent = elementsNode();
        if (!parent)
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNoElementsNode);
        else if (branch->getChildrenOf(parent).size() >= VoruzaLibraryMaxElements)
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorLibraryFull);
        else if (!element || !element->node())
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddElement);
        else {
            ns::ErrorPtr branchError;
            // The answered record wraps the node the branch returned, so callers should go on with
            // it instead of the one they passed in.
            auto added = branch->addChild(element->node(), parent, &branchError);
            if (added)
                return VoruzaLibraryElement::initWithManifestNode(added);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddElement, branchError);
        }
        return nullptr;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryElementCreate, element, andError, change);
}

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::insertElement(const ElementPtr& element,
                                                                         unsigned long atIndex,
                                                                         const DelegatePtr& forDelegate,
                                                                         ns::ErrorPtr* andError)
{
    // atIndex counts in the list this delegate sees, so that same list is read first to know which
    // element the index points at.
    const std::vector<ElementPtr> seen = elements(forDelegate);
    // An index equal to the size is allowed and means append. A larger one returns before
    // runLibraryChange, so no change is opened for it.
    if (atIndex > seen.size()) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorIndexOutOfRange);
        return nullptr;
    }
    auto change = [&](ns::ErrorPtr& own) -> ElementPtr {
        auto branch = currentBranch();
        auto parent = elementsNode();
        if (!parent) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNoElementsNode);
        } else {
            const unsigned long count = branch->getChildrenOf(parent).size();
            if (count >= VoruzaLibraryMaxElements) {
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorLibraryFull);
            } else if (!element || !element->node()) {
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddElement);
            } else {
                // Turns the visible index into a stored one. With children A, H, B where H is
                // hidden, the seen list is A, B. atIndex 1 points at B, whose stored position is
                // 2, so the new element lands right before B. atIndex 2 equals the seen size and
                // gives 3, the end of all children.
                unsigned long destination = count;
                if (atIndex < seen.size()) {
                    long found = 0;
                    // The list was read before the change began, so the neighbour is looked up
                    // again by now; if it is no longer found, the element goes to the front.
                    destination = branch->findParentOfChild(*seen[atIndex]->node(), &found) ? found : 0;
                }
                ns::ErrorPtr branchError;
                auto inserted = branch->insertChild(element->node(), parent, destination, &branchError);
                if (inserted)
                    return VoruzaLibraryElement::initWithManifestNode(inserted);
                else
                    VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorAddElement, branchError);
            }
        }
        return nullptr;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryElementCreate, element, andError, change);
}

VoruzaLibraryComposite::ElementPtr
VoruzaLibraryComposite::updateElement(const std::shared_ptr<VoruzaLibraryMutableElement>& element,
                                      ns::ErrorPtr* andError)
{
    auto change = [&](ns::ErrorPtr& own) -> ElementPtr {
        auto branch = currentBranch();
        if (element)
            element->updateModified(); // the caller's record is stamped whatever follows
        // The branch raises for an unknown node, so an element not in the library is refused
        // here.
        if (!element || !branch || !elementNodeOf(element)) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement);
        } else {
            ns::ErrorPtr branchError;
            // The caller's mutable node goes to the branch, already carrying the modified stamp
            // set above.
            auto updated = branch->updateChild(element->mutableNode(), &branchError);
            if (updated)
                return VoruzaLibraryElement::initWithManifestNode(updated);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement, branchError);
        }
        return nullptr;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryElementUpdate, element, andError, change);
}

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::removeElement(const ElementPtr& element,
                                                                         ns::ErrorPtr* andError)
{
    auto change = [&](ns::ErrorPtr& own) -> ElementPtr {
        auto branch = currentBranch();
        // The node is looked up first, so an unknown element leaves every component in place.
        auto node = elementNodeOf(element);
        if (!node) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement);
        } else {
            // Components are taken off while the node is still in the branch, since they are found
            // through it.
            for (const auto& component : branch->getComponentsOf(node))
                (void)branch->removeComponent(component);
            (void)removeRenditionCacheForElement(element->elementId());
            auto removed = branch->removeChild(node);
            if (!removed) {
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement);
            } else {
                // Runs after the components and the node have left the branch, so their files can
                // count as unused. A failure here does not turn the removal into an error.
                ns::ErrorPtr ignored; // unused files go on the next clean-up either way
                (void)dcxComposite()->removeUnusedLocalFilesWithError(&ignored);
                return VoruzaLibraryElement::initWithManifestNode(removed);
            }
        }
        return nullptr;
    };
    return runLibraryChange(*this, VoruzaAnalyticsEventLibraryElementDelete, element, andError, change);
}

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::moveElementAfterElement(const ElementPtr& element,
                                                                                   const ElementPtr& afterElement,
                                                                                   ns::ErrorPtr* andError)
{
    return moveElement(element, afterElement, true, andError);
}

VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::moveElementBeforeElement(const ElementPtr& element,
                                                                                    const ElementPtr& beforeElement,
                                                                                    ns::ErrorPtr* andError)
{
    return moveElement(element, beforeElement, false, andError);
}

// Works out the index for both kinds of move. moveChild is given the position as counted once the
// moved node has left its old place, which is why targets beyond that place are lowered by one.
VoruzaLibraryComposite::ElementPtr VoruzaLibraryComposite::moveElement(const ElementPtr& element,
                                                                       const ElementPtr& other, bool after,
                                                                       ns::ErrorPtr* andError)
{
    // Moves report no action.
    auto change = [&](ns::ErrorPtr& own) -> ElementPtr {
        auto branch = currentBranch();
        auto parent = elementsNode();
        NodePtr node = parent ? elementNodeOf(element) : nullptr;
        long position = 0;
        if (!parent) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNoElementsNode);
        } else if (!node || !branch->findParentOfChild(*node, &position)) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement);
        } else {
            const long count = long(branch->getChildrenOf(parent).size());
            // The starting value serves when the other element is null or not found: a move after
            // nothing goes to the front, a move before nothing goes to the end.
            long target = after ? 0 : count;
            long otherPosition = 0;
            NodePtr otherNode = elementNodeOf(other);
            const bool found = otherNode && branch->findParentOfChild(*otherNode, &otherPosition);
            if (after) {
                // In A B C D E, moving B (1) after D (3) gives 4, lowered to 3, and the order
                // becomes A C D B E. Moving D (3) after A (0) gives 1, which is not beyond 3 and
                // stays.
                if (found)
                    target = otherPosition + 1;
                if (target > position)
                    target -= 1;
            } else {
                // In the same list, moving B (1) before D (3) gives 3, lowered to 2, and the order
                // becomes A C B D E. With no other element found the target is 5, lowered to 4,
                // the last place. An element moved before itself keeps its position.
                if (found)
                    target = otherPosition;
                if (target > position && target != 0)
                    target -= 1;
            }
            ns::ErrorPtr branchError;
            auto moved = branch->moveChild(node, parent, static_cast<unsigned long>(target), &branchError);
            if (moved)
                return VoruzaLibraryElement::initWithManifestNode(moved);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorElement, branchError);
        }
        return nullptr;
    };
    return runLibraryChange(*this, nullptr, element, andError, change);
}
