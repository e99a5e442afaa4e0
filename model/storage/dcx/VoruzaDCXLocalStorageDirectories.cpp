/*
 * Maps a composite's folder to fixed locations for its manifests, journal, client data and
 * component files, and carries out the file operations that go with that layout. Component paths
 * are joined to a branch folder and then checked to still lie inside it before they are used. A
 * pull is accepted by completing the pull folder, putting it in the place of the current folder
 * and moving the base manifest out of it, in that order. Discarding a branch removes its whole
 * sub-folder. The object keeps no data of its own: the state is on disk and in the composite
 * passed in.
 */
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/text/Format.h"

using voruzadcx::existsAt;
using voruzadcx::hasNul;
using voruzadcx::inComposite;
using voruzadcx::liesInside;

namespace {

ns::ErrorPtr reachesOut(const std::optional<std::string>& path)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(
        VoruzaDCXErrorComponentPathOutsideComposite, VoruzaDCXErrorDomain,
        ns::format("Component path '%@' reaches out of composite directory", {voruzadcx::orNull(path)}));
}

// Standardises the composite's path before joining, unlike inComposite, because liesInside
// compares plain text and needs both sides in the same form.
std::optional<std::string> branchFolder(const VoruzaDCXComposite& composite, const char* name)
{
    auto folder = composite.path();
    if (!folder)
        return std::nullopt;
    return ns::path::appendingComponent(ns::path::standardizing(*folder), name);
}

} // namespace

const VoruzaDCXLocalStorageDirectories* VoruzaDCXLocalStorageDirectories::instance()
{
    // Built on the first call and shared by all later ones; C++ makes that first construction
    // thread-safe.
    static const VoruzaDCXLocalStorageDirectories scheme;
    return &scheme;
}

// Like the manifest and journal paths below, this only joins names: the file need not exist, and a
// composite without a path gives nullopt. A composite at "/c" gives "/c/clientdata".
std::optional<std::string>
VoruzaDCXLocalStorageDirectories::clientDataPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "clientdata");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::currentManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "current/manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::currentBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "base/manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::pullManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "pull/manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::pullBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    // Must keep the file name "manifest.base": acceptPulledManifest looks for it under that name
    // after the pull folder has become the current one.
    return inComposite(c, "pull/manifest.base");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::pushManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push/manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::pushBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push/manifest.base");
}

std::optional<std::string>
VoruzaDCXLocalStorageDirectories::pushJournalPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push/journal");
}

std::optional<std::string> VoruzaDCXLocalStorageDirectories::newPathOfComponent(const VoruzaDCXComponent& component,
                                                                                VoruzaDCXManifest& inManifest,
                                                                                const VoruzaDCXComposite& ofComposite,
                                                                                ns::ErrorPtr* withError) const
{
    // With isPulled false this is the path the component already has under "current", so new
    // content lands on the old file.
    return pathOfComponent(component, inManifest, ofComposite, false, withError);
}

bool VoruzaDCXLocalStorageDirectories::updateComponent(VoruzaDCXMutableComponent& component, VoruzaDCXManifest&,
                                                       const VoruzaDCXComposite& ofComposite,
                                                       const std::optional<std::string>& withNewPath,
                                                       ns::ErrorPtr* withError) const
{
    // No new path means nothing to record, which counts as success.
    if (!withNewPath)
        return true;
    auto folder = branchFolder(ofComposite, "current");
    std::string file = ns::path::standardizing(*withNewPath);
    // The NUL check looks at the path as given, since standardising could drop the part that holds
    // the NUL. A composite without a path is refused here too, with the same error.
    if (!folder || hasNul(withNewPath) || !liesInside(file, ns::path::standardizing(*folder))) {
        if (withError)
            *withError = reachesOut(file);
        return false;
    }
    // The 1 skips the slash after the folder. With folder "/c/current" (10 characters) and file
    // "/c/current/img/a.png", the text from position 11 on is "img/a.png". liesInside has already
    // made sure that at least one character follows.
    std::string relative = file.substr(ns::path::standardizing(*folder).size() + 1);
    if (component.path() != relative)
        component.setPath(relative);
    // A file that is not there leaves the length as it was, and the update still succeeds.
    if (auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(file))
        component.setLength(ns::Value(attributes->size));
    return true;
}

std::optional<std::string> VoruzaDCXLocalStorageDirectories::pathOfComponent(const VoruzaDCXComponent& component,
                                                                             VoruzaDCXManifest&,
                                                                             const VoruzaDCXComposite& ofComposite,
                                                                             bool isPulled,
                                                                             ns::ErrorPtr* withError) const
{
    // A composite without a path gives nullopt and leaves withError untouched, unlike a path that
    // reaches out.
    auto folder = branchFolder(ofComposite, isPulled ? "pull" : "current");
    if (!folder)
        return std::nullopt;
    std::string standardFolder = ns::path::standardizing(*folder);
    // A component without a path is joined as empty text; nothing then follows the folder, so
    // liesInside refuses it. A path such as "../base/manifest" is refused because it no longer
    // starts with the folder once standardised.
    std::string file =
        ns::path::standardizing(ns::path::appendingComponent(standardFolder, component.path().value_or(std::string())));
    // Checked before standardising too: ".." could take a component with a NUL byte away.
    if (hasNul(component.path()) || !liesInside(file, standardFolder)) {
        if (withError)
            *withError = reachesOut(component.path());
        return std::nullopt;
    }
    return file;
}

std::map<std::string, std::string> VoruzaDCXLocalStorageDirectories::existingLocalStoragePathsForComponentsInBranch(
    const VoruzaDCXCompositeBranch& branch) const
{
    std::map<std::string, std::string> paths;
    auto composite = branch.weakComposite();
    auto manifest = branch.manifest();
    if (!composite || !manifest)
        return paths;
    // Compared by identity: only the branch object the composite holds as pulled is looked up
    // under "pull", any other one under "current".
    bool isPulled = composite->heldPulled().get() == &branch;
    for (const auto& component : branch.getAllComponents()) {
        auto componentId = component->componentId();
        if (!componentId)
            continue;
        // No error is asked for, so a component whose path reaches out is simply left out of the
        // map, like one whose file is missing.
        auto file = pathOfComponent(*component, *manifest, *composite, isPulled, nullptr);
        if (file && existsAt(*file))
            paths[*componentId] = *file;
    }
    return paths;
}

// A null manifest means the one already in the pull folder is used as it stands.
bool VoruzaDCXLocalStorageDirectories::acceptPulledManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                                            VoruzaDCXComposite& forComposite,
                                                            ns::ErrorPtr* withError) const
{
    auto pull = branchFolder(forComposite, "pull");
    auto current = branchFolder(forComposite, "current");
    if (!pull || !current)
        return false;
    // Written before the swap, so that it travels with the folder and becomes "current/manifest".
    // The path can be dereferenced because the check above has shown that the composite has one.
    if (manifest && !manifest->writeToFile(*pullManifestPathForComposite(forComposite), true, withError))
        return false;
    auto fm = ns::FileManager::defaultManager();
    // The folder is exchanged as a whole, so a file that was only in the old "current" is gone
    // afterwards. The first pull finds no folder to replace and is a plain move.
    bool placed = fm->fileExistsAtPath(*current) ? fm->replaceItemAtPath(*current, *pull, withError)
                                                 : fm->moveItemAtPath(*pull, *current, withError);
    if (!placed)
        return false;
    // The base manifest came along as "current/manifest.base" and belongs in "base/manifest"; this
    // works only after the swap.
    bool moved =
        VoruzaStorageFileUtils::moveFileAtomicallyFrom(ns::path::appendingComponent(*current, "manifest.base"),
                                                       *currentBaseManifestPathForComposite(forComposite), withError);
    // Refreshed whether or not the move worked; the return value reports the move.
    forComposite.updateBaseBranch();
    return moved;
}

bool VoruzaDCXLocalStorageDirectories::discardBranch(const std::string& name, VoruzaDCXComposite& ofComposite,
                                                     ns::ErrorPtr* withError)
{
    auto folder = ofComposite.path();
    return !folder || voruzadcx::removeIfPresent(ns::path::appendingComponent(*folder, name), withError);
}

bool VoruzaDCXLocalStorageDirectories::discardPullOfComposite(VoruzaDCXComposite& composite,
                                                              ns::ErrorPtr* withError) const
{
    return discardBranch("pull", composite, withError);
}

bool VoruzaDCXLocalStorageDirectories::discardPushOfComposite(VoruzaDCXComposite& composite,
                                                              ns::ErrorPtr* withError) const
{
    return discardBranch("push", composite, withError);
}

bool VoruzaDCXLocalStorageDirectories::resetBindingOfComposite(VoruzaDCXComposite& composite,
                                                               ns::ErrorPtr* withError) const
{
    // Stops at the first failure, and what was removed before it stays removed. The "current"
    // folder is not touched.
    if (!discardPullOfComposite(composite, withError) || !discardPushOfComposite(composite, withError) ||
        !discardBranch("base", composite, withError))
        return false;
    // Comes after the "base" folder is gone, so that the composite does not go on with a base
    // branch from before the removal.
    composite.updateBaseBranch();
    return true;
}

bool VoruzaDCXLocalStorageDirectories::removeLocalFilesOfComposite(VoruzaDCXComposite& composite,
                                                                   ns::ErrorPtr* withError) const
{
    auto folder = composite.path();
    // Takes the whole composite folder with every branch and the client data; without a path there
    // is nothing to remove.
    return !folder || ns::FileManager::defaultManager()->removeItemAtPath(*folder, withError);
}

std::optional<std::uint64_t>
VoruzaDCXLocalStorageDirectories::removeUnusedLocalFilesOfComposite(const VoruzaDCXComposite&, ns::ErrorPtr*) const
{
    return 0;
}

void VoruzaDCXLocalStorageDirectories::updateLocalStorageDataInManifest(VoruzaDCXManifest&, VoruzaDCXManifest&) const {}

void VoruzaDCXLocalStorageDirectories::didRemoveComponent(const VoruzaDCXComponent&, VoruzaDCXManifest&) const {}

void VoruzaDCXLocalStorageDirectories::didRemoveLocalFileForComponent(const VoruzaDCXComponent&,
                                                                      VoruzaDCXManifest&) const
{
}
