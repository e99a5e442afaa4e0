/*
 * Keeps one composite together: its identity, its local path and its branches, each of which wraps
 * a manifest. The many factories end in designated(), which reads manifests from disk,
 * newComposite(), which makes a fresh one, or createWithManifest(), which adopts one. Branches
 * other than those made at construction are loaded when first asked for, from paths supplied by
 * the storage class chosen from the scheme, and are held until they are reset. While a current
 * branch is held its manifest is the authority for ID, href and collaboration type; the
 * composite's own fields serve only when there is none. One mutex guards the in-flight file names
 * and another the simple properties, while the branch pointers are used without a lock.
 */
#include "model/storage/dcx/VoruzaDCXComposite.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

#include <cmath>

namespace {

// Rounds down to a full second, so a clock reading of 1700000000.7 is recorded as 1700000000.
std::optional<ns::Date> nowInWholeSeconds()
{
    return ns::Date::dateWithTimeIntervalSince1970(std::floor(ns::Date::now().timeIntervalSince1970()));
}

ns::ErrorPtr directoriesRefused()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorUnsupportedStorageScheme, VoruzaDCXErrorDomain,
                                                  std::string(VoruzaDCXDirectoriesNoLongerSupported));
}

} // namespace

// Construction.

VoruzaDCXComposite::Ptr VoruzaDCXComposite::designated(const OptString& path, long scheme, const OptString& href,
                                                       const OptString& compositeId, const ControllerPtr& controller,
                                                       ns::ErrorPtr* error)
{
    auto composite = std::make_shared<VoruzaDCXComposite>(PrivateTag{});
    composite->controller_ = controller;
    composite->href_ = href;
    composite->compositeId_ = compositeId;
    // Storage class and path are set before the first read, because the manifest paths below are
    // worked out by that class from this composite.
    composite->localStorage_ = VoruzaDCXUtils::localStorageClassForScheme(scheme);
    composite->path_ = path;
    // Without a path there is nothing to read: the composite comes back with no branches and the
    // caller's error is left as it was.
    if (!path)
        return composite;

    ns::ErrorPtr readError;
    // A readable current manifest decides the matter. The pulled one is not even opened then;
    // pulled() fetches it later if someone asks.
    if (auto current = VoruzaDCXManifest::manifestWithContentsOfFile(*composite->currentManifestPath(), &readError)) {
        composite->current_ = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(composite, current);
        composite->updateCurrentBranchCommittedDate();
        return composite;
    }
    // A pulled manifest without a current one still makes a usable composite. current_ stays
    // empty, so the getters answer from the composite's fields, which is why the identity is
    // copied there. An href or ID passed by the caller takes precedence over the manifest's.
    if (auto pulled = VoruzaDCXManifest::manifestWithContentsOfFile(*composite->pulledManifestPath(), &readError)) {
        composite->pulled_ = VoruzaDCXCompositeBranch::compositeBranchWithComposite(composite, pulled);
        if (!href)
            composite->href_ = pulled->compositeHref();
        if (!compositeId)
            composite->compositeId_ = pulled->compositeId();
        composite->collaborationType_ = pulled->collaborationType();
        // The open has succeeded, so the caller is not left with an error from the failed read of
        // the current manifest.
        if (error)
            *error = nullptr;
        return composite;
    }
    // The same variable went through both reads, so what is reported here is the outcome of the
    // second, the pulled manifest's.
    if (error)
        *error = readError;
    return nullptr;
}

VoruzaDCXComposite::~VoruzaDCXComposite() = default;

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithPath(const OptString& path, long andStorageScheme,
                                                           const OptString& andHref, const OptString& andId,
                                                           const ControllerPtr& andController, ns::ErrorPtr* withError)
{
    return designated(path, andStorageScheme, andHref, andId, andController, withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithPath(const OptString& path, const ControllerPtr& andController,
                                                           ns::ErrorPtr* withError)
{
    return designated(path, VoruzaDCXLocalStorageSchemeCopyOnWrite, std::nullopt, std::nullopt, andController,
                      withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithHref(const OptString& href, const OptString& andId,
                                                           const ControllerPtr& andController)
{
    // With no path designated() reads nothing and cannot fail, so there is no error to pass on.
    return designated(std::nullopt, VoruzaDCXLocalStorageSchemeCopyOnWrite, href, andId, andController, nullptr);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithPath(const OptString& path, long andStorageScheme,
                                                           ns::ErrorPtr* withError)
{
    return createWithPath(path, andStorageScheme, ControllerPtr(), withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithPath(const OptString& path, long andStorageScheme,
                                                           const ControllerPtr& andController, ns::ErrorPtr* withError)
{
    // Only copy-on-write is accepted here. The overload that also takes an href and an ID hands
    // its scheme on as given.
    if (andStorageScheme != VoruzaDCXLocalStorageSchemeCopyOnWrite) {
        if (withError)
            *withError = directoriesRefused();
        return nullptr;
    }
    return designated(path, andStorageScheme, std::nullopt, std::nullopt, andController, withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithHref(const OptString& href, const OptString& andId,
                                                           long andStorageScheme)
{
    // This form has no error parameter, so null is the only sign of a refused scheme.
    if (andStorageScheme != VoruzaDCXLocalStorageSchemeCopyOnWrite)
        return nullptr;
    return designated(std::nullopt, andStorageScheme, href, andId, nullptr, nullptr);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::newComposite(const OptString& name, const OptString& type,
                                                         const OptString& path, long scheme,
                                                         const OptString& compositeId, bool forPull)
{
    // Only the composite made to receive a first pull goes without a name and type.
    auto manifest =
        forPull ? VoruzaDCXManifest::manifestToReceivePull() : VoruzaDCXManifest::manifestWithName(name, type);
    // Checked before a composite is made, so that a manifest that could not be created gives null
    // and not a composite without a current branch.
    if (!manifest)
        return nullptr;
    // The path is held back from designated(), which would look for manifests there and give null
    // when it found none. It is set on the next line, once the composite exists.
    auto composite = designated(std::nullopt, scheme, std::nullopt, compositeId, nullptr, nullptr);
    composite->path_ = path;
    composite->current_ = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(composite, manifest);
    // With a current branch in place compositeId() answers from the manifest, so an ID given by
    // the caller has to be written there. Without one the manifest's own ID stands.
    if (compositeId)
        manifest->setCompositeId(*compositeId);
    manifest->setCompositeState(VoruzaDCXAssetStateUnmodified);
    // Nothing of this manifest has been written by this code, hence dirty, although its composite
    // state is unmodified. The two are separate: committedCompositeState() looks past a dirty
    // branch to the recorded or committed state.
    manifest->setIsDirty(true);
    return composite;
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithName(const OptString& name, const OptString& andType,
                                                           const OptString& andPath, long andStorageScheme,
                                                           const OptString& andId)
{
    return newComposite(name, andType, andPath, andStorageScheme, andId, false);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithName(const OptString& name, const OptString& andType,
                                                           const OptString& andPath, const OptString& andId,
                                                           const OptString& andHref, const ControllerPtr& andController)
{
    auto composite = newComposite(name, andType, andPath, VoruzaDCXLocalStorageSchemeCopyOnWrite, andId, false);
    if (composite) {
        // The setters find the current branch made by newComposite(), so the href lands in the
        // manifest and not in href_.
        composite->setHref(andHref);
        composite->setController(andController);
    }
    return composite;
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithName(const OptString& name, const OptString& andType,
                                                           const OptString& andPath, long andStorageScheme,
                                                           const OptString& andId, const OptString& andHref,
                                                           const ControllerPtr& andController)
{
    if (andStorageScheme != VoruzaDCXLocalStorageSchemeCopyOnWrite)
        return nullptr;
    return createWithName(name, andType, andPath, andId, andHref, andController);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::createWithManifest(const ManifestPtr& manifest, const OptString& andPath,
                                                               long andStorageScheme)
{
    // Adopts a manifest already in memory and reads nothing from disk. A null manifest is no
    // failure: the result then has a path and storage class but no current branch.
    auto composite = std::make_shared<VoruzaDCXComposite>(PrivateTag{});
    composite->localStorage_ = VoruzaDCXUtils::localStorageClassForScheme(andStorageScheme);
    composite->path_ = andPath;
    if (manifest) {
        composite->current_ = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(composite, manifest);
        composite->updateCurrentBranchCommittedDate();
        // Also kept in the composite's field, so that the ID is still known if the current branch
        // is dropped later.
        composite->compositeId_ = manifest->compositeId();
    }
    return composite;
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromPath(const OptString& path, const ControllerPtr& andController,
                                                              ns::ErrorPtr* withError)
{
    return createWithPath(path, andController, withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromPath(const OptString& path, long andStorageScheme,
                                                              ns::ErrorPtr* withError)
{
    return createWithPath(path, andStorageScheme, withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromPath(const OptString& path, long andStorageScheme,
                                                              const ControllerPtr& andController,
                                                              ns::ErrorPtr* withError)
{
    return createWithPath(path, andStorageScheme, andController, withError);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromHref(const OptString& href, const OptString& andId,
                                                              long andStorageScheme)
{
    return createWithHref(href, andId, andStorageScheme);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromHref(const OptString& href, const OptString& andId,
                                                              const OptString& andPath,
                                                              const ControllerPtr& andController)
{
    // Makes a current branch at once, with a manifest that waits for its first pull, so the href
    // set below goes into that manifest.
    auto composite =
        newComposite(std::nullopt, std::nullopt, andPath, VoruzaDCXLocalStorageSchemeCopyOnWrite, andId, true);
    composite->setHref(href);
    composite->setController(andController);
    return composite;
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromHref(const OptString& href, const OptString& andId,
                                                              const OptString& andPath, long andStorageScheme)
{
    // Makes no manifest, unlike the overload taking a controller: href and ID stay in the
    // composite's own fields. As the path is set only afterwards, the disk is first read when a
    // branch is asked for.
    auto composite = createWithHref(href, andId, andStorageScheme);
    if (composite)
        composite->setPath(andPath);
    return composite;
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromResource(const VoruzaStorageResourceItem& resource,
                                                                  const OptString& andPath,
                                                                  const ControllerPtr& andController)
{
    // The resource's name is handed over as the composite ID, not as a display name.
    return compositeFromHref(resource.href(), resource.name(), andPath, andController);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromResource(const VoruzaStorageResourceItem& resource,
                                                                  const OptString& andPath, long andStorageScheme)
{
    return compositeFromHref(resource.href(), resource.name(), andPath, andStorageScheme);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeFromManifest(const ManifestPtr& manifest, const OptString& andPath,
                                                                  long andStorageScheme)
{
    return createWithManifest(manifest, andPath, andStorageScheme);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeWithName(const OptString& name, const OptString& andType,
                                                              const OptString& andPath, const OptString& andId,
                                                              const OptString& andHref,
                                                              const ControllerPtr& andController)
{
    return createWithName(name, andType, andPath, andId, andHref, andController);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeWithName(const OptString& name, const OptString& andType,
                                                              const OptString& andPath, long andStorageScheme,
                                                              const OptString& andId, const OptString& andHref,
                                                              const ControllerPtr& andController)
{
    return createWithName(name, andType, andPath, andStorageScheme, andId, andHref, andController);
}

VoruzaDCXComposite::Ptr VoruzaDCXComposite::compositeWithName(const OptString& name, const OptString& andType,
                                                              const OptString& andPath, long andStorageScheme,
                                                              const OptString& andId)
{
    // Goes through the overload that checks the scheme, so anything but copy-on-write gives null.
    // createWithName() with the same five arguments does no such check.
    return createWithName(name, andType, andPath, andStorageScheme, andId, std::nullopt, nullptr);
}

// Identity.

VoruzaDCXComposite::OptString VoruzaDCXComposite::compositeId() const
{
    // Looks only at a branch already held and loads nothing, so before current() has read the file
    // the answer comes from the field.
    return current_ && current_->manifest() ? OptString(current_->manifest()->compositeId()) : compositeId_;
}

void VoruzaDCXComposite::setCompositeId(const OptString& compositeId)
{
    // A null ID is ignored while a manifest is held, since that keeps the ID it has. Without a
    // manifest null clears the field.
    if (auto m = manifest()) {
        if (compositeId)
            m->setCompositeId(*compositeId);
    } else {
        compositeId_ = compositeId;
    }
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::href() const
{
    auto m = manifest();
    // A manifest with no href makes the answer null; href_ is not consulted as a second choice.
    return m ? m->compositeHref() : href_;
}

void VoruzaDCXComposite::setHref(const OptString& href)
{
    if (auto m = manifest())
        m->setCompositeHref(href);
    else
        href_ = href;
}

bool VoruzaDCXComposite::isBound() const
{
    auto m = manifest();
    // Without a manifest, having an href is all that being bound means.
    return m ? m->isBound() : href_.has_value();
}

std::int64_t VoruzaDCXComposite::collaborationType() const
{
    auto m = manifest();
    return m ? m->collaborationType() : collaborationType_;
}

void VoruzaDCXComposite::setCollaborationType(std::int64_t type)
{
    if (auto m = manifest())
        m->setCollaborationType(long(type));
    else
        collaborationType_ = type;
}

void VoruzaDCXComposite::resetBinding()
{
    // The field is cleared as well as the manifest, or the old href would show again once the
    // current branch was dropped. The composite ID is kept, which is the difference from
    // resetIdentity().
    href_.reset();
    if (auto m = manifest())
        m->resetBinding();
    // stale branches left behind are replaced by the next pull or push
    (void)discardEverythingButCurrentWithError(nullptr);
}

void VoruzaDCXComposite::resetIdentity()
{
    href_.reset();
    if (auto m = manifest()) {
        m->resetIdentity();
        // The manifest's ID after its reset is copied back, so field and manifest agree. Without a
        // manifest a fresh UUID is made here instead.
        compositeId_ = m->compositeId();
    } else {
        compositeId_ = VoruzaStorageUtils::generateUuid();
    }
    // stale branches left behind are replaced by the next pull or push
    (void)discardEverythingButCurrentWithError(nullptr);
    // Runs after the new ID is in place, as that ID is written into the metadata. Asking the
    // branch first matters: metadata() may build metadata from the manifest where there is none,
    // and only existing metadata is to be corrected.
    if (current_ && current_->metadata())
        if (auto metadata = this->metadata())
            metadata->fixDerivedCompositeWithDocId(compositeId().value_or(std::string()));
}

void VoruzaDCXComposite::setController(const ControllerPtr& controller)
{
    // The controller is held weakly. While it lives, setting another one, or null, raises; setting
    // the same one again is allowed. Once it is gone a new one may take its place.
    auto existing = controller_.lock();
    if (existing && existing != controller)
        ns::raise(ns::kInvalidArgumentException, "Reassigning the controller property is prohibited.");
    controller_ = controller;
}

// Branches.

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::loadBranch(const OptString& file)
{
    // A missing path and an unreadable manifest both end in null without an error. The getters
    // hold on to a branch but not to null, so they try the file again on the next call.
    if (!file)
        return nullptr;
    auto manifest = VoruzaDCXManifest::manifestWithContentsOfFile(*file);
    return manifest ? VoruzaDCXCompositeBranch::compositeBranchWithComposite(self(), manifest) : nullptr;
}

VoruzaDCXComposite::MutableBranchPtr VoruzaDCXComposite::current()
{
    if (!current_) {
        auto file = currentManifestPath();
        auto manifest = file ? VoruzaDCXManifest::manifestWithContentsOfFile(*file) : nullptr;
        if (manifest) {
            current_ = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(self(), manifest);
            // The date recorded is that of the load, not one taken from the file.
            updateCurrentBranchCommittedDate();
        }
    }
    return current_;
}

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::localCommitted()
{
    // Reads the same file as current() but into a manifest of its own, so edits to the current
    // branch do not show here. It stays as loaded until updateLocalBranch() drops it.
    if (!localCommitted_)
        localCommitted_ = loadBranch(currentManifestPath());
    return localCommitted_;
}

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::pulled()
{
    if (!pulled_)
        pulled_ = loadBranch(pulledManifestPath());
    return pulled_;
}

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::pushed()
{
    if (!pushed_)
        pushed_ = loadBranch(pushedManifestPath());
    return pushed_;
}

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::base()
{
    if (!base_)
        base_ = loadBranch(baseManifestPath());
    return base_;
}

VoruzaDCXComposite::BranchPtr VoruzaDCXComposite::heldPulled() const
{
    // Answers with what is in memory and never reads the disk, so null means not loaded, not that
    // there is no pulled manifest.
    return pulled_;
}

VoruzaDCXComposite::ManifestPtr VoruzaDCXComposite::manifest() const
{
    // Does not load either. The identity getters and setters rest on this, and so use the
    // composite's fields until a current branch is held.
    return current_ ? current_->manifest() : nullptr;
}

std::shared_ptr<VoruzaDCXAbstractManifest> VoruzaDCXComposite::currentManifest() const
{
    return manifest();
}

std::shared_ptr<VoruzaDCXAbstractManifest> VoruzaDCXComposite::manifestFromData(const ns::Data& data,
                                                                                ns::ErrorPtr* withError) const
{
    return VoruzaDCXManifest::createWithData(data, withError);
}

void VoruzaDCXComposite::updateCurrentBranchWithManifest(const ManifestPtr& manifest, bool updateCommittedAtDate)
{
    // Without a manifest the branch goes and the date is cleared, whatever the flag says.
    if (!manifest) {
        current_.reset();
        setCurrentBranchCommittedAtDate(std::nullopt);
        return;
    }
    // An existing branch object is kept and given the new manifest, so that code already holding
    // the branch sees the change and is not left with an abandoned one.
    if (current_)
        current_->setManifest(manifest);
    else
        current_ = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(self(), manifest);
    if (updateCommittedAtDate)
        updateCurrentBranchCommittedDate();
}

void VoruzaDCXComposite::updatePulledBranchWithManifest(const ManifestPtr& manifest)
{
    // Null drops only the branch in memory. If the file is still there, the next pulled() loads it
    // again.
    if (!manifest)
        pulled_.reset();
    else if (pulled_)
        pulled_->setManifest(manifest);
    else
        pulled_ = VoruzaDCXCompositeBranch::compositeBranchWithComposite(self(), manifest);
}

void VoruzaDCXComposite::updatePushedBranchWithManifest(const ManifestPtr& manifest)
{
    if (!manifest)
        pushed_.reset();
    else if (pushed_)
        pushed_->setManifest(manifest);
    else
        pushed_ = VoruzaDCXCompositeBranch::compositeBranchWithComposite(self(), manifest);
}

void VoruzaDCXComposite::updateLocalBranch()
{
    // Forgets the loaded branch, so the next localCommitted() reads the file anew. Without this a
    // newly written manifest would stay unseen.
    localCommitted_.reset();
}

void VoruzaDCXComposite::updateBaseBranch()
{
    // The same for base(): the next call reads the base manifest from disk again.
    base_.reset();
}

void VoruzaDCXComposite::setLocalCommitted(const BranchPtr& branch)
{
    localCommitted_ = branch;
}

void VoruzaDCXComposite::updateCurrentBranchCommittedDate()
{
    setCurrentBranchCommittedAtDate(nowInWholeSeconds());
}

void VoruzaDCXComposite::discardPushedManifest()
{
    auto file = pushedManifestPath();
    auto fm = ns::FileManager::defaultManager();
    // The held branch is dropped only together with a file. Unlike discardPushedBranchWithError()
    // this requests no clean-up of local files and tells the controller nothing.
    if (file && fm->fileExistsAtPath(*file)) {
        fm->removeItemOrLog(*file);
        pushed_.reset();
    }
}

VoruzaDCXComposite::ManifestPtr VoruzaDCXComposite::copyCommittedManifestWithError(ns::ErrorPtr* withError)
{
    // Callers get a copy, so changing it leaves the held committed branch as it is. With none held
    // the file is read, and that result is not kept in localCommitted_.
    if (localCommitted_ && localCommitted_->manifest())
        return localCommitted_->manifest()->copy();
    auto file = currentManifestPath();
    if (!file) {
        if (withError)
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable, VoruzaDCXErrorDomain,
                                                                std::string("The composite has no local folder."));
        return nullptr;
    }
    return VoruzaDCXManifest::manifestWithContentsOfFile(*file, withError);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::committedCompositeState()
{
    auto branch = current();
    if (!branch)
        return committedCompositeState_;
    // A dirty branch may carry a state that was never committed, so the recorded state is taken
    // first and the committed manifest's second. A branch that is not dirty can answer for itself.
    if (branch->isDirty()) {
        if (committedCompositeState_)
            return committedCompositeState_;
        auto committed = localCommitted();
        return committed ? committed->compositeState() : std::nullopt;
    }
    return branch->compositeState();
}

// Paths.

VoruzaDCXComposite::OptString VoruzaDCXComposite::currentManifestPath() const
{
    // Where a file lies is the storage class's decision. The methods here pass the composite on at
    // every call and keep no result, so none of them holds a path that setPath() would make stale.
    return localStorage_->currentManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::baseManifestPath() const
{
    return localStorage_->currentBaseManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::pulledManifestPath() const
{
    return localStorage_->pullManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::pulledManifestBasePath() const
{
    return localStorage_->pullBaseManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::pushedManifestPath() const
{
    return localStorage_->pushManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::pushedManifestBasePath() const
{
    return localStorage_->pushBaseManifestPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::pushJournalPath() const
{
    return localStorage_->pushJournalPathForComposite(*this);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::clientDataPath() const
{
    return localStorage_->clientDataPathForComposite(*this);
}

namespace {
// Only the directories scheme keeps components next to the manifest, so other schemes get null.
// The scheme is recognised by comparing against the single storage instance; for "/a/b/manifest"
// the result is "/a/b".
std::optional<std::string> folderOf(VoruzaDCXLocalStorageClass storage, const std::optional<std::string>& manifest)
{
    if (storage != VoruzaDCXLocalStorageDirectories::instance() || !manifest)
        return std::nullopt;
    return ns::path::deletingLastComponent(*manifest);
}
} // namespace

VoruzaDCXComposite::OptString VoruzaDCXComposite::classicCurrentComponentsPath() const
{
    return folderOf(localStorage_, currentManifestPath());
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::classicPullComponentsPath() const
{
    return folderOf(localStorage_, pulledManifestPath());
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::classicPushComponentsPath() const
{
    return folderOf(localStorage_, pushedManifestPath());
}

bool VoruzaDCXComposite::localComponentAssetsAreImmutable() const
{
    return localStorage_->localComponentAssetsAreImmutable();
}

// In-flight files and the atomic properties.

std::set<std::string> VoruzaDCXComposite::inflightLocalComponentFiles() const
{
    // Hands out a copy made under the lock, so the caller can walk it while other threads add and
    // remove names.
    std::lock_guard lock(inflightMutex_);
    return inflightLocalComponentFiles_;
}

void VoruzaDCXComposite::addPathToInflightLocalComponents(const std::string& path)
{
    std::lock_guard lock(inflightMutex_);
    // Only the file name is kept: "/x/y/c1" is stored as "c1". Two paths ending in the same name
    // are one entry, and removing either removes it.
    inflightLocalComponentFiles_.insert(ns::path::lastComponent(path));
}

void VoruzaDCXComposite::removePathFromInflightLocalComponents(const std::string& path)
{
    std::lock_guard lock(inflightMutex_);
    inflightLocalComponentFiles_.erase(ns::path::lastComponent(path));
}

VoruzaDCXComposite::ManifestPtr VoruzaDCXComposite::activePushManifest() const
{
    std::lock_guard lock(propertiesMutex_);
    // Held weakly, so this composite does not keep the manifest alive; the answer is null once its
    // last owner has let go.
    return activePushManifest_.lock();
}

void VoruzaDCXComposite::setActivePushManifest(const ManifestPtr& manifest)
{
    std::lock_guard lock(propertiesMutex_);
    activePushManifest_ = manifest;
}

VoruzaDCXComposite::GCCallback VoruzaDCXComposite::gcBeginCallback() const
{
    // The callback is copied out and the lock released on return, so it can be run without holding
    // the mutex and may itself use these properties.
    std::lock_guard lock(propertiesMutex_);
    return gcBeginCallback_;
}

void VoruzaDCXComposite::setGcBeginCallback(GCCallback callback)
{
    std::lock_guard lock(propertiesMutex_);
    gcBeginCallback_ = std::move(callback);
}

VoruzaDCXComposite::GCCallback VoruzaDCXComposite::gcEndCallback() const
{
    std::lock_guard lock(propertiesMutex_);
    return gcEndCallback_;
}

void VoruzaDCXComposite::setGcEndCallback(GCCallback callback)
{
    std::lock_guard lock(propertiesMutex_);
    gcEndCallback_ = std::move(callback);
}

VoruzaDCXComposite::OptString VoruzaDCXComposite::path() const
{
    // Returned by value, as another thread may set a new path straight afterwards. The factories
    // that build a composite write path_ directly, since nobody else has it yet.
    std::lock_guard lock(propertiesMutex_);
    return path_;
}

void VoruzaDCXComposite::setPath(const OptString& path)
{
    std::lock_guard lock(propertiesMutex_);
    path_ = path;
}

std::optional<ns::Date> VoruzaDCXComposite::currentBranchCommittedAtDate() const
{
    std::lock_guard lock(propertiesMutex_);
    return currentBranchCommittedAtDate_;
}

void VoruzaDCXComposite::setCurrentBranchCommittedAtDate(const std::optional<ns::Date>& date)
{
    std::lock_guard lock(propertiesMutex_);
    currentBranchCommittedAtDate_ = date;
}

// Metadata.

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXComposite::metadata()
{
    auto branch = current();
    if (!branch)
        return nullptr;
    // Metadata the branch already has comes first. Building it from the manifest is a fallback
    // that initializeMetadataFromManifest_ has to permit.
    if (auto metadata = branch->mutableMetadata())
        return metadata;
    if (!initializeMetadataFromManifest_)
        return nullptr;
    auto metadata = VoruzaDCXMutableMetadata::createFromManifest(branch->manifest());
    // Attached to the branch, so that later calls find this same object and changes made to it are
    // not lost with the caller's pointer.
    if (metadata)
        branch->setMetadata(metadata);
    return metadata;
}

std::shared_ptr<VoruzaDCXMutableMetadata>
VoruzaDCXComposite::createMetadataForRenditionWithType(const std::string& type)
{
    auto rendition = VoruzaDCXMutableMetadata::createDerivedFrom(metadata(), "converted", std::nullopt);
    // The rendition's metadata derive from the composite's, so the format is set to the
    // rendition's own type.
    if (rendition)
        rendition->setPropertyWithPath(*VoruzaDCXMetadataPath::format(), type);
    return rendition;
}

// Discards.

bool VoruzaDCXComposite::discardPulledBranchWithError(ns::ErrorPtr* withError)
{
    // The disk comes first: if that fails the branch stays held and the caller gets the error,
    // with nothing else changed here.
    if (!localStorage_->discardPullOfComposite(*this, withError))
        return false;
    pulled_.reset();
    // Requested after the branch is let go, so that it no longer counts as a user of the files it
    // named.
    requestDeletionOfUnsusedLocalFiles();
    // The controller is held weakly and may be gone, in which case no report is made. A composite
    // without an ID is reported with an empty string.
    if (auto c = controller())
        c->reportDiscardedPulledBranchForCompositeWithID(compositeId().value_or(std::string()));
    return true;
}

bool VoruzaDCXComposite::discardPushedBranchWithError(ns::ErrorPtr* withError)
{
    if (!localStorage_->discardPushOfComposite(*this, withError))
        return false;
    // Same order as for the pulled branch: storage, held branch, clean-up request, report.
    pushed_.reset();
    requestDeletionOfUnsusedLocalFiles();
    if (auto c = controller())
        c->reportDiscardedPushedBranchForCompositeWithID(compositeId().value_or(std::string()));
    return true;
}

bool VoruzaDCXComposite::discardEverythingButCurrentWithError(ns::ErrorPtr* withError)
{
    // Leaves the work to the storage class and, unlike the two discards above, neither resets a
    // held branch nor reports to the controller here.
    return localStorage_->resetBindingOfComposite(*this, withError);
}

void VoruzaDCXComposite::updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest, VoruzaDCXManifest& fromManifest)
{
    localStorage_->updateLocalStorageDataInManifest(manifest, fromManifest);
}
