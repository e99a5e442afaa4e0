#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"

std::shared_ptr<VoruzaDCXCompositeMutableBranch>
VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                              std::shared_ptr<VoruzaDCXManifest> andManifest)
{
    return std::make_shared<VoruzaDCXCompositeMutableBranch>(composite, std::move(andManifest));
}

bool VoruzaDCXCompositeMutableBranch::isDirty() const
{
    auto m = manifest();
    return m && m->isDirty();
}

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXCompositeMutableBranch::mutableMetadata()
{
    auto held = metadata();
    if (!held)
        return nullptr;
    if (held->isMutable())
        return std::static_pointer_cast<VoruzaDCXMutableMetadata>(held);
    auto editable = held->mutableCopy();
    setMetadata(editable);
    return editable;
}

bool VoruzaDCXCompositeMutableBranch::writeManifestTo(const std::string& path, ns::ErrorPtr* withError)
{
    auto m = manifest();
    if (!m)
        ns::raise(ns::kInternalInconsistencyException, "Manifest must be loaded.");
    std::string folder = ns::path::deletingLastComponent(path);
    if (!folder.empty() && !ns::FileManager::defaultManager()->createDirectoryAtPath(folder, true, withError))
        return false;
    if (!m->writeToFile(path, true, withError))
        return false;
    auto composite = weakComposite();
    if (!composite)
        ns::raise(ns::kInternalInconsistencyException, "Using branch after the composite has been released");
    composite->requestDeletionOfUnsusedLocalFiles();
    return true;
}
