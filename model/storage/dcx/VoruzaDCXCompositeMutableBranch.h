#pragma once

#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"

// The branch being edited: the composite's current branch.
class VoruzaDCXCompositeMutableBranch : public VoruzaDCXCompositeBranch {
public:
    using VoruzaDCXCompositeBranch::VoruzaDCXCompositeBranch;
    static std::shared_ptr<VoruzaDCXCompositeMutableBranch>
    compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                 std::shared_ptr<VoruzaDCXManifest> andManifest);

    // Whether the manifest has changes not yet written; no without a manifest.
    bool isDirty() const;
    // The branch's metadata as an editable object; the same object on every call.
    std::shared_ptr<VoruzaDCXMutableMetadata> mutableMetadata();
    // Makes the folder, writes the manifest atomically with a new save id, then asks the composite for a
    // background clean-up. Raises when the composite is gone after a successful write.
    bool writeManifestTo(const std::string& path, ns::ErrorPtr* withError);
};
