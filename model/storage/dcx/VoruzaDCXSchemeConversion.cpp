/*
 * Guesses which storage scheme a composite on disk uses, and converts a composite from one scheme
 * to another. The conversion builds the result in a temporary folder: the source's manifests are
 * copied to where the target scheme expects them, a composite is opened on them, and each
 * component's file is then brought in through its branch. The destination is touched only by the
 * last step, after the commit, so an earlier failure leaves it as it was.
 */
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "platform/foundation/files/FileManager.h"

// Only a folder named "current" means the directories scheme. A plain file of that name, or a path
// where nothing exists, gives copy-on-write, so the answer is no proof that a composite is there.
long VoruzaDCXUtils::guessLocalStorageSchemeOfCompositeAtPath(const std::string& path)
{
    bool isDirectory = false;
    bool found = ns::FileManager::defaultManager()->fileExistsAtPath(ns::path::appendingComponent(path, "current"),
                                                                     &isDirectory);
    return found && isDirectory ? VoruzaDCXLocalStorageSchemeDirectories : VoruzaDCXLocalStorageSchemeCopyOnWrite;
}

namespace {

[[nodiscard]] bool copyInto(const std::string& from, const std::string& to, ns::ErrorPtr* error)
{
    auto fm = ns::FileManager::defaultManager();
    return fm->createDirectoryAtPath(ns::path::deletingLastComponent(to), true, error) &&
           fm->copyItemAtPath(from, to, error);
}

} // namespace

bool VoruzaDCXUtils::convertLocalStorageScheme(long sourceScheme, const std::string& ofCompositeAtPath,
                                               long toStorageScheme, const std::string& atDestinationPath,
                                               bool preserveSourceComponents, ns::ErrorPtr* withError)
{
    auto fm = ns::FileManager::defaultManager();
    auto source = VoruzaDCXComposite::createWithPath(ofCompositeAtPath, sourceScheme, std::nullopt, std::nullopt,
                                                     nullptr, withError);
    if (!source)
        return false;
    auto sourceCurrent = source->current();
    auto sourceManifestFile = source->currentManifestPath();
    if (!sourceCurrent || !sourceManifestFile)
        return false;

    std::string work = ns::path::appendingComponent(fm->temporaryDirectory(), VoruzaStorageUtils::generateUuid());
    if (!fm->createDirectoryAtPath(work, true, withError))
        return false;
    // Once the working folder exists, each failing exit goes through here so that the folder does
    // not stay behind.
    auto fail = [&] {
        fm->removeItemOrLog(work);
        return false;
    };

    auto targetClass = localStorageClassForScheme(toStorageScheme);
    // Serves only to ask the target scheme for its manifest paths inside the working folder. The
    // manifests must be in place before the real target is opened on that folder below.
    auto scratch = VoruzaDCXComposite::createWithName(std::string("ignore"), std::string("ignore"), work, std::nullopt,
                                                      std::nullopt, nullptr);
    if (!scratch)
        return fail();
    auto targetManifest = targetClass->currentManifestPathForComposite(*scratch);
    if (!targetManifest || !copyInto(*sourceManifestFile, *targetManifest, withError))
        return fail();
    bool isDirectory = false;
    auto sourceBase = source->baseManifestPath();
    // The base manifest is optional: without one the conversion goes on, but failing to copy an
    // existing one ends it.
    if (sourceBase && fm->fileExistsAtPath(*sourceBase, &isDirectory) && !isDirectory) {
        auto targetBase = targetClass->currentBaseManifestPathForComposite(*scratch);
        if (!targetBase || !copyInto(*sourceBase, *targetBase, withError))
            return fail();
    }

    auto target =
        VoruzaDCXComposite::createWithPath(work, toStorageScheme, std::nullopt, std::nullopt, nullptr, withError);
    auto targetCurrent = target ? target->current() : nullptr;
    if (!targetCurrent)
        return fail();
    // Taken from the source and set on the target after the loop, so it replaces whatever state
    // the component updates leave there.
    std::string state = sourceCurrent->compositeState().value_or(VoruzaDCXAssetStateUnmodified);
    bool immutable = targetClass->localComponentAssetsAreImmutable();
    for (const auto& x : sourceCurrent->getAllComponents()) {
        // No error is asked for, because a component without a local file does not fail the
        // conversion; it is dropped from the target below.
        auto file = sourceCurrent->pathForComponent(*x, nullptr);
        auto xState = x->state().value_or(VoruzaDCXAssetStateUnmodified);
        bool deleted = xState == VoruzaDCXAssetStatePendingDelete || xState == VoruzaDCXAssetStateCommittedDelete;
        auto counterpart = x->componentId() ? targetCurrent->getComponentWithId(*x->componentId()) : nullptr;
        if (!counterpart)
            continue;
        if (!file || (immutable && deleted)) {
            target->removeComponent(counterpart, targetCurrent->manifest());
            // Dropping a component makes the target differ from an unmodified source: with three
            // components, one of them without a file, the target keeps two and becomes modified.
            // Any other state already stands for itself and is kept.
            if (state == VoruzaDCXAssetStateUnmodified)
                state = VoruzaDCXAssetStateModified;
            continue;
        }
        auto updated = targetCurrent->updateComponent(counterpart, file, preserveSourceComponents, withError);
        if (!updated)
            return fail();
        // The content is the same and only its storage changed, so a component that was
        // unmodified, or had no state, is set back to unmodified after the update.
        if (xState == VoruzaDCXAssetStateUnmodified) {
            auto restored = updated->mutableCopy();
            restored->setState(std::string(VoruzaDCXAssetStateUnmodified));
            if (!targetCurrent->manifest()->updateComponent(restored, withError))
                return fail();
        }
    }
    targetCurrent->setCompositeState(state);
    // The working folder moves away next; no clean-up is to run in it.
    target->setAutoRemoveUnusedLocalFiles(false);
    if (!target->commitChangesWithError(withError))
        return fail();
    // Across filesystems the move copies beside the destination and renames it into place.
    bool placed = fm->fileExistsAtPath(atDestinationPath) ? fm->replaceItemAtPath(atDestinationPath, work, withError)
                                                          : fm->moveItemAtPath(work, atDestinationPath, withError);
    if (!placed)
        return fail();
    // The working folder has become the destination, so there is nothing left to remove.
    return true;
}
