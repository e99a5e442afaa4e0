/*
 * Adds up file sizes on disk to tell how much a pull or a push moved. Both counters first look up
 * the composite's folder, then take component paths from one of its branches and sum the sizes the
 * files have at that moment.
 */
#include "kit/assets/TWKTransferBytes.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "platform/foundation/files/FileManager.h"

#include <set>
#include <string>

namespace twk {

namespace {

std::int64_t sizeOf(const std::string& path)
{
    // A path without attributes counts as 0, so a missing manifest or component file adds nothing
    // and stops nothing.
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(path);
    return attributes ? std::int64_t(attributes->size) : 0;
}

std::optional<std::string> folderOf(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    auto path = composite ? composite->path() : std::nullopt;
    // A null composite ends here too, which is why the callers use the composite without a further
    // check once they have a folder.
    if (!path || !ns::FileManager::defaultManager()->fileExistsAtPath(*path))
        return std::nullopt;
    return path;
}

void collect(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, std::set<std::string>& paths, bool add)
{
    if (!branch)
        return;
    for (auto& component : branch->getAllComponents())
        if (auto path = branch->pathForComponent(*component, nullptr)) {
            if (add)
                paths.insert(*path);
            else
                paths.erase(*path);
        }
}

} // namespace

std::int64_t recordPulledData(const std::shared_ptr<VoruzaDCXComposite>& composite, bool countAll)
{
    auto folder = folderOf(composite);
    if (!folder)
        return 0;
    std::set<std::string> paths;
    auto manifest = ns::path::appendingComponent(*folder, "pull.manifest");
    if (ns::FileManager::defaultManager()->fileExistsAtPath(manifest))
        paths.insert(manifest);
    collect(composite->pulled(), paths, true);
    // Erasing has to follow inserting: with pulled files a and b and current files b and c, only a
    // is left to count.
    if (!countAll)
        collect(composite->current(), paths, false);
    std::int64_t total = 0;
    for (auto& path : paths)
        total += sizeOf(path);
    return total;
}

std::int64_t recordPushedData(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    auto folder = folderOf(composite);
    if (!folder)
        return 0;
    std::int64_t total = 0;
    auto current = composite->current();
    // The state is optional, and a branch without one compares unequal, so its modified files are
    // counted.
    if (current && current->compositeState() != std::optional<std::string>(VoruzaDCXAssetStatePendingDelete))
        for (auto& component : current->getAllComponents())
            if (component->state() == std::optional<std::string>(VoruzaDCXAssetStateModified))
                if (auto path = current->pathForComponent(*component, nullptr))
                    total += sizeOf(*path);
    return total + sizeOf(ns::path::appendingComponent(*folder, "push.manifest"));
}

} // namespace twk
