/*
 * Keeps a project's pages, components, thumbnails and metadata on top of the current branch of its
 * composite. The branch holds the content; beside it stand a list of child nodes giving the page
 * order, a cache of page objects by GUID, and a map from owner GUID to component name to wrapper,
 * where the owner is a page or the project itself. A change to the pages edits the branch,
 * refreshes the node list, then posts a notification and raises the change count, so observers
 * find the new order in place. Component edits go to the branch first and to the map after it
 * succeeds.
 */
#include "kit/assets/TWKProjectAsset.h"

#include "kit/Paths.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/utils/TWKCopyUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/Log.h"

const char* const kTWKDocumentAddedNotification = "TWKDocumentAddedToProjectNotification";
const char* const kTWKDocumentRemovedNotification = "TWKDocumentRemovedFromProjectNotification";
const char* const kTWKDocumentMovedNotification = "TWKDocumentMovedInProjectNotification";
const char* const kTWKDocumentIndexKey = "TWKDocumentIndexKey";
const char* const kTWKDocumentSrcIndexKey = "TWKDocumentSrcIndexKey";
const char* const kTWKDocumentDstIndexKey = "TWKDocumentDstIndexKey";
// The project and its pages use this same component name; the owner GUID keeps their thumbnails
// apart.
const char* const kTWKThumbnailName = "thumbnail";
const char* const kTWKThumbnailMimeType = "image/png";

namespace {

const char* const kLocalProjectOnlyKey = "localProjectOnly";
const char* const kDownloadCompleteMarker = "_downloadComplete";
const char* const kMetadataRelationship = "metadata";

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix does not match, as compare stops at the end of the text. An
    // empty prefix matches any text, which is how all component names of an owner are listed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool projectAssetIsDeletedState(const std::optional<std::string>& state)
{
    // A component without a state counts as present, not deleted.
    return state && (*state == VoruzaDCXAssetStatePendingDelete || *state == VoruzaDCXAssetStateCommittedDelete);
}

// Components the application never sees: side-by-side metadata and those waiting for deletion.
bool isListed(const VoruzaDCXComponent& component)
{
    return component.relationship() != std::optional<std::string>(kMetadataRelationship) &&
           !projectAssetIsDeletedState(component.state());
}

// A new GUID, plus the file's extension when it has one: each version of a component file gets a new path.
std::string newComponentPath(const std::string& file)
{
    auto extension = ns::path::extension(file);
    auto path = twk::GuidString();
    return extension.empty() ? path : path + "." + extension;
}

ns::ErrorPtr fileWriteError()
{
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
}

} // namespace

TWKProjectAsset::TWKProjectAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
                                 const std::optional<ns::Date>& creationDate,
                                 const std::weak_ptr<TWKAssetContext>& context)
    : TWKAsset(mimetype, guid, creationDate, context)
{
    // The project is an owner in the component map like its pages, under its own GUID. The
    // explicit this is needed because the parameter of the same name hides the method and may be
    // empty.
    components_[this->guid()] = {};
}

TWKProjectAsset::~TWKProjectAsset() = default;

std::shared_ptr<TWKProjectAsset> TWKProjectAsset::initWithMimetype(const std::optional<std::string>& mimetype,
                                                                   const std::optional<std::string>& guid,
                                                                   const std::optional<ns::Date>& creationDate,
                                                                   const std::weak_ptr<TWKAssetContext>& context)
{
    auto project = std::make_shared<TWKProjectAsset>(mimetype, guid, creationDate, context);
    auto composite = VoruzaDCXComposite::compositeWithName(std::string(), project->mimetype(), project->folderPath(),
                                                           project->guid(), std::nullopt, nullptr);
    // The composite takes the project's GUID as its id, so both are known by one identifier. It
    // may be null, which is why many methods test it before asking for the current branch.
    if (composite)
        composite->setCompositeId(project->guid());
    project->dcxComposite_ = composite;
    return project;
}

std::shared_ptr<TWKProjectAsset>
TWKProjectAsset::initFromManifestWithGuid(const std::string& guid, const std::weak_ptr<TWKAssetContext>& context)
{
    auto project = initWithMimetype(std::nullopt, guid, std::nullopt, context);
    // an unread manifest leaves the project empty, as a new one is; the log says why it is
    twk::logFailure(project->readManifestFromDisk(), "Reading the manifest of project " + guid);
    return project;
}

std::shared_ptr<TWKProjectAsset>
TWKProjectAsset::createProjectWithName(const std::optional<std::string>& name,
                                       const std::shared_ptr<TWKCollectionAsset>& inCollection, ns::ErrorPtr* error)
{
    auto context = inCollection ? inCollection->context() : nullptr;
    if (!context) {
        if (error)
            *error = fileWriteError();
        return nullptr;
    }
    auto project = initWithMimetype(context->projectType(), std::nullopt, ns::Date::now(), context);
    // The context learns of the project before the first save. Any failure from here on goes
    // through deleteAsset, so a half-created project is not left behind.
    context->assetAcquired(project);
    if (name)
        project->setName(*name);
    auto failure = project->save();
    // The collection receives the project only after a successful save, at index 0, and a failure
    // to add it undoes the creation just as a failed save does.
    if (!failure)
        failure = inCollection->addAsset(project, 0);
    if (failure) {
        project->deleteAsset();
        if (error)
            *error = failure;
        return nullptr;
    }
    return project;
}

std::shared_ptr<TWKProjectAsset>
TWKProjectAsset::createProjectWithName(const std::optional<std::string>& name,
                                       const std::shared_ptr<TWKAssetContext>& inContext,
                                       const ns::Date& withCreationDate, ns::ErrorPtr* error)
{
    if (!inContext) {
        if (error)
            *error = fileWriteError();
        return nullptr;
    }
    auto project = initWithMimetype(inContext->projectType(), std::nullopt, withCreationDate, inContext);
    inContext->assetAcquired(project);
    if (name)
        project->setName(*name);
    // Without a collection there is nothing to insert into, so this one call decides between
    // success and undoing the creation.
    if (auto failure = project->saveAndSyncNow(false)) {
        project->deleteAsset();
        if (error)
            *error = failure;
        return nullptr;
    }
    return project;
}

std::shared_ptr<TWKProjectAsset>
TWKProjectAsset::createProjectFromExisting(const std::string& folderPath, const std::string& withGUID,
                                           const std::shared_ptr<TWKCollectionAsset>& inCollection, bool localOnly,
                                           ns::ErrorPtr* error)
{
    auto context = inCollection ? inCollection->context() : nullptr;
    if (!context) {
        if (error)
            *error = fileWriteError();
        return nullptr;
    }
    auto fm = ns::FileManager::defaultManager();
    auto projects = context->projectsPath();
    // The projects folder is created on demand, since the move below needs an existing parent. The
    // file manager fills in the caller's error itself in this step and the next.
    if (!fm->fileExistsAtPath(projects) && !fm->createDirectoryAtPath(projects, true, error))
        return nullptr;
    // The folder is moved, not copied: after this line it no longer exists at folderPath, and the
    // project under the new GUID owns it. Reading the manifest must wait until then, because the
    // project finds its folder through that GUID.
    if (!fm->moveItemAtPath(folderPath, ns::path::appendingComponent(projects, withGUID), error))
        return nullptr;
    auto project = initFromManifestWithGuid(withGUID, context);
    context->assetAcquired(project);
    // The flag is set on the branch before the import is committed, and the commit comes before
    // the collection lists the project.
    project->setLocalOnly(localOnly);
    auto failure = project->commitImport();
    if (!failure)
        failure = inCollection->addAsset(project, 0);
    if (failure) {
        project->deleteAsset();
        if (error)
            *error = failure;
        return nullptr;
    }
    return project;
}

// Pages

void TWKProjectAsset::refreshChildNodes()
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    // Passing null asks for the top-level nodes, which are the pages. Index-based methods work on
    // this list, so it has to be rebuilt after pages are inserted, removed or moved; otherwise an
    // index would point at the wrong page.
    dcxChildNodes_ = current ? current->getChildrenOf(nullptr) : std::vector<NodePtr>{};
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::makeDocument(const NodePtr& node)
{
    // The page gets its own mutable copy of the node, so edits to it do not alter the node in the
    // list. Caching it by GUID makes later lookups return the same object, together with its
    // pending edits. The project must be owned by a shared pointer for shared_from_this to work.
    auto page = TWKDocumentAsset::initWithParentProject(std::static_pointer_cast<TWKProjectAsset>(shared_from_this()),
                                                        node->mutableCopy());
    documents_[page->guid()] = page;
    return page;
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::documentAtIndex(std::int64_t index)
{
    // An index out of range gives null here, whereas inserting at a bad index raises an exception.
    // Page objects are made only when first asked for.
    if (index < 0 || index >= documentCount())
        return nullptr;
    auto& node = dcxChildNodes_[std::size_t(index)];
    if (auto found = documents_.find(node->nodeId().value_or("")); found != documents_.end())
        return found->second;
    return makeDocument(node);
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::documentWithGuid(const std::string& guid)
{
    if (auto found = documents_.find(guid); found != documents_.end())
        return found->second;
    // A page not yet cached is looked up in the branch itself, not in the list of child nodes, so
    // this does not depend on the list being fresh.
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    auto node = current ? current->getChildWithId(guid) : nullptr;
    return node ? makeDocument(node) : nullptr;
}

std::int64_t TWKProjectAsset::indexOfDocument(const std::shared_ptr<TWKDocumentAsset>& document) const
{
    if (document)
        for (std::size_t i = 0; i < dcxChildNodes_.size(); ++i)
            if (dcxChildNodes_[i]->nodeId() == document->guid())
                return std::int64_t(i);
    return VoruzaDCXNotFound;
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::addDocument()
{
    return insertDocumentAtIndex(documentCount());
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::insertDocumentAtIndex(std::int64_t index)
{
    // An index equal to the count is allowed and appends: with 3 pages, 0 to 3 are accepted and 4
    // raises.
    if (index < 0 || index > documentCount())
        ns::raise(ns::kRangeException, "Index out of boudns");
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(std::string());
    auto inserted = dcxComposite_->current()->insertChild(node, nullptr, (unsigned long)index, nullptr);
    auto page = makeDocument(inserted ? inserted : node);
    // The list is refreshed and the page's component slot made before the notification goes out,
    // so an observer can look up the new page at the posted index.
    refreshChildNodes();
    components_[page->guid()] = {};
    post(kTWKDocumentAddedNotification, ns::Dictionary::create({{kTWKDocumentIndexKey, std::uint64_t(index)}}));
    setDocumentsChangedCount(documentsChangedCount_ + 1);
    return page;
}

void TWKProjectAsset::removeDocument(const std::shared_ptr<TWKDocumentAsset>& document)
{
    auto index = indexOfDocument(document);
    if (index == VoruzaDCXNotFound)
        return;
    // The GUID is taken first, as it is the key for the clean-up steps. Components go while the
    // page's node is still in the branch, and the node is removed using the old list, so the
    // refresh has to come after both.
    auto guid = document->guid();
    removeAllComponentsForGuid(guid);
    documents_.erase(guid);
    dcxComposite_->current()->removeChild(dcxChildNodes_[std::size_t(index)]);
    components_.erase(guid);
    refreshChildNodes();
    // The posted index is the position the page had before removal; in the refreshed list it
    // belongs to the following page, if there is one.
    post(kTWKDocumentRemovedNotification, ns::Dictionary::create({{kTWKDocumentIndexKey, std::uint64_t(index)}}));
    setDocumentsChangedCount(documentsChangedCount_ + 1);
}

void TWKProjectAsset::moveDocumentAtIndex(std::int64_t from, std::int64_t toIndex)
{
    auto count = documentCount();
    // Unlike insertion, the target must be an existing position: with 3 pages, moving 0 to 2 works
    // while 3 is ignored. A move onto itself is ignored too, without a notification.
    if (from < 0 || toIndex < 0 || from >= count || toIndex >= count || from == toIndex)
        return;
    dcxComposite_->current()->moveChild(dcxChildNodes_[std::size_t(from)], nullptr, (unsigned long)toIndex, nullptr);
    refreshChildNodes();
    post(kTWKDocumentMovedNotification, ns::Dictionary::create({{kTWKDocumentSrcIndexKey, std::uint64_t(from)},
                                                                {kTWKDocumentDstIndexKey, std::uint64_t(toIndex)}}));
    setDocumentsChangedCount(documentsChangedCount_ + 1);
}

std::shared_ptr<TWKDocumentAsset> TWKProjectAsset::duplicateDocument(const std::shared_ptr<TWKDocumentAsset>& source)
{
    auto index = indexOfDocument(source);
    if (index == VoruzaDCXNotFound)
        return nullptr;
    auto current = dcxComposite_->current();
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(std::string());
    // The copy goes right behind its source: duplicating the page at index 1 inserts at 2, and 2
    // is also the index posted at the end.
    auto inserted = current->insertChild(node, nullptr, (unsigned long)(index + 1), nullptr);
    if (!inserted)
        return nullptr;
    auto copy = makeDocument(inserted);
    auto copyGuid = copy->guid();
    components_[copyGuid] = {};

    auto fm = ns::FileManager::defaultManager();
    bool failed = false;
    for (auto& componentName : source->allComponentNames()) {
        auto component = source->getComponent(componentName);
        auto file = component ? component->filePath() : std::nullopt;
        // One component without a file path is enough to abandon the whole duplicate, so a copy
        // with missing parts is never returned.
        if (!file) {
            failed = true;
            break;
        }
        auto extension = ns::path::extension(*file);
        auto temporary = ns::path::appendingComponent(fm->temporaryDirectory(),
                                                      extension.empty() ? "tmpFileName" : "tmpFileName." + extension);
        // The temporary name depends only on the extension, such as tmpFileName.png, so two
        // components of the same kind use the same path in turn. A leftover file is cleared before
        // the next copy.
        if (fm->fileExistsAtPath(temporary))
            fm->removeItemOrLog(temporary);
        if (!fm->copyItemAtPath(*file, temporary) ||
            !addComponentWithFile(temporary, component->mimetype().value_or(""), componentName, copyGuid)) {
            if (fm->fileExistsAtPath(temporary))
                fm->removeItemOrLog(temporary);
            failed = true;
            break;
        }
    }
    // Undoing runs while the branch still holds the new node: components first, then the cached
    // page, the node and the component slot. No notification has been posted and the change count
    // is untouched, so observers never hear of the failed copy.
    if (failed) {
        removeAllComponentsForGuid(copyGuid);
        documents_.erase(copyGuid);
        current->removeChild(inserted);
        components_.erase(copyGuid);
        refreshChildNodes();
        return nullptr;
    }

    refreshChildNodes();
    copy->setName(source->name());
    auto from = source->metadata();
    auto to = copy->metadata();
    if (from && to)
        for (auto& [key, value] : *from) {
            // Nested dictionaries and arrays are copied deeply, because metadata is changed in
            // place and a shared container would carry an edit on one page over to the other.
            // Other values are assigned as they are.
            if (auto dictionary = value.dictionary())
                to->setObject(TWKCopyUtils::deepMutableCopyOfDictionary(dictionary), key);
            else if (auto array = value.array())
                to->setObject(TWKCopyUtils::deepMutableCopyOfArray(array), key);
            else
                to->setObject(value, key);
        }
    post(kTWKDocumentAddedNotification, ns::Dictionary::create({{kTWKDocumentIndexKey, std::uint64_t(index + 1)}}));
    setDocumentsChangedCount(documentsChangedCount_ + 1);
    return copy;
}

// Components

std::string TWKProjectAsset::componentName(const std::string& name, const std::string& withGuid)
{
    // Used for manifest names in naming scheme 0, where the owner is part of the name: owner P1
    // and name thumbnail give P1+thumbnail.
    return withGuid + "+" + name;
}

std::shared_ptr<TWKAssetComponent> TWKProjectAsset::addComponentWithFile(const std::string& file,
                                                                         const std::string& mimetype,
                                                                         const std::string& name,
                                                                         const std::string& forGuid)
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!current)
        return nullptr;
    auto path = newComponentPath(file);
    // Only the name in the manifest depends on the naming scheme. The component map uses the plain
    // name in both cases, so lookups need not know the scheme.
    auto manifestName = namingSchemeVersion_ == 0 ? componentName(name, forGuid) : name;
    auto& owned = components_[forGuid];
    auto entry = owned.find(name);
    bool replacing = entry != owned.end();
    // With an unchanged MIME type the existing component is updated to the new path, and its
    // wrapper is kept, so callers already holding the wrapper see the new version. This is allowed
    // only while the state is unset, unmodified or modified; any other state refuses the file with
    // null.
    if (replacing && entry->second->mimetype() == std::optional<std::string>(mimetype)) {
        auto state = entry->second->state();
        if (state && *state != VoruzaDCXAssetStateUnmodified && *state != VoruzaDCXAssetStateModified)
            return nullptr;
        auto changed = entry->second->dcxComponent()->mutableCopy();
        changed->setPath(path);
        auto updated = current->updateComponent(changed, file, false, nullptr);
        if (!updated)
            return nullptr;
        entry->second->setDcxComponent(updated);
        return entry->second;
    }
    // A null node attaches the component to the project itself rather than to a page.
    NodePtr node = forGuid == guid() ? nullptr : current->getChildWithId(forGuid);
    std::optional<std::string> relationship;
    if (name == kTWKThumbnailName)
        relationship = std::string("rendition");
    auto added = current->addComponent(manifestName, std::nullopt, mimetype, relationship, path, node, file, false,
                                       std::optional<std::string>(), nullptr);
    if (!added)
        return nullptr;
    // When the MIME type differs, the new component is added first and the old one removed
    // afterwards, so a failed addition leaves the old one in place. The map entry is written last,
    // since the removal erases the entry of that name.
    if (replacing)
        removeComponentWithName(name, forGuid);
    auto wrapper = TWKAssetComponent::initWithCompositeBranch(current, added);
    components_[forGuid][name] = wrapper;
    return wrapper;
}

std::shared_ptr<TWKAssetComponent> TWKProjectAsset::getComponent(const std::string& name,
                                                                 const std::string& forGuid) const
{
    auto owned = components_.find(forGuid);
    if (owned == components_.end())
        return nullptr;
    auto entry = owned->second.find(name);
    // A component waiting for deletion, or already deleted, is reported as absent even while its
    // wrapper is still in the map.
    if (entry == owned->second.end() || projectAssetIsDeletedState(entry->second->state()))
        return nullptr;
    return entry->second;
}

std::vector<std::string> TWKProjectAsset::allComponentNamesForGuid(const std::string& guid) const
{
    return allComponentNamesWithPrefix(std::string(), guid);
}

std::vector<std::string> TWKProjectAsset::allComponentNamesWithPrefix(const std::string& prefix,
                                                                      const std::string& forGuid) const
{
    std::vector<std::string> names;
    if (auto owned = components_.find(forGuid); owned != components_.end())
        for (auto& [name, wrapper] : owned->second)
            if (startsWith(name, prefix))
                names.push_back(name);
    return names;
}

void TWKProjectAsset::removeComponentWithName(const std::string& name, const std::string& forGuid)
{
    auto owned = components_.find(forGuid);
    if (owned == components_.end())
        return;
    auto entry = owned->second.find(name);
    if (entry == owned->second.end())
        return;
    auto state = entry->second->state();
    // Components in a state other than unset, unmodified or modified are left where they are, in
    // the branch and in the map.
    if (state && *state != VoruzaDCXAssetStateUnmodified && *state != VoruzaDCXAssetStateModified)
        return;
    // The branch needs the component held by the wrapper, so the map entry is erased only after
    // this call.
    dcxComposite_->current()->removeComponent(entry->second->dcxComponent());
    owned->second.erase(entry);
}

void TWKProjectAsset::removeAllComponentsForGuid(const std::string& guid)
{
    // The loop runs over a separate list of names, so erasing from the map on the way does not
    // disturb it.
    for (auto& name : allComponentNamesForGuid(guid))
        removeComponentWithName(name, guid);
}

TWKProjectAsset::ComponentMap TWKProjectAsset::getAssetComponentsOfChild(const NodePtr& node) const
{
    ComponentMap map;
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!current)
        return map;
    // A null node stands for the project, whose GUID then forms the prefix. In scheme 0 the prefix
    // is cut off to get the plain name: with owner P1, P1+thumbnail loses its first 3 characters
    // and becomes thumbnail. A name without the prefix is kept unchanged.
    auto prefix = (node ? node->nodeId().value_or("") : guid()) + "+";
    for (auto& component : current->getComponentsOf(node)) {
        if (!isListed(*component))
            continue;
        auto key = component->name().value_or("");
        if (namingSchemeVersion_ == 0 && startsWith(key, prefix))
            key = key.substr(prefix.size());
        map[key] = TWKAssetComponent::initWithCompositeBranch(current, component);
    }
    return map;
}

std::size_t TWKProjectAsset::allComponentsCount() const
{
    std::size_t count = 0;
    // The project's own components count along with those of its pages: 1 on the project and 3 and
    // 2 on two pages give 6.
    for (auto& [owner, owned] : components_)
        count += owned.size();
    return count;
}

void TWKProjectAsset::rebuildComponentMap()
{
    // Wrappers are created anew, so ones obtained earlier are no longer those in the map. The
    // pages come from the child node list, which must therefore be refreshed beforehand. Pages
    // without components still get an empty slot.
    components_.clear();
    components_[guid()] = getAssetComponentsOfChild(nullptr);
    for (auto& node : dcxChildNodes_)
        components_[node->nodeId().value_or("")] = getAssetComponentsOfChild(node);
}

// Thumbnails, metadata, folders

ns::ErrorPtr TWKProjectAsset::setThumbnail(const cg::Image* image)
{
    return setThumbnail(image, guid());
}

std::optional<cg::Image> TWKProjectAsset::getThumbnail() const
{
    return getThumbnail(guid());
}

std::optional<std::string> TWKProjectAsset::getThumbnailFilePath() const
{
    return getThumbnailFilePath(guid());
}

ns::ErrorPtr TWKProjectAsset::setThumbnail(const cg::Image* image, const std::string& forGuid)
{
    // A null image means removing the thumbnail, and the null returned reports no error.
    if (!image) {
        removeComponentWithName(kTWKThumbnailName, forGuid);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = cg::encodeImage(*image, cg::ImageType::PNG);
    } catch (const cg::ImageError&) {
        // An encoding failure is turned into the general write error, so callers deal with error
        // objects only and no image exception escapes from the encoder.
        return fileWriteError();
    }
    return setThumbnailPNG(bytes, forGuid);
}

ns::ErrorPtr TWKProjectAsset::setThumbnailPNG(const std::vector<std::uint8_t>& png, const std::string& forGuid)
{
    auto file = twk::NSTemporaryFilePath(std::string("png"));
    if (file.empty())
        return fileWriteError();
    auto fm = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    // A failed write or addition keeps the old thumbnail, reports the failure and leaves no file behind. The file
    // is flushed before the manifest names it, so a power cut cannot leave the project naming an empty picture.
    if (!fm->writeData(ns::Data(png), file, true, &error)) {
        if (fm->fileExistsAtPath(file))
            fm->removeItemOrLog(file);
        // The general error steps in when the write failed without filling one in, since returning
        // null would read as success.
        return error ? error : fileWriteError();
    }
    if (!addComponentWithFile(file, kTWKThumbnailMimeType, kTWKThumbnailName, forGuid)) {
        if (fm->fileExistsAtPath(file))
            fm->removeItemOrLog(file);
        return fileWriteError();
    }
    return nullptr;
}

std::optional<cg::Image> TWKProjectAsset::getThumbnail(const std::string& forGuid) const
{
    auto file = getThumbnailFilePath(forGuid);
    // A missing file and one that cannot be decoded both give no image; only the second is logged,
    // at debug level.
    if (!file || !ns::FileManager::defaultManager()->fileExistsAtPath(*file))
        return std::nullopt;
    try {
        return cg::decodeImageFile(*file);
    } catch (const cg::ImageError& e) {
        ns::logDebug("Thumbnail " + *file + " not readable: " + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> TWKProjectAsset::getThumbnailFilePath(const std::string& forGuid) const
{
    auto component = getComponent(kTWKThumbnailName, forGuid);
    return component ? component->filePath() : std::nullopt;
}

std::string TWKProjectAsset::fullMetadataKey() const
{
    auto context = this->context();
    if (!context)
        return std::string();
    auto key = context->metadataKey();
    auto prefix = context->appName() + "#";
    // Scheme 0 uses the context's key as it is; later schemes put the application name in front
    // unless it is already there. With the name App and the key notes, scheme 0 gives notes and
    // scheme 1 gives App#notes, while App#notes stays unchanged.
    if (namingSchemeVersion_ > 0 && !startsWith(key, prefix))
        return prefix + key;
    return key;
}

std::string TWKProjectAsset::namingSchemeKey() const
{
    auto context = this->context();
    // This key does not depend on the scheme version, so it can be built before the version is
    // known.
    return (context ? context->appName() : std::string()) + "#namingSchemeVersion";
}

ns::DictionaryPtr TWKProjectAsset::metadata()
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    if (!current)
        return nullptr;
    auto key = fullMetadataKey();
    if (auto existing = current->valueForKey(key).dictionary())
        return existing;
    auto fresh = ns::Dictionary::create();
    // Project metadata sits on the branch itself, while a page keeps its own on its node. The
    // first request adds an empty dictionary to the branch.
    current->setValue(fresh, key);
    return fresh;
}

std::shared_ptr<VoruzaDCXMutableMetadata> TWKProjectAsset::createMetadataForRenditionWithType(const std::string& type)
{
    return dcxComposite_ ? dcxComposite_->createMetadataForRenditionWithType(type) : nullptr;
}

std::string TWKProjectAsset::componentDirectory() const
{
    auto path = dcxComposite_ ? dcxComposite_->path() : std::nullopt;
    return ns::path::appendingComponent(path.value_or(""), "components");
}

std::optional<std::string> TWKProjectAsset::privateDataFolderPath() const
{
    auto path = dcxComposite_ ? dcxComposite_->clientDataPath() : std::nullopt;
    if (!path)
        return std::nullopt;
    auto fm = ns::FileManager::defaultManager();
    // The folder is created on first request, but not for a deleted project, whose folder would
    // otherwise come back. In that case the path is still returned.
    if (!isDeleted() && !fm->fileExistsAtPath(*path) && !fm->createDirectoryAtPath(*path, true))
        return std::nullopt;
    return path;
}

bool TWKProjectAsset::localOnly() const
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    // The presence of the key decides, not its value: even a stored false would count as local
    // only.
    return current && !current->valueForKey(kLocalProjectOnlyKey).isNull();
}

void TWKProjectAsset::setLocalOnly(bool localOnly)
{
    auto current = dcxComposite_ ? dcxComposite_->current() : nullptr;
    // Setting the current value again leaves the branch untouched. Switching off removes the key
    // instead of storing false, to match how the flag is read.
    if (!current || localOnly == this->localOnly())
        return;
    if (localOnly)
        current->setValue(true, kLocalProjectOnlyKey);
    else
        current->removeValueForKey(kLocalProjectOnlyKey);
}
