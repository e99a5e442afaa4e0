/*
 * Keeps a library as a composite whose first two root children hold elements and categories, with
 * a folder of renditions and a plist that indexes them. Changes are grouped by a depth count: the
 * end that brings it to zero commits, stamps the modified time and tells the manager. The library
 * lock orders changes, while stateMutex_ guards the composite, id and committed branch pointers
 * and renditionsMutex_ the rendition path and map. Where the library lock and one of these are
 * both needed, the library lock comes first. A push and pull asked for under the lock runs after
 * its release.
 */
#include "model/storage/library/VoruzaLibraryComposite.h"

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/UUID.h"

namespace {

// Stamps are stored in milliseconds and handed out in seconds: 1500 gives 1.5. A missing or
// non-numeric stamp gives 0.0.
double secondsOf(const ns::Value& stamp)
{
    return stamp.isNumber() ? stamp.doubleValue() / 1000.0 : 0.0;
}

// Matches six ASCII characters whatever the locale. Bytes from 0x80 up never match, so trimming
// cannot cut a UTF-8 character apart.
bool isWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Creation and opening.

VoruzaLibraryComposite::Ptr VoruzaLibraryComposite::libraryWithName(const std::string& name, ns::ErrorPtr* andError)
{
    // Checked before anything is created, so a bad name leaves no folder behind.
    auto trimmed = validateAndTrimName(name);
    if (!trimmed) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
        return nullptr;
    }
    auto library = std::make_shared<VoruzaLibraryComposite>(PrivateTag{});
    // One id serves as folder name, composite id and, later, renditions folder name.
    const std::string libraryId = ns::UUID::create().UUIDString();
    std::string folder;
    if (!library->createLibraryFolder(libraryId, &folder, andError))
        return nullptr;
    auto composite = VoruzaDCXComposite::compositeWithName(*trimmed, std::string(VoruzaLibraryCompositeTypeValue),
                                                           folder, libraryId, std::nullopt, nullptr);
    if (!composite) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorComposite, nullptr, folder);
        return nullptr;
    }
    composite->setInitializeMetadataFromManifest(false);
    library->dcxComposite_ = composite;
    library->libraryId_ = composite->compositeId().value_or(libraryId);

    auto branch = composite->current();
    ns::ErrorPtr insertError;
    // The order matters: getElementsNodeOfCompositeBranch finds the elements node by its position,
    // 0, and wants a second child beside it. The chain stops at the first failure, so insertError
    // belongs to that step.
    if (!branch ||
        !branch->insertChild(
            VoruzaDCXMutableManifestNode::nodeWithName(std::string(VoruzaLibraryCompositeElementsNodeName)), nullptr, 0,
            &insertError) ||
        !branch->insertChild(
            VoruzaDCXMutableManifestNode::nodeWithName(std::string(VoruzaLibraryCompositeCategoriesNodeName)), nullptr,
            1, &insertError)) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorComposite, insertError);
        return nullptr;
    }
    branch->setValue(VoruzaLibraryManifestVersion, VoruzaLibraryCompositeVersionKey);
    // One reading serves both stamps; the commit below then moves the modified stamp on to its own
    // time.
    const double now = VoruzaLibraryUtils::getCurrentTimeInMilliseconds();
    branch->setValue(now, VoruzaLibraryCompositeCreatedKey);
    branch->setValue(now, VoruzaLibraryCompositeModifiedKey);
    // Set by hand because commitWithError sets it only on success; a failed first commit would
    // otherwise leave the library with no branch to compare against.
    library->lastCommittedBranch_ = branch->mutableCopy();

    // Neither the first commit nor the renditions folder fails the creation; their errors stay in the slot.
    (void)library->commitWithError(andError);
    (void)library->createRenditionsFolder(library->libraryId_, andError);
    return library;
}

VoruzaLibraryComposite::Ptr VoruzaLibraryComposite::libraryWithPath(const std::string& path, ns::ErrorPtr* andError)
{
    ns::ErrorPtr readError;
    auto composite = VoruzaDCXComposite::compositeFromPath(path, nullptr, &readError);
    if (!composite || !composite->current()) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorComposite, nullptr, path);
        return nullptr;
    }
    auto library = std::make_shared<VoruzaLibraryComposite>(PrivateTag{});
    // The next steps depend on this one: it sets the id, the id names the renditions folder, and
    // the plist is read from that folder's path.
    library->takeComposite(composite);
    (void)library->createRenditionsFolder(library->libraryId_, nullptr);
    library->readLibraryPlist();
    return library;
}

VoruzaLibraryComposite::Ptr
VoruzaLibraryComposite::initWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite, ns::ErrorPtr* andError)
{
    if (!composite) {
        VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
        return nullptr;
    }
    auto library = std::make_shared<VoruzaLibraryComposite>(PrivateTag{});
    library->takeComposite(composite);
    (void)library->createRenditionsFolder(library->libraryId_, nullptr);
    return library;
}

void VoruzaLibraryComposite::takeComposite(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    composite->setInitializeMetadataFromManifest(false);
    // The composite and its id change under one hold of the mutex, so no reader gets the new one
    // with the old other.
    std::lock_guard state(stateMutex_);
    dcxComposite_ = composite;
    libraryId_ = composite->compositeId().value_or("");
}

void VoruzaLibraryComposite::refreshWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    if (!composite)
        return; // a programming error; the library keeps the composite it has
    // The library lock keeps the swap out of the middle of a changing operation; the state mutex
    // covers readers that do not take that lock. A composite without an id leaves the old id in
    // place, and lastCommittedBranch_ is not touched.
    StLibraryLocker locker(*this);
    std::lock_guard state(stateMutex_);
    dcxComposite_ = composite;
    libraryId_ = composite->compositeId().value_or(libraryId_);
}

bool VoruzaLibraryComposite::deleteLibraryWithError(ns::ErrorPtr* error)
{
    StLibraryLocker locker(*this);
    return deleteLibraryWithErrorLocked(error);
}

// The caller holds the library lock. A bound composite that the server has not yet deleted is only
// marked and committed, and stays attached to the library. In the other cases, including a
// composite without a branch, local storage is removed and the composite dropped. Without a
// composite only the renditions folder is left to delete.
bool VoruzaLibraryComposite::deleteLibraryWithErrorLocked(ns::ErrorPtr* error)
{
    auto composite = dcxComposite();
    if (composite) {
        auto branch = composite->current();
        const bool deletedOnServer =
            branch && branch->compositeState() == std::string(VoruzaDCXAssetStateCommittedDelete);
        if (composite->isBound() && branch && !deletedOnServer) {
            branch->markCompositeForDeletion();
            // The mark must survive a restart, so a failed commit leaves the library as it was.
            ns::ErrorPtr commitError;
            if (!composite->commitChangesWithError(&commitError)) {
                // Undoes the mark in memory: back to the last committed state, or to modified when
                // there is none.
                branch->setCompositeState(
                    composite->committedCompositeState().value_or(std::string(VoruzaDCXAssetStateModified)));
                return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorCommit, commitError);
            }
        } else {
            // Never pushed, or already gone from the server: nothing is left to tell it.
            ns::ErrorPtr removeError;
            if (!composite->removeLocalStorage(&removeError) && removeError)
                return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorRemoveStorage, removeError, std::nullopt,
                                                    composite->compositeId());
            setDcxComposite(nullptr);
        }
    }
    (void)deleteRenditionsFolder(libraryId());
    // Leftover renditions do not fail the deletion.
    return true;
}

// Identity and state.

std::string VoruzaLibraryComposite::libraryId() const
{
    std::lock_guard state(stateMutex_);
    return libraryId_;
}

void VoruzaLibraryComposite::setLibraryId(const std::string& libraryId)
{
    StLibraryLocker locker(*this);
    std::lock_guard state(stateMutex_);
    libraryId_ = libraryId;
}

std::shared_ptr<VoruzaDCXComposite> VoruzaLibraryComposite::dcxComposite() const
{
    // Hands out a shared copy, so a composite swapped out meanwhile stays alive for whoever is
    // using it. Methods here take one copy at the start and keep to it; a second call could return
    // another composite.
    std::lock_guard state(stateMutex_);
    return dcxComposite_;
}

void VoruzaLibraryComposite::setDcxComposite(std::shared_ptr<VoruzaDCXComposite> composite)
{
    std::lock_guard state(stateMutex_);
    dcxComposite_ = std::move(composite);
}

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaLibraryComposite::lastCommittedBranch() const
{
    std::lock_guard state(stateMutex_);
    return lastCommittedBranch_;
}

void VoruzaLibraryComposite::setLastCommittedBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch)
{
    std::lock_guard state(stateMutex_);
    lastCommittedBranch_ = std::move(branch);
}

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaLibraryComposite::currentBranch() const
{
    // Null in two cases: no composite, or a composite with no current branch. Callers test for it
    // before use.
    auto composite = dcxComposite();
    return composite ? composite->current() : nullptr;
}

std::optional<std::string> VoruzaLibraryComposite::name()
{
    StLibraryLocker locker(*this);
    return nameLocked();
}

// For callers that already hold the library lock.
std::optional<std::string> VoruzaLibraryComposite::nameLocked()
{
    auto branch = currentBranch();
    return branch ? branch->name() : std::nullopt;
}

void VoruzaLibraryComposite::setName(const std::string& name)
{
    // Declared before the bracket, so it is destroyed after it: the bracket ends, and may commit,
    // while the lock is still held.
    StLibraryLocker locker(*this);
    // The rename's outcome is not reported: the setter has no error slot.
    StBeginEndLibraryOperation bracket(*this, nullptr);
    auto branch = currentBranch();
    if (!branch)
        return;
    // A name of white space alone leaves the old name standing.
    if (auto trimmed = validateAndTrimName(name))
        branch->setName(*trimmed);
}

long VoruzaLibraryComposite::getVersion()
{
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    if (!branch)
        return 0;
    // A missing or non-numeric version reads as 0, the same answer as no branch.
    const ns::Value version = branch->valueForKey(VoruzaLibraryCompositeVersionKey);
    return version.isNumber() ? long(version.integerValue()) : 0;
}

long VoruzaLibraryComposite::collaboration() const
{
    auto composite = dcxComposite();
    return composite ? long(composite->collaborationType()) : 0;
}

bool VoruzaLibraryComposite::hasUnsyncedChanges()
{
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    // Each state but unmodified counts, pending deletion included. An absent state differs from
    // the constant too, so it counts as unsynced.
    return branch && branch->compositeState() != std::string(VoruzaDCXAssetStateUnmodified);
}

std::optional<std::string> VoruzaLibraryComposite::currentState()
{
    StLibraryLocker locker(*this);
    auto branch = currentBranch();
    return branch ? branch->compositeState() : std::nullopt;
}

bool VoruzaLibraryComposite::isPendingDelete() const
{
    // The library lock guards the branch; const only in the seam's signature.
    auto* self = const_cast<VoruzaLibraryComposite*>(this);
    StLibraryLocker locker(*self);
    auto branch = currentBranch();
    // No branch also answers true, which covers a library whose composite
    // deleteLibraryWithErrorLocked has already dropped.
    return !branch || branch->compositeState() == std::string(VoruzaDCXAssetStatePendingDelete);
}

double VoruzaLibraryComposite::created() const
{
    auto branch = currentBranch();
    return branch ? secondsOf(branch->valueForKey(VoruzaLibraryCompositeCreatedKey)) : 0.0;
}

double VoruzaLibraryComposite::modified() const
{
    auto branch = currentBranch();
    return branch ? secondsOf(branch->valueForKey(VoruzaLibraryCompositeModifiedKey)) : 0.0;
}

void VoruzaLibraryComposite::updateModified()
{
    if (auto branch = currentBranch())
        branch->setValue(VoruzaLibraryUtils::getCurrentTimeInMilliseconds(), VoruzaLibraryCompositeModifiedKey);
}

std::string VoruzaLibraryComposite::renditionsPath() const
{
    std::lock_guard guard(renditionsMutex_);
    return renditionsPath_;
}

// Locking and change grouping.

void VoruzaLibraryComposite::lock()
{
    lock_.lock();
}

bool VoruzaLibraryComposite::tryLock()
{
    return lock_.try_lock();
}

void VoruzaLibraryComposite::unlock()
{
    lock_.unlock();
    // A cheap look without the mutex, since most unlocks have no pass waiting. It decides nothing
    // for good: the flag is taken below.
    if (!passWanted_.load())
        return;
    std::shared_ptr<VoruzaLibraryManager> manager;
    {
        std::lock_guard guard(passMutex_);
        // Two unlocking threads may both have seen the flag set; the exchange lets just one of
        // them go on. The mutex keeps the flag and the manager pointer of one request together.
        if (!passWanted_.exchange(false))
            return;
        // The held pointer is weak and is emptied here. If the manager is gone, lock() gives null
        // and the request lapses.
        manager = std::exchange(passManager_, {}).lock();
    }
    // After the unlock: the pass takes the manager lock, which comes after this one.
    if (manager)
        manager->doPushAndPull(false, false);
}

// Requests do not add up: two before one unlock lead to a single pass, with the manager given
// last.
void VoruzaLibraryComposite::askForPassAtUnlock(const std::weak_ptr<VoruzaLibraryManager>& manager)
{
    std::lock_guard guard(passMutex_);
    passManager_ = manager;
    passWanted_.store(true);
}

// Flag and pointer are cleared together, so a later request starts from nothing.
void VoruzaLibraryComposite::dropPassAtUnlock()
{
    std::lock_guard guard(passMutex_);
    passWanted_.store(false);
    passManager_.reset();
}

void VoruzaLibraryComposite::beginChanges()
{
    editingOperationRefCount_.fetch_add(1);
}

bool VoruzaLibraryComposite::endChangesWithError(ns::ErrorPtr* error)
{
    std::uint64_t depth = editingOperationRefCount_.load();
    // Lowers the count only if it is above zero; a plain decrement at 0 would wrap the unsigned
    // count to its maximum. When another thread changes it in between, the exchange loads the new
    // depth and the zero test runs again.
    do {
        if (depth == 0)
            return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorUnbalancedEnd);
    } while (!editingOperationRefCount_.compare_exchange_weak(depth, depth - 1));
    // With two nested brackets the depth goes from 2 to 1 at the inner end, which returns without
    // saving, and from 1 to 0 at the outer end, which commits both.
    if (depth - 1 != 0)
        return true;
    // Unlike the platform's answer, a failed outermost commit is a failure: nothing was saved.
    return commitWithError(error);
}

bool VoruzaLibraryComposite::commitWithError(ns::ErrorPtr* error)
{
    auto composite = dcxComposite();
    if (!composite)
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorCommit);
    // Stamped before the commit so that the new time is part of what is saved.
    updateModified();
    ns::ErrorPtr commitError;
    // On failure the manager is not told and lastCommittedBranch_ keeps the earlier state. The
    // composite still holds the edits, so a later commit can save them.
    if (!composite->commitChangesWithError(&commitError))
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorCommit, commitError);
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->libraryChanged(shared_from_this());
    auto branch = composite->current();
    // A copy, because the current branch goes on changing with later edits.
    setLastCommittedBranch(branch ? branch->mutableCopy() : nullptr);
    return true;
}

bool VoruzaLibraryComposite::discardChanges()
{
    auto composite = dcxComposite();
    auto path = composite ? composite->path() : std::nullopt;
    if (!path)
        return false;
    ns::ErrorPtr readError;
    // The stored state is read into a second composite first. If that fails, the library keeps the
    // one it has, edits included.
    auto fresh = VoruzaDCXComposite::compositeFromPath(*path, nullptr, &readError);
    if (!fresh || readError)
        return false;
    fresh->setInitializeMetadataFromManifest(false);
    StLibraryLocker locker(*this);
    setDcxComposite(fresh);
    // Brackets opened before this no longer count: one that ends afterwards finds depth 0 and gets
    // VoruzaLibraryErrorUnbalancedEnd instead of a commit.
    editingOperationRefCount_.store(0);
    return true;
}

// Layout.

VoruzaLibraryComposite::NodePtr
VoruzaLibraryComposite::getElementsNodeOfComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   ns::ErrorPtr* withError)
{
    return composite ? getElementsNodeOfCompositeBranch(composite->current(), withError) : nullptr;
}

VoruzaLibraryComposite::NodePtr
VoruzaLibraryComposite::getElementsNodeOfCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                         ns::ErrorPtr* /*withError*/)
{
    if (!branch)
        return nullptr;
    // The children of the root. Both nodes made by libraryWithName must be there, but only the
    // first one's name is checked. Another layout gives null and sets no error.
    auto children = branch->getChildrenOf(nullptr);
    if (children.size() < 2 || children[0]->name() != std::string(VoruzaLibraryCompositeElementsNodeName))
        return nullptr;
    return children[0];
}

VoruzaLibraryComposite::NodePtr VoruzaLibraryComposite::elementsNode() const
{
    return getElementsNodeOfCompositeBranch(currentBranch(), nullptr);
}

// Cuts white space at both ends only: "  My Set\n" has 9 bytes, first stops at 2 and last at 8,
// which leaves "My Set" with its inner space. If nothing remains the result is empty, which
// callers treat as an invalid name.
std::optional<std::string> VoruzaLibraryComposite::validateAndTrimName(const std::string& name)
{
    std::size_t first = 0;
    std::size_t last = name.size();
    while (first < last && isWhiteSpace(static_cast<unsigned char>(name[first])))
        ++first;
    while (last > first && isWhiteSpace(static_cast<unsigned char>(name[last - 1])))
        --last;
    if (first == last)
        return std::nullopt;
    return name.substr(first, last - first);
}

bool VoruzaLibraryComposite::createLibraryFolder(const std::string& folderName, std::string* withResultPath,
                                                 ns::ErrorPtr* andError)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    auto root = manager ? manager->rootLibrariesURL() : std::nullopt;
    if (!root)
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorNotStarted);
    // The name is joined to the root below, so it must be one component; with separators in it the
    // folder could land elsewhere.
    if (!VoruzaLibraryUtils::isSinglePathComponent(folderName))
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
    const std::string folder = ns::path::appendingComponent(*root, folderName);
    auto files = ns::FileManager::defaultManager();
    bool isFolder = false;
    if (files->fileExistsAtPath(folder, &isFolder) && isFolder)
        return true; // the usual case when a library is opened again: one look, no creation
    ns::ErrorPtr fileError;
    if (!files->createDirectoryAtPath(folder, true, &fileError)) {
        ns::logError("Failed to create library directory: " + (fileError ? fileError->description() : std::string()));
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorLibraryFolder, fileError, folder);
    }
    if (withResultPath)
        *withResultPath = folder;
    return true;
}

bool VoruzaLibraryComposite::createRenditionsFolder(const std::string& libraryId, ns::ErrorPtr* andError)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    // Needs a started manager, not just an existing one.
    if (!manager || !manager->isStarted())
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorNotStarted);
    auto root = manager->rootRenditionsURL();
    // An id from a manifest names a folder: it must stay one name inside the renditions root.
    if (!root || !VoruzaLibraryUtils::isSinglePathComponent(libraryId))
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
    const std::string folder = ns::path::appendingComponent(*root, libraryId);
    {
        // Recorded before the folder is looked for or made, so the path is known even if creation
        // fails. The mutex covers the assignment alone and is not held during file work.
        std::lock_guard guard(renditionsMutex_);
        renditionsPath_ = folder;
    }
    auto files = ns::FileManager::defaultManager();
    // Existence alone is not enough: a plain file of that name exists too.
    bool isFolder = false;
    if (files->fileExistsAtPath(folder, &isFolder) && isFolder)
        return true; // the usual case when a library is opened again: one look, no creation
    ns::ErrorPtr fileError;
    if (!files->createDirectoryAtPath(folder, true, &fileError)) {
        ns::logError("Failed to create library renditions directory: " +
                     (fileError ? fileError->description() : std::string()));
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorLibraryFolder, fileError, folder);
    }
    return true;
}

bool VoruzaLibraryComposite::deleteRenditionsFolder(const std::string& libraryId)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    auto root = manager ? manager->rootRenditionsURL() : std::nullopt;
    // The same one-component rule as on creation, and here it matters more, since the whole folder
    // is removed.
    if (!root || !VoruzaLibraryUtils::isSinglePathComponent(libraryId))
        return false;
    const std::string folder = ns::path::appendingComponent(*root, libraryId);
    {
        std::lock_guard guard(renditionsMutex_);
        renditionsPath_ = folder;
    }
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr removeError;
    return files->removeItemAtPath(folder, &removeError);
}

// library.plist.

VoruzaLibraryComposite::RenditionMap VoruzaLibraryComposite::readLibraryPlist(const ns::Data& bytes)
{
    // Expects a dictionary under the renditions key that maps element id to size key to path. What
    // does not fit is left out instead of failing the read: a wrong root gives an empty map, a
    // wrong entry loses that element, a wrong path loses that size.
    RenditionMap renditions;
    auto archive = ns::KeyedUnarchiver::unarchiveObjectWithData(bytes);
    auto root = archive && !archive->isObject() ? archive->value().dictionary() : nullptr;
    auto map = root ? root->objectForKey(VoruzaLibraryPlistRenditionsKey).dictionary() : nullptr;
    if (!map)
        return renditions;
    for (const auto& [elementId, entry] : map->entries()) {
        auto sizes = entry.dictionary();
        if (!sizes)
            continue;
        // Relative entries name files the library owns and deletes: only those inside their element's folder
        // are believed.
        if (!VoruzaLibraryUtils::isSinglePathComponent(elementId))
            continue;
        // Made before the paths are checked, so an element whose paths are all refused still
        // appears, with no sizes.
        auto& target = renditions[elementId];
        // A path starting with '/' is taken as it stands; a relative one has to pass
        // isOwnedRenditionPath for this element.
        for (const auto& [key, path] : sizes->entries())
            if (const std::string* text = path.string())
                if (!text->empty() && ((*text)[0] == '/' || isOwnedRenditionPath(elementId, *text)))
                    target[key] = *text;
    }
    return renditions;
}

std::optional<ns::Data> VoruzaLibraryComposite::archiveLibraryPlist(const RenditionMap& renditions)
{
    auto map = ns::Dictionary::create();
    // Writes the nesting that readLibraryPlist expects, so a change to one needs the same change
    // in the other. Elements without sizes are written as empty dictionaries.
    for (const auto& [elementId, sizes] : renditions) {
        auto entry = ns::Dictionary::create();
        for (const auto& [key, path] : sizes)
            entry->setObject(path, key);
        map->setObject(entry, elementId);
    }
    auto root = ns::Dictionary::create({{VoruzaLibraryPlistRenditionsKey, ns::Value(map)}});
    ns::ErrorPtr error;
    return ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(root), &error);
}

void VoruzaLibraryComposite::readLibraryPlist()
{
    // Held from the clearing to the filling, so others that take this mutex never see the map half
    // done. Clearing first means that an unset path or a missing file leaves no old entries.
    std::lock_guard guard(renditionsMutex_);
    renditions_.clear();
    if (renditionsPath_.empty())
        return;
    const std::string file = ns::path::appendingComponent(renditionsPath_, VoruzaLibraryPlistName);
    // A missing or unreadable file is an empty cache.
    if (auto bytes = ns::FileManager::defaultManager()->contentsAtPath(file, nullptr))
        renditions_ = readLibraryPlist(*bytes);
}

bool VoruzaLibraryComposite::writeLibraryPlist()
{
    // Code that already holds renditionsMutex_ calls writeLibraryPlistLocked instead.
    std::lock_guard guard(renditionsMutex_);
    return writeLibraryPlistLocked();
}

bool VoruzaLibraryComposite::writeLibraryPlistLocked()
{
    // An unset path means that no renditions folder was ever assigned, so there is nowhere to
    // write.
    if (renditionsPath_.empty())
        return false;
    // The archive is complete in memory before the file is touched; if it cannot be made, the file
    // on disk stays as it was.
    auto data = archiveLibraryPlist(renditions_);
    if (!data)
        return false;
    const std::string file = ns::path::appendingComponent(renditionsPath_, VoruzaLibraryPlistName);
    // Written beside the target and renamed over it, so a crash leaves the old file whole.
    ns::ErrorPtr error;
    return ns::FileManager::defaultManager()->writeData(*data, file, true, &error);
}
