#pragma once

#include "model/storage/VoruzaDCXAbstractComposite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorage.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXControllerReports;
class VoruzaDCXSyncGroupMonitorBase;
class VoruzaDCXManifest;
class VoruzaDCXManifestNode;
class VoruzaDCXComponent;
class VoruzaDCXMutableMetadata;
class VoruzaStorageResourceItem;

// The local handle of one composite: its folder and storage scheme, its identity on the service, and up
// to five branches (current, local committed, pulled, pushed, base), each a cache of its branch file.
// Callers serialise the operations on one composite; only the background clean-up runs beside them, and
// it reads just the in-flight set, the committed date, the active push manifest and the files.
class VoruzaDCXComposite : public std::enable_shared_from_this<VoruzaDCXComposite>, public VoruzaDCXAbstractComposite {
public:
    using Ptr = std::shared_ptr<VoruzaDCXComposite>;
    using ControllerPtr = std::shared_ptr<VoruzaDCXControllerReports>;
    using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    using MutableBranchPtr = std::shared_ptr<VoruzaDCXCompositeMutableBranch>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using OptString = std::optional<std::string>;
    using GCCallback = std::function<void(const Ptr& composite)>;

    // Designated: opens the folder's current manifest, else its pulled manifest (a first pull not yet
    // resolved); nil with the reader's error when neither reads. Without a path, an unloaded handle.
    static Ptr createWithPath(const OptString& path, long andStorageScheme, const OptString& andHref,
                              const OptString& andId, const ControllerPtr& andController, ns::ErrorPtr* withError);
    static Ptr createWithPath(const OptString& path, const ControllerPtr& andController, ns::ErrorPtr* withError);
    static Ptr createWithHref(const OptString& href, const OptString& andId, const ControllerPtr& andController);
    // Scheme 0 only: another scheme gives nil and error 27.
    static Ptr createWithPath(const OptString& path, long andStorageScheme, ns::ErrorPtr* withError);
    static Ptr createWithPath(const OptString& path, long andStorageScheme, const ControllerPtr& andController,
                              ns::ErrorPtr* withError);
    // Scheme 0 only: another scheme gives nil.
    static Ptr createWithHref(const OptString& href, const OptString& andId, long andStorageScheme);
    // A new composite with a dirty manifest not yet on disk; nil without a name or a type.
    static Ptr createWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                              long andStorageScheme, const OptString& andId);
    static Ptr createWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                              const OptString& andId, const OptString& andHref, const ControllerPtr& andController);
    static Ptr createWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                              long andStorageScheme, const OptString& andId, const OptString& andHref,
                              const ControllerPtr& andController);
    static Ptr createWithManifest(const ManifestPtr& manifest, const OptString& andPath, long andStorageScheme);

    // Class factories.
    static Ptr compositeFromPath(const OptString& path, const ControllerPtr& andController, ns::ErrorPtr* withError);
    static Ptr compositeFromPath(const OptString& path, long andStorageScheme, ns::ErrorPtr* withError);
    static Ptr compositeFromPath(const OptString& path, long andStorageScheme, const ControllerPtr& andController,
                                 ns::ErrorPtr* withError);
    static Ptr compositeFromHref(const OptString& href, const OptString& andId, long andStorageScheme);
    // A fresh, dirty manifest with the id and href and nothing else, ready to receive a pull.
    static Ptr compositeFromHref(const OptString& href, const OptString& andId, const OptString& andPath,
                                 const ControllerPtr& andController);
    // No current branch at all.
    static Ptr compositeFromHref(const OptString& href, const OptString& andId, const OptString& andPath,
                                 long andStorageScheme);
    static Ptr compositeFromResource(const VoruzaStorageResourceItem& resource, const OptString& andPath,
                                     const ControllerPtr& andController);
    static Ptr compositeFromResource(const VoruzaStorageResourceItem& resource, const OptString& andPath,
                                     long andStorageScheme);
    static Ptr compositeFromManifest(const ManifestPtr& manifest, const OptString& andPath, long andStorageScheme);
    static Ptr compositeWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                                 const OptString& andId, const OptString& andHref, const ControllerPtr& andController);
    static Ptr compositeWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                                 long andStorageScheme, const OptString& andId, const OptString& andHref,
                                 const ControllerPtr& andController);
    static Ptr compositeWithName(const OptString& name, const OptString& andType, const OptString& andPath,
                                 long andStorageScheme, const OptString& andId);

    ~VoruzaDCXComposite();

    // Identity: the current manifest's while a current branch is held, the composite's own otherwise.
    OptString compositeId() const;
    void setCompositeId(const OptString& compositeId);
    OptString href() const override;
    // Raises on a current manifest that already has an href.
    void setHref(const OptString& href);
    bool isBound() const;
    std::int64_t collaborationType() const override;
    void setCollaborationType(std::int64_t type);
    void resetBinding();
    void resetIdentity();

    ControllerPtr controller() const { return controller_.lock(); }
    // Raises when another live controller is set.
    void setController(const ControllerPtr& controller);

    // Branches, loaded from their files on first access; nil while the file is missing or unreadable.
    MutableBranchPtr current();
    BranchPtr localCommitted();
    BranchPtr pulled();
    BranchPtr pushed();
    BranchPtr base();
    // The held pulled branch; nothing is loaded.
    BranchPtr heldPulled() const;
    // The held current manifest; nothing is loaded.
    ManifestPtr manifest() const;
    std::shared_ptr<VoruzaDCXAbstractManifest> currentManifest() const override;
    std::shared_ptr<VoruzaDCXAbstractManifest> manifestFromData(const ns::Data& data,
                                                                ns::ErrorPtr* withError) const override;
    void updateCurrentBranchWithManifest(const ManifestPtr& manifest, bool updateCommittedAtDate);
    void updatePulledBranchWithManifest(const ManifestPtr& manifest);
    void updatePushedBranchWithManifest(const ManifestPtr& manifest);
    void updateLocalBranch();
    void updateBaseBranch();
    void setLocalCommitted(const BranchPtr& branch);
    void updateCurrentBranchCommittedDate();
    void discardPushedManifest();
    // A copy of the committed manifest, the held one or the file read afresh.
    ManifestPtr copyCommittedManifestWithError(ns::ErrorPtr* withError);

    OptString committedCompositeState();
    void setCommittedCompositeState(const OptString& state) { committedCompositeState_ = state; }

    // Branch files.
    OptString currentManifestPath() const;
    OptString baseManifestPath() const;
    OptString pulledManifestPath() const;
    OptString pulledManifestBasePath() const;
    OptString pushedManifestPath() const;
    OptString pushedManifestBasePath() const;
    OptString pushJournalPath() const;
    OptString clientDataPath() const;
    // Scheme 1 only: the folders of the current, pulled and pushed manifests.
    OptString classicCurrentComponentsPath() const;
    OptString classicPullComponentsPath() const;
    OptString classicPushComponentsPath() const;
    VoruzaDCXLocalStorageClass localStorage() const { return localStorage_; }
    bool localComponentAssetsAreImmutable() const override;

    // Names of component files being written, which the clean-up leaves alone; a copy.
    std::set<std::string> inflightLocalComponentFiles() const;
    void addPathToInflightLocalComponents(const std::string& path);
    void removePathFromInflightLocalComponents(const std::string& path);

    bool initializeMetadataFromManifest() const { return initializeMetadataFromManifest_; }
    void setInitializeMetadataFromManifest(bool v) { initializeMetadataFromManifest_ = v; }
    bool autoRemoveUnusedLocalFiles() const { return autoRemoveUnusedLocalFiles_.load(); }
    void setAutoRemoveUnusedLocalFiles(bool v) { autoRemoveUnusedLocalFiles_.store(v); }
    bool lockImmutableComponents() const { return lockImmutableComponents_; }
    ManifestPtr activePushManifest() const;
    void setActivePushManifest(const ManifestPtr& manifest);
    GCCallback gcBeginCallback() const;
    void setGcBeginCallback(GCCallback callback);
    GCCallback gcEndCallback() const;
    void setGcEndCallback(GCCallback callback);
    OptString path() const;
    void setPath(const OptString& path);
    std::optional<ns::Date> currentBranchCommittedAtDate() const;
    void setCurrentBranchCommittedAtDate(const std::optional<ns::Date>& date);
    std::int32_t deleteFilesInBackgroundRequestCounter() const { return deleteFilesInBackgroundRequestCounter_.load(); }

    // Metadata: the current branch's editable metadata, made from the manifest when it has none and
    // initializeMetadataFromManifest is set.
    std::shared_ptr<VoruzaDCXMutableMetadata> metadata();
    std::shared_ptr<VoruzaDCXMutableMetadata> createMetadataForRenditionWithType(const std::string& type);

    // Discards: each asks the storage scheme, then keeps the held branches in step and tells the
    // controller.
    [[nodiscard]] bool discardPulledBranchWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool discardPushedBranchWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool discardEverythingButCurrentWithError(ns::ErrorPtr* withError);
    void updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest, VoruzaDCXManifest& fromManifest);

    // Copies between composites. The destination manifest must be one of this composite's. Files of another
    // composite are copied in under new names; within one composite the file is shared. A nil child or
    // parent is the root. Nil with the error when the manifest or the scheme refuses; files copied for the
    // call are then removed again.
    std::shared_ptr<VoruzaDCXComponent> addComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                     const ManifestPtr& fromManifest, const Ptr& ofComposite,
                                                     const std::shared_ptr<VoruzaDCXManifestNode>& toChild,
                                                     const ManifestPtr& ofManifest, bool replaceExisting,
                                                     const OptString& newPath, ns::ErrorPtr* withError);
    std::shared_ptr<VoruzaDCXManifestNode>
    addChild(const std::shared_ptr<VoruzaDCXManifestNode>& node, const ManifestPtr& fromManifest,
             const Ptr& ofComposite, const std::shared_ptr<VoruzaDCXManifestNode>& to, unsigned long atIndex,
             const ManifestPtr& ofManifest, bool replaceExisting, const OptString& newPath, ns::ErrorPtr* withError);
    // Nil manifest: the current one. Also drops the component's storage id, source href and UCID.
    std::shared_ptr<VoruzaDCXComponent> removeComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                        const ManifestPtr& fromManifest);

    // Outcomes. A commit writes the current manifest; an accept folds a finished push back into the local
    // manifests; a resolve makes a pulled or merged manifest the current one. Each tells the controller.
    [[nodiscard]] bool commitChangesWithError(ns::ErrorPtr* withError);
    // Raises for a scheme whose component files are changed in place.
    [[nodiscard]] bool acceptPushWithError(ns::ErrorPtr* withError);
    // The branch takes the merged manifest only on success; with a path it is also written there first.
    [[nodiscard]] bool mergePushedStateIntoBranch(const BranchPtr& branch, const OptString& writeManifestToPath,
                                                  ns::ErrorPtr* withError);
    [[nodiscard]] bool resolvePullWithBranch(const MutableBranchPtr& branch, ns::ErrorPtr* withError);
    [[nodiscard]] bool internalResolvePulledBranch(const MutableBranchPtr& branch, ns::ErrorPtr* withError,
                                                   bool updateInMemory,
                                                   const std::shared_ptr<VoruzaDCXSyncGroupMonitorBase>& notifyMonitor);
    [[nodiscard]] bool mergeMetadataToBranch(const MutableBranchPtr& branch, const BranchPtr& fromBranch,
                                             ns::ErrorPtr* withError);

    // Local files.
    [[nodiscard]] bool removeLocalStorage(ns::ErrorPtr* withError);
    std::optional<std::uint64_t> removeUnusedLocalFilesWithError(ns::ErrorPtr* withError);
    [[nodiscard]] bool removeUnusedLocalFiles(ns::ErrorPtr* withError);
    // At most one run at a time on the background queue; requests during a run give one more run.
    void requestDeletionOfUnsusedLocalFiles();
    std::uint64_t localStorageBytesConsumed();
    // Frees the files of components that are safe on the service; errors go to the list, bytes are
    // answered. Raises without an id list.
    std::uint64_t removeLocalFilesForComponentsWithIDs(const std::optional<std::vector<std::string>>& componentIDs,
                                                       std::vector<ns::ErrorPtr>* errorList);

    // Verification reports inconsistencies; none found is nil.
    using Report = std::optional<std::vector<std::string>>;
    Report verifyIntegrityWithLogging(bool log, bool shouldBeComplete);
    void verifyBranch(const BranchPtr& branch, bool withLogging, bool shouldBeComplete, const OptString& withBranchName,
                      Report& inconsistencies);
    Report verifyLocalStorageOfBranch(const BranchPtr& branch, bool withLogging, bool shouldBeComplete,
                                      const OptString& withBranchName);
    Report verifySourceHrefsOBranch(const BranchPtr& branch, bool withLogging, const OptString& withBranchName);

    // Use the factories; public only for make_shared.
    struct PrivateTag {};
    explicit VoruzaDCXComposite(PrivateTag) {}

private:
    static Ptr designated(const OptString& path, long scheme, const OptString& href, const OptString& compositeId,
                          const ControllerPtr& controller, ns::ErrorPtr* error);
    static Ptr newComposite(const OptString& name, const OptString& type, const OptString& path, long scheme,
                            const OptString& compositeId, bool forPull);
    BranchPtr loadBranch(const OptString& file);
    Ptr self() { return shared_from_this(); }

    MutableBranchPtr current_;
    BranchPtr pulled_;
    BranchPtr pushed_;
    BranchPtr base_;
    BranchPtr localCommitted_;
    std::atomic<std::int32_t> deleteFilesInBackgroundRequestCounter_{0};
    OptString compositeId_;
    OptString href_;
    std::int64_t collaborationType_ = 0;
    VoruzaDCXLocalStorageClass localStorage_ = nullptr;
    std::weak_ptr<VoruzaDCXControllerReports> controller_;
    OptString committedCompositeState_;
    mutable std::mutex inflightMutex_;
    std::set<std::string> inflightLocalComponentFiles_;
    bool initializeMetadataFromManifest_ = true;
    // Also read by the background run when it asks for one more.
    std::atomic<bool> autoRemoveUnusedLocalFiles_{true};
    bool lockImmutableComponents_ = false;

    // The atomic properties, which the background clean-up reads.
    mutable std::mutex propertiesMutex_;
    OptString path_;
    std::optional<ns::Date> currentBranchCommittedAtDate_;
    std::weak_ptr<VoruzaDCXManifest> activePushManifest_;
    GCCallback gcBeginCallback_;
    GCCallback gcEndCallback_;
};

// Error 27 details.
inline constexpr const char VoruzaDCXDirectoriesNoLongerSupported[] =
    "VoruzaDCXLocalStorageSchemeDirectories is no longer supported.";
