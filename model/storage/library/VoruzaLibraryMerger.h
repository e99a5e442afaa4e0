#pragma once

#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;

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
    // Combines the pulled server version `branch` with this device's unpushed changes against the common base:
    // the server's changes are reported first (against the base), then the result starts as a copy of the
    // pulled branch and takes the local name, local-only changes, additions and removals; an element both sides
    // changed, or changed here and removed there, is kept as a new element under a new id (added callback).
    // Categories follow the same rules, keeping their ids, so that elements never point at a lost category.
    // Fails (none, error 25 naming what failed) when the pulled branch cannot be copied or a local change
    // cannot be carried into the result; the local branch is then left as it was.
    static std::shared_ptr<VoruzaDCXCompositeMutableBranch> mergePulledBranchWithCurrent(
        const std::shared_ptr<VoruzaDCXComposite>& composite, const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
        const ElementCallback& elementAdded, const ElementCallback& elementModified,
        const ElementCallback& elementDeleted, const std::optional<std::vector<std::string>>& elementTypesFilter,
        ns::ErrorPtr* andError);
    // The current branch's components that have no local file, in the branch's order.
    static std::vector<std::shared_ptr<VoruzaDCXComponent>>
    determineComponentsWithoutLocalCopy(const std::shared_ptr<VoruzaDCXComposite>& composite);
    // Both the current and the pushed branch carry a modification stamp and the current one is later.
    static bool currentBranchChangedFromPushed(const std::shared_ptr<VoruzaDCXComposite>& composite);
};
