/*
 * Turns storage directories into folder records and lists, creates and archives them through a
 * storage session. A record starts from a storage collection, an href or an archive, and the
 * collection it holds carries the sort and page limit into each listing request. A page's answer
 * replaces that collection and sets firstPageLoaded_, which both hasNextPage() and the choice
 * between first and next page read, so a page should be asked for after the previous one has
 * answered. Session answers are delivered on the main queue and reach the record through a weak
 * pointer, so a caller's blocks still run when the record is gone.
 */
#include "model/assets/VoruzaAssetFolder.h"

#include "model/assets/VoruzaAssetFactoryRegistry.h"
#include "model/assets/VoruzaAssetFile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"

namespace {

// Besides being the directory behind the root records, this is the parent create falls back on
// when it gets no folder or one without an href.
constexpr const char kRootHref[] = "files/";

} // namespace

std::shared_ptr<VoruzaAsset> VoruzaAssetFolder::recordForChild(const VoruzaStorageResourcePtr& child,
                                                               const CollectionPtr& parent)
{
    // Directories are tested first, then items. A null child or another kind of resource fails
    // both casts and yields null, which getNextPage leaves out of its page.
    if (auto directory = std::dynamic_pointer_cast<VoruzaStorageResourceCollection>(child))
        return initWithResourceCollection(directory, parent);
    auto item = std::dynamic_pointer_cast<VoruzaStorageResourceItem>(child);
    if (!item)
        return nullptr;
    // When the registry returns no record for the PSD, control falls through to the plain file
    // record, so the child still appears in the listing.
    if (item->type() == std::optional<std::string>(kVoruzaMimeTypeTamsor))
        if (auto psd = VoruzaAssetFactoryRegistry::assetForType(kVoruzaMimeTypeTamsor, item, parent))
            return psd;
    return VoruzaAssetFile::initWithResourceItem(item, parent);
}

long VoruzaAssetFolder::getStorageOrderByProperty(long field)
{
    return field == VoruzaAssetFolderOrderByModified ? VoruzaAssetFolderOrderByModified : VoruzaAssetFolderOrderByName;
}

long VoruzaAssetFolder::getStorageOrderRelation(long direction)
{
    return direction == VoruzaAssetFolderOrderDescending ? VoruzaAssetFolderOrderDescending
                                                         : VoruzaAssetFolderOrderAscending;
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::initWithResourceCollection(const CollectionPtr& collection, long orderBy,
                                                                     long order, const OptString& withParentHref)
{
    auto folder = std::make_shared<VoruzaAssetFolder>();
    folder->takeCollection(collection, orderBy, order, withParentHref);
    return folder;
}

void VoruzaAssetFolder::takeCollection(const CollectionPtr& collection, long orderBy, long order,
                                       const OptString& withParentHref)
{
    asrCollection_ = collection;
    setParentHref(withParentHref);
    // Without a collection the record has its parent href and nothing else, and shared_ stays
    // false.
    if (!collection)
        return;
    setGUID(collection->internalID());
    setHref(collection->href());
    setEtag(collection->etag());
    setType(collection->type());
    setName(collection->name().value_or(std::string()));
    // The cloud is copied just when the collection has one. Callers that know the cloud set it on
    // the record themselves afterwards.
    if (auto cloud = collection->cloudIfSet())
        setCloud(cloud);
    setModificationDate(convertStringToDate(collection->modified()));
    auto created = convertStringToDate(collection->created());
    // A directory without a readable creation date takes its modification date, so that date has
    // to be set first.
    setCreationDate(created ? created : modificationDate());
    // The sort is stored on the collection, not on the record: children built with this collection
    // as their parent read it back in takeListedCollection. The collection is shared, so other
    // holders see the change too. An unknown value such as 5 becomes 0, by name.
    collection->setOrderBy(getStorageOrderByProperty(orderBy));
    collection->setOrder(getStorageOrderRelation(order));
    // Any non-zero collaboration value counts as shared.
    shared_ = collection->collaboration() != 0;
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::initWithResourceCollection(const CollectionPtr& collection,
                                                                     const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetFolder>(collection, parent);
}

void VoruzaAssetFolder::takeListedCollection(const CollectionPtr& collection, const CollectionPtr& parent)
{
    // With no parent the zeros mean by name, ascending, and the record gets no parent href.
    takeCollection(collection, parent ? parent->orderBy() : 0, parent ? parent->order() : 0,
                   parent ? parent->href() : std::nullopt);
}

void VoruzaAssetFolder::registerArchiveClass()
{
    VoruzaCloud::registerArchiveClasses();
    // This is the name archiveClassName() returns, so the two have to stay the same for a written
    // folder to find its decoder.
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::initWithCoder(ns::KeyedUnarchiver& coder)
{
    // Neither the collection nor the paging state is restored: the decoded folder begins again at
    // the first page, and resourceCollection() builds a collection from the href when one is
    // needed.
    auto folder = std::make_shared<VoruzaAssetFolder>();
    folder->decodeBaseKeys(coder);
    folder->shared_ = coder.decodeBool("shared");
    return folder;
}

void VoruzaAssetFolder::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaAsset::encodeWithCoder(coder);
    // The key is written for a shared folder only, while initWithCoder asks for it every time, so
    // an absent key has to read as false.
    if (shared_)
        coder.encodeBool(true, "shared");
}

std::shared_ptr<VoruzaAsset> VoruzaAssetFolder::copy() const
{
    // The cast is unchecked: the base copy has to hand back a folder, the type newRecord() makes
    // here. A subclass that overrides newRecord() must return a type derived from this one.
    auto other = std::static_pointer_cast<VoruzaAssetFolder>(VoruzaAsset::copy());
    other->shared_ = shared_;
    return other;
}

ns::DictionaryPtr VoruzaAssetFolder::descriptionDictionary() const
{
    auto entries = VoruzaAsset::descriptionDictionary();
    entries->setObject(ns::Value(std::string(shared_ ? "YES" : "NO")), "shared");
    return entries;
}

VoruzaAssetFolder::CollectionPtr VoruzaAssetFolder::resourceCollection()
{
    // The collection is made once and then kept, so a sort or limit set through one call is still
    // there for the request made through the next. An empty record name is passed on as no name
    // rather than as an empty one.
    if (!asrCollection_) {
        asrCollection_ = VoruzaStorageResourceCollection::collectionFromHref(href().value_or(std::string()));
        asrCollection_->setName(name().empty() ? std::nullopt : OptString(name()));
        asrCollection_->setCloud(cloud());
    }
    return asrCollection_;
}

// Class forms.

VoruzaAssetFolder::Ptr VoruzaAssetFolder::getRoot()
{
    return rootInCloud(nullptr, VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::getRootOrderedByField(long field, long orderDirection)
{
    return rootInCloud(nullptr, field, orderDirection);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::rootInCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    return rootInCloud(cloud, VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::rootInCloud(const std::shared_ptr<VoruzaCloud>& cloud, long orderedByField,
                                                      long orderDirection)
{
    auto collection = VoruzaStorageResourceCollection::collectionFromHref(kRootHref);
    auto chosen = cloud ? cloud : defaultCloudIfKnown();
    collection->setCloud(chosen);
    auto folder = initWithResourceCollection(collection, orderedByField, orderDirection, std::nullopt);
    // Set explicitly, because takeCollection copies a cloud only if the collection reports one.
    folder->setCloud(chosen);
    return folder;
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::getFolderFromHref(const std::string& href)
{
    return folderFromHref(href, nullptr, VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::getFolderFromHref(const std::string& href, long orderByField,
                                                            long orderDirection)
{
    return folderFromHref(href, nullptr, orderByField, orderDirection);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::folderFromHref(const std::string& href,
                                                         const std::shared_ptr<VoruzaCloud>& inCloud)
{
    return folderFromHref(href, inCloud, VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
}

VoruzaAssetFolder::Ptr VoruzaAssetFolder::folderFromHref(const std::string& href,
                                                         const std::shared_ptr<VoruzaCloud>& inCloud, long orderByField,
                                                         long orderDirection)
{
    std::string normalised;
    // Each rfind with position 0 is a prefix test. "/files/Photos" loses its slash, "files/Photos"
    // stays, "/Photos" gets "files" in front and "Photos" gets "files/"; an empty href becomes
    // "files/". The "/files/" test must come before the one for a bare slash, or "/files/Photos"
    // would end as "files/files/Photos".
    if (href.rfind("/files/", 0) == 0)
        normalised = href.substr(1);
    else if (href.rfind("files/", 0) == 0)
        normalised = href;
    else if (href.rfind('/', 0) == 0)
        normalised = "files" + href;
    else
        normalised = "files/" + href;
    auto collection = VoruzaStorageResourceCollection::collectionFromHref(normalised);
    auto chosen = inCloud ? inCloud : defaultCloudIfKnown();
    collection->setCloud(chosen);
    // No request is made here: the parent href is cut from the path text, and whether the
    // directory exists is not checked.
    auto folder = initWithResourceCollection(collection, orderByField, orderDirection,
                                             ns::path::deletingLastComponent(normalised));
    folder->setCloud(chosen);
    return folder;
}

// Listing.

bool VoruzaAssetFolder::hasNextPage() const
{
    // Before the first page there is always something to ask for, so a loop on hasNextPage() gets
    // started. Afterwards the collection from the last answer decides.
    if (!firstPageLoaded_)
        return true;
    return asrCollection_ && !asrCollection_->isComplete();
}

void VoruzaAssetFolder::resetPaging()
{
    // The collection and its sort stay; clearing the flag is enough to make the next request a
    // first-page one.
    firstPageLoaded_ = false;
}

void VoruzaAssetFolder::resetPagingOrderedByField(long field, long orderDirection)
{
    // Pages already fetched in the old order cannot be continued in a new one, so paging restarts
    // along with the change of sort.
    resetPaging();
    auto collection = resourceCollection();
    collection->setOrderBy(getStorageOrderByProperty(field));
    collection->setOrder(getStorageOrderRelation(orderDirection));
}

void VoruzaAssetFolder::getNextPage(std::uint64_t limit, PageCompletion onCompletion, ErrorBlock onError)
{
    listNextPage(
        limit, Hold::Weak,
        [](const CollectionPtr& listed, const CollectionPtr& parent) {
            Records records;
            // A listing without children gives an empty page, and children without a record are
            // skipped, so the count passed on can be lower than the number of children listed.
            if (auto children = listed->children())
                for (const auto& child : *children)
                    if (auto record = recordForChild(child, parent))
                        records.push_back(std::move(record));
            return records;
        },
        std::move(onCompletion), std::move(onError));
}

void VoruzaAssetFolder::listNextPage(std::uint64_t limit, Hold hold, ChildRecords makeRecords,
                                     PageCompletion onCompletion, ErrorBlock onError)
{
    // Without a session the error block runs at once, before the collection is touched.
    auto session = this->session();
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    auto collection = resourceCollection();
    collection->setLimit(limit);
    // Never "unchanged": every page is a page of records.
    collection->setEtag(std::nullopt);
    // The flag is set in the answer, not here, so two requests sent back to back would both ask
    // for the first page.
    const auto mode = firstPageLoaded_ ? VoruzaStoragePagingModeNextPageReplace : VoruzaStoragePagingModeFirstPage;
    auto weak = weakSelf<VoruzaAssetFolder>();
    // The callback never reads held; capturing it keeps the record alive until the callback is
    // destroyed, so the weak pointer can still be locked. For Hold::Weak it is null and the record
    // may go earlier.
    auto held = hold == Hold::Strong ? self<VoruzaAssetFolder>() : nullptr;
    (void)session->getDirectory(
        collection, mode, 0, ns::OperationQueue::mainQueue(),
        [weak, held, makeRecords, onCompletion, onError](const CollectionPtr& listed, const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!listed) {
                // An answer with neither collection nor error is no listing either.
                if (onError)
                    onError(
                        error ? error
                              : assetError(VoruzaAssetErrorUnexpectedResponse, "The listing ended without an answer."));
                return;
            }
            if (self) {
                // The state is updated before the completion runs, so the caller may ask
                // hasNextPage() or fetch the following page from inside its block.
                self->asrCollection_ = listed;
                self->firstPageLoaded_ = true;
            }
            if (!onCompletion)
                return;
            // If the record is gone the page is still delivered, but without a parent: child
            // folders then sort by name, ascending, and have no parent href.
            const Records records = makeRecords(listed, self ? listed : nullptr);
            onCompletion(records, records.size());
        });
}

// Create and archive.

void VoruzaAssetFolder::create(const std::string& name, const Ptr& inFolder, FolderCompletion onCompletion,
                               ErrorBlock onError)
{
    createInCloud(name, inFolder, nullptr, std::move(onCompletion), std::move(onError));
}

void VoruzaAssetFolder::createInCloud(const std::string& name, const Ptr& inFolder,
                                      const std::shared_ptr<VoruzaCloud>& inCloud, FolderCompletion onCompletion,
                                      ErrorBlock onError)
{
    // True means the refusal has already gone to onError, so returning quietly avoids a second
    // report.
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(
            onError, "Create requires an authenticated user."))
        return;
    const auto escaped = validateAssetName(name, onError);
    if (!escaped)
        return;
    const std::string parentHref = inFolder && inFolder->href() ? *inFolder->href() : std::string(kRootHref);
    // The escaped name goes into the href and the name as typed becomes the collection's name. The
    // closing slash marks a directory: "Trip" in the root gives "files/Trip/".
    auto collection =
        VoruzaStorageResourceCollection::collectionFromHref(ns::path::appendingComponent(parentHref, *escaped) + "/");
    collection->setName(name);
    auto cloud = inCloud ? inCloud : defaultCloudIfKnown();
    collection->setCloud(cloud);
    // A cloud whose session is not a storage session fails the cast and is reported like a missing
    // cloud.
    auto session = cloud ? std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(4)) : nullptr;
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    // The parent gives the new folder its sort and parent href; without one it sorts by name,
    // ascending.
    auto parent = inFolder ? inFolder->resourceCollection() : nullptr;
    (void)session->createDirectory(
        collection, 0, ns::OperationQueue::mainQueue(),
        [parent, cloud, onCompletion, onError](const CollectionPtr& created, const ns::ErrorPtr& error) {
            // Success needs a collection and no error. Everything else goes to onError, with an
            // error made here if storage gave none, so a caller with both blocks hears exactly one
            // of them.
            if (created && !error) {
                auto folder = initWithResourceCollection(created, parent);
                folder->setCloud(cloud);
                if (onCompletion)
                    onCompletion(folder);
            } else if (onError) {
                onError(error ? error : assetError(VoruzaAssetErrorUnexpectedResponse, "The folder was not created."));
            }
        });
}

void VoruzaAssetFolder::archive(DoneBlock onCompletion, ErrorBlock onError)
{
    // signedInSession is handed the error block, so a null session just ends the call.
    auto session = signedInSession(onError, "Archive requires an authenticated user.");
    if (!session)
        return;
    auto weak = weakSelf<VoruzaAssetFolder>();
    (void)session->archiveDirectory(
        resourceCollection(), true, 0, ns::OperationQueue::mainQueue(),
        [weak, onCompletion, onError](const CollectionPtr& archived, const ns::ErrorPtr& error) {
            auto self = weak.lock();
            // Only this update needs the record; the blocks below run even if it has been
            // released.
            if (self && archived)
                self->asrCollection_ = archived;
            if (error) {
                if (onError)
                    onError(error);
            } else if (archived && onCompletion) {
                onCompletion();
            }
        });
}
