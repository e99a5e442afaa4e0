/*
 * Keeps a library's categories as children of one node of the composite's current branch, while an
 * element joins a category by holding that category's id under a key of its own node. The reads
 * turn branch nodes into category records. addCategory and updateCategory hand their work to
 * runLibraryChange as a lambda, while removeCategory opens the change bracket and the lock itself.
 * Because the link sits on the elements, adding or removing a category can also rewrite or remove
 * element nodes within the same change.
 */
#include "model/storage/library/VoruzaLibraryComposite.h"

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryChange.h"
#include "model/storage/library/VoruzaLibraryUtils.h"

namespace {

// Answers nullopt when the key holds no string, and addCategory counts such an element as
// uncategorized.
std::optional<std::string> categoryOf(const VoruzaDCXManifestNode& node)
{
    const ns::Value value = node.valueForKey(VoruzaLibraryCompositeCategoryKey);
    if (const std::string* id = value.string())
        return *id;
    return std::nullopt;
}

} // namespace

VoruzaLibraryComposite::NodePtr VoruzaLibraryComposite::getCategoriesNode()
{
    return getCategoriesNodeOfCompositeBranch(currentBranch());
}

VoruzaLibraryComposite::NodePtr
VoruzaLibraryComposite::getCategoriesNodeOfCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch)
{
    if (!branch)
        return nullptr;
    auto children = branch->getChildrenOf(nullptr);
    // The categories node is recognised by place and name together: it has to be the second
    // top-level child. A branch with a single top-level child, or with another name at index 1,
    // has no categories node. The size test comes first so that index 1 exists when it is read.
    if (children.size() < 2 || children[1]->name() != std::string(VoruzaLibraryCompositeCategoriesNodeName))
        return nullptr;
    return children[1];
}

std::vector<VoruzaLibraryComposite::CategoryPtr> VoruzaLibraryComposite::categories()
{
    StLibraryLocker locker(*this);
    std::vector<CategoryPtr> list;
    auto node = getCategoriesNode();
    // A null node also covers a missing branch, for which getCategoriesNode answers null, so the
    // branch can be dereferenced below.
    if (!node)
        return list;
    for (auto& child : currentBranch()->getChildrenOf(node))
        list.push_back(VoruzaLibraryCategory::initWithManifestNode(std::move(child)));
    return list;
}

VoruzaLibraryComposite::CategoryPtr VoruzaLibraryComposite::categoryWithId(const std::optional<std::string>& categoryId)
{
    if (!categoryId)
        return nullptr;
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    // The lookup goes by id alone and does not compare the node's parent. That is why
    // updateCategory and removeCategory check the parent themselves before they change anything.
    auto node = branch ? branch->getChildWithId(*categoryId) : nullptr;
    return node ? VoruzaLibraryCategory::initWithManifestNode(node) : nullptr;
}

VoruzaLibraryComposite::CategoryPtr VoruzaLibraryComposite::addCategory(const CategoryPtr& category,
                                                                        ns::ErrorPtr* andError)
{
    return addCategory(category, VoruzaLibraryUncategorizedItems::Leave, andError);
}

VoruzaLibraryComposite::CategoryPtr
VoruzaLibraryComposite::addCategory(const CategoryPtr& category, VoruzaLibraryUncategorizedItems uncategorizedItems,
                                    ns::ErrorPtr* andError)
{
    auto change = [&](ns::ErrorPtr& own) -> CategoryPtr {
        auto branch = currentBranch();
        auto parent = getCategoriesNode();
        // With no branch there is no categories node either, so past this test `branch` needs no
        // check of its own.
        if (!parent) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNoCategoriesNode);
        } else if (!category || !category->node()) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNodeRefused);
        } else {
            ns::ErrorPtr branchError;
            auto added = branch->addChild(category->node(), parent, &branchError);
            if (!added) {
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNodeRefused, branchError);
            } else {
                auto elementsParent = elementsNode();
                // Move touches only elements without a category id. With elements a (none), b
                // (category X) and c (none), a and c get the new id and b is skipped. If there is
                // no elements node, nothing is moved and the new category is still answered.
                if (uncategorizedItems == VoruzaLibraryUncategorizedItems::Move && elementsParent) {
                    for (const auto& child : branch->getChildrenOf(elementsParent)) {
                        if (categoryOf(*child))
                            continue;
                        auto copy = child->mutableCopy();
                        // The id is read from `added`, the node the branch answered, not from the
                        // record the caller passed in.
                        copy->setValue(*added->nodeId(), VoruzaLibraryCompositeCategoryKey);
                        ns::ErrorPtr updateError;
                        // A refused element does not end the loop: its id goes into the error, and
                        // the elements after it are still tried.
                        if (!branch->updateChild(copy, &updateError))
                            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNodeRefused, updateError, std::nullopt,
                                                         child->nodeId());
                    }
                }
                // Failed moves leave their error, and the category is still answered.
                return VoruzaLibraryCategory::initWithManifestNode(added);
            }
        }
        return nullptr;
    };
    return runLibraryChange(*this, nullptr, nullptr, andError, change);
}

VoruzaLibraryComposite::CategoryPtr VoruzaLibraryComposite::updateCategory(const CategoryPtr& category,
                                                                           ns::ErrorPtr* andError)
{
    auto change = [&](ns::ErrorPtr& own) -> CategoryPtr {
        auto branch = currentBranch();
        // Only a node of the categories node is a category: an element id is not renamed here.
        auto parent = getCategoriesNode();
        // The whole && chain is the condition of the ?:, so a missing category, id or branch each
        // give a null `stored`, which ends in VoruzaLibraryErrorCategory below.
        auto stored =
            category && category->categoryId() && branch ? branch->getChildWithId(*category->categoryId()) : nullptr;
        long index = 0;
        // Only the parent matters here; `index` is there because findParentOfChild takes a place
        // to put the position.
        auto storedParent = stored ? branch->findParentOfChild(*stored, &index) : nullptr;
        if (!parent || !storedParent || storedParent->nodeId() != parent->nodeId()) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorCategory);
        } else {
            ns::ErrorPtr branchError;
            // What is written is the caller's node; `stored` served only to show that the id
            // belongs to a category.
            auto updated = branch->updateChild(category->node(), &branchError);
            if (updated)
                return VoruzaLibraryCategory::initWithManifestNode(updated);
            else
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorCategory, branchError);
        }
        return nullptr;
    };
    return runLibraryChange(*this, nullptr, nullptr, andError, change);
}

VoruzaLibraryComposite::CategoryPtr
VoruzaLibraryComposite::removeCategory(const CategoryPtr& category, VoruzaLibraryCategoryElements elements,
                                       const std::optional<std::string>& replacementCategoryId, ns::ErrorPtr* andError)
{
    // The operation's own error and the bracket's error are kept apart, so that the end of the
    // method can choose between them.
    ns::ErrorPtr own;
    ns::ErrorPtr commit;
    CategoryPtr result;
    {
        // The bracket is handed `commit`, and the inner block ends its life before `commit` is
        // read. It is declared before the locker, so the lock is released before the bracket
        // closes.
        StBeginEndLibraryOperation bracket(*this, &commit);
        const bool deleting = elements == VoruzaLibraryCategoryElements::Delete;
        // A replacement goes only with elements that are kept, so it is refused together with
        // Delete, as is an id that finds no node. The test runs before any removal, so a bad
        // argument changes nothing. Keeping the elements without a replacement is valid and leaves
        // them uncategorized.
        if (replacementCategoryId && (deleting || !categoryWithId(replacementCategoryId))) {
            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorBadArgument);
        } else {
            StLibraryLocker locker(*this);
            auto branch = currentBranch();
            auto stored = category && category->categoryId() && branch ? branch->getChildWithId(*category->categoryId())
                                                                       : nullptr;
            long index = 0;
            auto storedParent = stored ? branch->findParentOfChild(*stored, &index) : nullptr;
            auto parent = getCategoriesNode();
            // Only a node of the categories node is removed as a category.
            const bool isCategory = storedParent && parent && storedParent->nodeId() == parent->nodeId();
            // The category goes first: if it is refused or is no category, no element has been
            // touched yet.
            auto removed = isCategory ? branch->removeChild(stored) : nullptr;
            if (!removed) {
                VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorCategory);
            } else {
                const std::string removedId = removed->nodeId().value_or("");
                if (auto elementsParent = elementsNode()) {
                    for (const auto& child : branch->getChildrenOf(elementsParent)) {
                        // An empty optional is unequal to any string, so uncategorized elements
                        // are skipped along with those of other categories.
                        if (categoryOf(*child) != removedId)
                            continue;
                        if (deleting) {
                            (void)branch->removeChild(child);
                            continue;
                        }
                        // When category X is removed with replacement Y, an element holding X now
                        // holds Y. Without a replacement the key is taken away, and categoryOf
                        // answers nullopt for that element afterwards.
                        auto copy = child->mutableCopy();
                        if (replacementCategoryId)
                            copy->setValue(*replacementCategoryId, VoruzaLibraryCompositeCategoryKey);
                        else
                            copy->removeValueForKey(VoruzaLibraryCompositeCategoryKey);
                        ns::ErrorPtr updateError;
                        if (!branch->updateChild(copy, &updateError))
                            VoruzaLibraryUtils::setError(&own, VoruzaLibraryErrorNodeRefused, updateError, std::nullopt,
                                                         child->nodeId());
                    }
                }
                // Set even when some element updates failed, so the caller can receive a category
                // and an error together.
                result = VoruzaLibraryCategory::initWithManifestNode(removed);
            }
        }
    }
    // andError is written only when there is an error, so a success leaves the caller's pointer as
    // it was. If both errors exist, the commit error is the one reported.
    if (andError && (commit || own))
        *andError = commit ? commit : own;
    return result;
}
