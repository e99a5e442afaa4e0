#pragma once

#include "platform/foundation/objects/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXManifestNode;

namespace twk {

// Three-way merge of a pulled project branch with local changes, on the first level of the manifest: the
// composite's name and metadata, its root components and the pages with their components. `result` holds
// the pulled manifest on entry and is changed in place; on an error the changes made before it stay and
// the caller discards the pull.
[[nodiscard]] ns::ErrorPtr mergeBranches(const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                                         const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                                         const std::shared_ptr<VoruzaDCXCompositeBranch>& base,
                                         const std::string& metadataKey);

// 0 nothing differs, 1 only the local side changed, 2 only the pulled side, 3 both.
int compareComponents(const std::optional<std::vector<std::shared_ptr<VoruzaDCXComponent>>>& currentComponents,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                      const std::optional<std::vector<std::shared_ptr<VoruzaDCXComponent>>>& pulledComponents,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& pulled,
                      const std::shared_ptr<VoruzaDCXCompositeBranch>& base);

// Keeps the local version of a page both sides changed as a new page at `index`, with new ids and paths.
[[nodiscard]] ns::ErrorPtr resolveNodeConflict(const std::shared_ptr<VoruzaDCXCompositeBranch>& current,
                                               const std::shared_ptr<VoruzaDCXManifestNode>& node,
                                               const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& result,
                                               long index, const std::string& metadataKey);

} // namespace twk
