#pragma once

#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElementFilter.h"
#include "platform/foundation/objects/Error.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ns {
class Data;
class OperationQueue;
} // namespace ns

class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXManifestNode;
class VoruzaLibraryCategory;
class VoruzaLibraryDelegate;
class VoruzaLibraryManager;
class VoruzaLibraryElement;
class VoruzaLibraryMutableElement;
class VoruzaLibraryRepresentation;
namespace cg {
class Image;
}
class VoruzaLibraryMutableRepresentation;
class VoruzaNetworkHTTPRequest;

// Whether a file put into the rendition cache is copied into the library's own folder.
enum class VoruzaLibraryRenditionCopy { Reference, Copy };
// Whether adding a category takes in the elements that have none.
enum class VoruzaLibraryUncategorizedItems { Leave, Move };
// What removing a category does with its elements (a replacement id, when given, receives them).
enum class VoruzaLibraryCategoryElements { Keep, Delete };

// One design library: a composite document in a folder of its own under the manager's libraries folder,
// with a renditions folder beside it. Element nodes sit under the root's "elements" child (index 0), and
// category nodes under its "categories" child (index 1).
//
// Locks: the library lock (`lock()`, not re-entrant) serialises the current branch; every changing
// operation holds it and runs inside one change bracket, so a caller's own bracket groups several into one
// commit. The rendition map and library.plist have a mutex of their own, never the library lock, since
// they are changed from inside locked operations and from download completions alike.
class VoruzaLibraryComposite : public std::enable_shared_from_this<VoruzaLibraryComposite> {
public:
    using Ptr = std::shared_ptr<VoruzaLibraryComposite>;
    using ElementPtr = std::shared_ptr<VoruzaLibraryElement>;
    using RepresentationPtr = std::shared_ptr<VoruzaLibraryRepresentation>;
    using CategoryPtr = std::shared_ptr<VoruzaLibraryCategory>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    using DelegatePtr = std::shared_ptr<VoruzaLibraryDelegate>;
    using PathHandler = std::function<void(const std::string& path)>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr& error)>;
    // Element id to cache key ("full" or the size) to a path, absolute or relative to the renditions folder.
    using RenditionMap = std::unordered_map<std::string, std::map<std::string, std::string>>;

    virtual ~VoruzaLibraryComposite() = default;

    // Creation and opening.
    // A new library in a fresh folder named by its id, created and committed.
    static Ptr libraryWithName(const std::string& name, ns::ErrorPtr* andError);
    // The library stored in that folder.
    static Ptr libraryWithPath(const std::string& path, ns::ErrorPtr* andError);
    // A library over a composite that arrived from the server; library.plist is not read.
    static Ptr initWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite, ns::ErrorPtr* andError);
    void refreshWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite);
    // A bound library is marked "pendingDelete" and stays until the deletion is pushed; an unbound one
    // loses its files at once.
    [[nodiscard]] bool deleteLibraryWithError(ns::ErrorPtr* error);
    // The same, for a caller that holds the library's lock.
    [[nodiscard]] bool deleteLibraryWithErrorLocked(ns::ErrorPtr* error);

    // Identity and state.
    virtual std::string libraryId() const;
    void setLibraryId(const std::string& libraryId);
    // None without a composite.
    std::optional<std::string> name();
    // The same, for a caller that holds the library's lock.
    std::optional<std::string> nameLocked();
    // Trimmed; an empty or blank name changes nothing.
    void setName(const std::string& name);
    long getVersion();
    long collaboration() const;
    bool hasUnsyncedChanges();
    // The current branch's composite state ("modified", "pendingDelete" …), none without a branch.
    std::optional<std::string> currentState();
    virtual bool isPendingDelete() const;
    // Seconds since 1970; 0 when not stamped.
    double created() const;
    double modified() const;
    void updateModified();
    std::shared_ptr<VoruzaDCXComposite> dcxComposite() const;
    void setDcxComposite(std::shared_ptr<VoruzaDCXComposite> composite);
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> lastCommittedBranch() const;
    void setLastCommittedBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch);
    // The renditions folder; empty until made.
    std::string renditionsPath() const;

    // Locking and change grouping.
    void lock();
    // False, without waiting, while another holder has the lock.
    [[nodiscard]] bool tryLock();
    // Unlocks; when a sync pass found the lock held and asked to hear of it, asks that manager for a pass.
    void unlock();
    // For a pass that may not wait for the lock: the next unlock asks `manager` for a pass. Asked before
    // trying the lock, so that a holder letting it go in between is not missed; a pass that got the lock
    // takes the wish back.
    void askForPassAtUnlock(const std::weak_ptr<VoruzaLibraryManager>& manager);
    void dropPassAtUnlock();
    void beginChanges();
    // Closes a bracket and commits when it was the outermost. False with error 9 when none was open, and
    // with error 8 when the commit failed: a bracket that saved nothing does not report success.
    [[nodiscard]] bool endChangesWithError(ns::ErrorPtr* error);
    [[nodiscard]] bool commitWithError(ns::ErrorPtr* error);
    // Drops every uncommitted change by reading the composite back from its folder; depth becomes 0.
    [[nodiscard]] bool discardChanges();
    std::uint64_t changeDepth() const { return editingOperationRefCount_.load(); }

    // Layout.
    static NodePtr getElementsNodeOfComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                              ns::ErrorPtr* withError);
    static NodePtr getElementsNodeOfCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                    ns::ErrorPtr* withError);
    // Trimmed of white space and line breaks at both ends; none when nothing is left.
    static std::optional<std::string> validateAndTrimName(const std::string& name);
    [[nodiscard]] bool createLibraryFolder(const std::string& folderName, std::string* withResultPath,
                                           ns::ErrorPtr* andError);
    [[nodiscard]] bool createRenditionsFolder(const std::string& libraryId, ns::ErrorPtr* andError);
    bool deleteRenditionsFolder(const std::string& libraryId);
    void readLibraryPlist();
    [[nodiscard]] bool writeLibraryPlist();
    // The map a library.plist holds; entries that are not an id with a table of texts are left out.
    static RenditionMap readLibraryPlist(const ns::Data& bytes);
    // Whether a relative cache path stays inside the element's own folder of the renditions folder.
    static bool isOwnedRenditionPath(const std::string& elementId, const std::string& relativePath);
    static std::optional<ns::Data> archiveLibraryPlist(const RenditionMap& renditions);

    // Elements, in the order of the elements node's children.
    unsigned long totalElementCount();
    unsigned long countElements(const DelegatePtr& delegate);
    unsigned long countAllElements();
    std::vector<ElementPtr> elements(const DelegatePtr& delegate);
    virtual std::vector<ElementPtr> allElements();
    std::vector<ElementPtr> elements(bool useElementTypesFilter, const DelegatePtr& forDelegate);
    // Any node with that id whose type the manager's merged filter takes.
    virtual ElementPtr elementWithId(const std::string& elementId);
    std::vector<ElementPtr> elementsWithFilter(const VoruzaLibraryElementFilter* filter,
                                               const DelegatePtr& forDelegate);
    std::vector<ElementPtr> allElementsWithFilter(const VoruzaLibraryElementFilter* filter);
    std::vector<ElementPtr> elementsWithFilter(const VoruzaLibraryElementFilter* filter, const DelegatePtr& forDelegate,
                                               bool useElementFilter);
    // True when the element is decided (appended under matchAny, rejected otherwise).
    static bool checkAndAddMatch(const std::string& filterValue, const std::string& elementValue, bool matchAny,
                                 const ElementPtr& element, std::vector<ElementPtr>& array);
    // "cloud-asset://<host>/<group href><library>;node=<element>", or none without a cloud.
    std::optional<std::string> getElementReference(const ElementPtr& element);

    // Element changes; each answers the element as it now stands in the library. A failed commit still
    // answers the element, with error 8.
    ElementPtr addElement(const ElementPtr& element, ns::ErrorPtr* andError);
    ElementPtr insertElement(const ElementPtr& element, unsigned long atIndex, const DelegatePtr& forDelegate,
                             ns::ErrorPtr* andError);
    ElementPtr updateElement(const std::shared_ptr<VoruzaLibraryMutableElement>& element, ns::ErrorPtr* andError);
    ElementPtr removeElement(const ElementPtr& element, ns::ErrorPtr* andError);
    // Null `afterElement` moves to the front; null `beforeElement` to the end.
    ElementPtr moveElementAfterElement(const ElementPtr& element, const ElementPtr& afterElement,
                                       ns::ErrorPtr* andError);
    ElementPtr moveElementBeforeElement(const ElementPtr& element, const ElementPtr& beforeElement,
                                        ns::ErrorPtr* andError);

    // Categories.
    NodePtr getCategoriesNode();
    // The "categories" child of a branch's root (its second child), or none.
    static NodePtr getCategoriesNodeOfCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch);
    std::vector<CategoryPtr> categories();
    CategoryPtr categoryWithId(const std::optional<std::string>& categoryId);
    CategoryPtr addCategory(const CategoryPtr& category, VoruzaLibraryUncategorizedItems uncategorizedItems,
                            ns::ErrorPtr* andError);
    CategoryPtr addCategory(const CategoryPtr& category, ns::ErrorPtr* andError);
    CategoryPtr updateCategory(const CategoryPtr& category, ns::ErrorPtr* andError);
    CategoryPtr removeCategory(const CategoryPtr& category, VoruzaLibraryCategoryElements elements,
                               const std::optional<std::string>& replacementCategoryId, ns::ErrorPtr* andError);

    // Representations: child nodes first, then components.
    std::vector<RepresentationPtr> representationsForElement(const ElementPtr& element);
    RepresentationPtr representationWithId(const std::optional<std::string>& representationId);
    // The element's first component of exactly that type, else its first child node of it, or null.
    virtual RepresentationPtr firstRepresentationOfType(const std::string& contentType, const ElementPtr& element);
    RepresentationPtr primaryRepresentationForElement(const ElementPtr& element);
    bool haveLocalFileForRepresentation(const RepresentationPtr& representation);
    // Changing representations under the primary rule (an element's first is primary, and it has one at most):
    // each answers a record over the node or component as it now stands, stamps the element and drops its
    // cached renditions. Errors: 15 (no element), 16 (refused or neither form), 17 (update or remove refused),
    // 20 (the primary rule), 8 (the commit).
    RepresentationPtr addRepresentation(const std::shared_ptr<VoruzaLibraryMutableRepresentation>& representation,
                                        const ElementPtr& toElement, ns::ErrorPtr* andError);
    RepresentationPtr updateRepresentation(const std::shared_ptr<VoruzaLibraryMutableRepresentation>& representation,
                                           ns::ErrorPtr* andError);
    RepresentationPtr removeRepresentation(const RepresentationPtr& representation, ns::ErrorPtr* andError);
    // True when the local path will reach `onComplete`, or a failure `onError`, on `handlerQueue` (the
    // default global queue without one); false after an immediate error 18 for a node representation, or
    // when no download could start (the error handler then hears error 24).
    virtual bool filePathForRepresentation(const RepresentationPtr& representation,
                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                           PathHandler onComplete, ErrorHandler onError);
    bool internalFilePathForRepresentation(const RepresentationPtr& representation,
                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                           PathHandler onComplete, ErrorHandler onError,
                                           std::shared_ptr<VoruzaNetworkHTTPRequest>* pullRequest);
    static void callCompletionHandler(PathHandler handler, const std::shared_ptr<ns::OperationQueue>& onQueue,
                                      const std::string& withPath);
    static void callErrorHandler(ErrorHandler handler, const std::shared_ptr<ns::OperationQueue>& onQueue,
                                 const ns::ErrorPtr& withError);
    std::shared_ptr<VoruzaLibraryMutableElement>
    getMutableElementOfRepresentation(const RepresentationPtr& representation);

    // Rendition cache: per element and key ("full" or the longest side in pixels) a picture's file, absolute
    // (a component's file, or one registered without a copy) or relative to the renditions folder (one the
    // library owns, inside the element's folder there).
    // Hands a cached picture on, else fetches one: a rendition representation of the size (or full size) is
    // used as it is; otherwise the service renders the primary, else the largest renderable rendition, into
    // "<element>/<key>.png". True when a path was handed on or a fetch started; errors go to `onError` only
    // (1 unknown element, 4 no folder, 26 the service failed, 35 nothing to render from or nothing written).
    bool getRenditionPath(const std::string& elementId, unsigned long withSize, bool isFullSize,
                          const std::shared_ptr<ns::OperationQueue>& handlerQueue, PathHandler onCompletion,
                          ErrorHandler onError);
    bool internalGetRenditionPath(const std::string& elementId, unsigned long withSize, bool isFullSize,
                                  const std::shared_ptr<ns::OperationQueue>& handlerQueue, PathHandler onCompletion,
                                  ErrorHandler onError, std::shared_ptr<VoruzaNetworkHTTPRequest>* request);
    // The cached path alone (none when there is none); error 1 for an unknown element.
    std::optional<std::string> getRenditionPathFromCache(const std::string& elementId, unsigned long withSize,
                                                         bool isFullSize, ns::ErrorPtr* withError);
    // Caches a file: its own path without a copy, else a copy the library owns. Errors 1, 4, 21.
    [[nodiscard]] bool setRenditionCache(const std::string& elementId, const std::string& withFilePath,
                                         unsigned long withSize, bool isFullSize, VoruzaLibraryRenditionCopy copy,
                                         ns::ErrorPtr* andError);
    // Caches an image as "<key>.png", the key its longest side in points. Errors 1, 4; a failed write is false.
    [[nodiscard]] bool setRenditionCache(const std::string& elementId, const cg::Image* withImage, bool isFullSize,
                                         ns::ErrorPtr* andError);
    // Drops the element's entry, deleting the files the library owns for it; false for an unknown element.
    bool removeRenditionCacheForElement(const std::string& elementId);
    // A copy of the element's entry, made (empty) in the map when missing.
    std::map<std::string, std::string> getElementRenditions(const std::string& elementId);
    RenditionMap renditions() const;

    // Use the factories; public only for make_shared.
    struct PrivateTag {};
    explicit VoruzaLibraryComposite(PrivateTag) {}

protected:
    // For stand-ins that answer the virtual members themselves.
    VoruzaLibraryComposite() = default;

private:
    // The steps of internalGetRenditionPath: a rendition held as a representation, or the service's answer.
    bool fileRenditionOfRepresentation(const RepresentationPtr& representation, const std::string& elementId,
                                       const std::string& key, const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                       PathHandler onCompletion, ErrorHandler onError,
                                       std::shared_ptr<VoruzaNetworkHTTPRequest>* request);
    void tookServerRendition(const std::optional<ns::Data>& data, const ns::ErrorPtr& error,
                             const std::string& elementId, const std::string& key, const std::string& destination,
                             const std::shared_ptr<ns::OperationQueue>& handlerQueue, const PathHandler& onCompletion,
                             const ErrorHandler& onError);
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> currentBranch() const;
    NodePtr elementsNode() const;
    NodePtr elementNodeOf(const ElementPtr& element) const;
    // The node of an element the manager's type filter lets through; the cache's check without a record.
    NodePtr visibleElementNode(const std::string& elementId);
    bool hasElementWithId(const std::string& elementId);
    void takeComposite(const std::shared_ptr<VoruzaDCXComposite>& composite);
    ElementPtr moveElement(const ElementPtr& element, const ElementPtr& other, bool after, ns::ErrorPtr* andError);
    std::vector<RepresentationPtr> representationsOfNode(const NodePtr& node) const;
    void elementRepresentationsChanged(const std::shared_ptr<VoruzaLibraryMutableElement>& element,
                                       const RepresentationPtr& representation);
    [[nodiscard]] bool writeLibraryPlistLocked();

    // Guards the composite pointer and id against swaps from discard and refresh.
    mutable std::mutex stateMutex_;
    std::shared_ptr<VoruzaDCXComposite> dcxComposite_;
    std::string libraryId_;
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> lastCommittedBranch_;
    // The library lock; not re-entrant.
    std::mutex lock_;
    // Guards passManager_: the manager whose pass wants to hear of the next unlock.
    std::mutex passMutex_;
    std::weak_ptr<VoruzaLibraryManager> passManager_;
    std::atomic<bool> passWanted_{false};
    std::atomic<std::uint64_t> editingOperationRefCount_{0};
    // Guards renditionsPath_, renditions_ and library.plist.
    mutable std::mutex renditionsMutex_;
    std::string renditionsPath_;
    RenditionMap renditions_;
};

// Holds a library's lock for its scope. The try form never waits: `ownsLock()` says whether it got it.
class StLibraryLocker {
public:
    explicit StLibraryLocker(VoruzaLibraryComposite& library) : library_(library) { library_.lock(); }
    StLibraryLocker(VoruzaLibraryComposite& library, std::try_to_lock_t) : library_(library), owns_(library.tryLock())
    {
    }
    ~StLibraryLocker()
    {
        if (owns_)
            library_.unlock();
    }
    bool ownsLock() const { return owns_; }
    StLibraryLocker(const StLibraryLocker&) = delete;
    StLibraryLocker& operator=(const StLibraryLocker&) = delete;

private:
    VoruzaLibraryComposite& library_;
    bool owns_ = true;
};

// Opens a change bracket for its scope; the end commits when it is the outermost and leaves its error in
// the caller's slot.
class StBeginEndLibraryOperation {
public:
    StBeginEndLibraryOperation(VoruzaLibraryComposite& library, ns::ErrorPtr* error) : library_(library), error_(error)
    {
        library_.beginChanges();
    }
    ~StBeginEndLibraryOperation()
    {
        // The outcome reaches the caller through the error slot.
        (void)library_.endChangesWithError(error_);
    }
    StBeginEndLibraryOperation(const StBeginEndLibraryOperation&) = delete;
    StBeginEndLibraryOperation& operator=(const StBeginEndLibraryOperation&) = delete;

private:
    VoruzaLibraryComposite& library_;
    ns::ErrorPtr* error_;
};
