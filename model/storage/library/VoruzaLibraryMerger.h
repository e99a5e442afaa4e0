#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;

// Compares branches of a library composite element by element. No state; callers hold the locks that
// keep the branches still.
class VoruzaLibraryMerger {
public:
    // Element id and type; false stops the whole comparison.
    using ElementCallback = std::function<bool(const std::string& elementId, const std::string& elementType)>;

    // Elements of `branch` added or changed (a different or missing "library#modified" stamp) against
    // `fromBranch` (the composite's base when none), then the elements `fromBranch` has and `branch` lacks.
    // A non-empty type filter limits only the removals.
    static void determineChangesInBranch(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                         const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                         const std::shared_ptr<VoruzaDCXCompositeBranch>& fromBranch,
                                         const ElementCallback& elementAdded, const ElementCallback& elementModified,
                                         const ElementCallback& elementDeleted,
                                         const std::optional<std::vector<std::string>>& elementTypesFilter);
    // The current branch's components that have no local file, in the branch's order.
    static std::vector<std::shared_ptr<VoruzaDCXComponent>>
    determineComponentsWithoutLocalCopy(const std::shared_ptr<VoruzaDCXComposite>& composite);
    // Both the current and the pushed branch carry a modification stamp and the current one is later.
    static bool currentBranchChangedFromPushed(const std::shared_ptr<VoruzaDCXComposite>& composite);
};
