// The file record itself: construction, upload with name collisions, refresh, archive, request slots and the
// progress relay. Renditions, bytes and video are in VoruzaAssetFileRenditions.cpp.
#include "model/assets/VoruzaAssetFile.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

#include <charconv>
#include <climits>

namespace {

// A listed item of this type describes a file whose own type stands in its metadata under
// "content-type"; takeListedItem puts that type on the record.
constexpr const char kFileDocumentType[] = "application/vnd.voruza.file+json";
// A new name taken by someone else before the upload arrived is sought again this many times.
constexpr int kNameRetries = 2;

// The "modified" text of the item, else the fallback.
std::optional<VoruzaAsset::Date> modifiedOr(const VoruzaStorageResourceItem& item,
                                            const std::optional<VoruzaAsset::Date>& fallback)
{
    // A missing text and one that does not parse are treated alike: both give the fallback, which
    // may itself be none.
    auto date = VoruzaAsset::convertStringToDate(item.modified());
    return date ? date : fallback;
}

std::int64_t lengthOf(const VoruzaStorageResourceItem& item)
{
    // A length that is absent or not a number counts as 0, which encodeWithCoder leaves out of the
    // archive.
    return item.length().isNumber() ? item.length().integerValue() : 0;
}

std::uint64_t versionOf(const VoruzaStorageResourceItem& item)
{
    // Reads the leading digits: "12" gives 12. A text that starts with something else, or a number
    // too large for 64 bits, leaves the 0 set here.
    std::uint64_t version = 0;
    if (const auto& text = item.version())
        std::from_chars(text->data(), text->data() + text->size(), version);
    return version;
}

// "photo (12)" holds "photo" numbered 12 exactly when `base` stands there, case and all, before " (<digits>)".
std::optional<long long> numberAfter(const std::string& text, const std::string& base)
{
    std::optional<long long> found;
    // Tries each place where the base occurs and keeps the highest number, so with base "photo"
    // the text "photo (2) photo (5)" gives 5. Moving on by one character also finds overlapping
    // occurrences. What follows the closing bracket does not matter.
    for (std::size_t at = text.find(base); at != std::string::npos; at = text.find(base, at + 1)) {
        std::size_t i = at + base.size();
        if (text.compare(i, 2, " (") != 0)
            continue;
        i += 2;
        const std::size_t digits = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        // Refuses "photo ()", which has no digits, "photo (3", which is not closed, and "photo
        // (3a)", where something else follows the digits.
        if (i == digits || i >= text.size() || text[i] != ')')
            continue;
        long long number = 0;
        // A number past what the name's counter holds is no sibling the counter can follow.
        const auto parsed = std::from_chars(text.data() + digits, text.data() + i, number);
        // The strict bound leaves room for the next number: 2147483646 is accepted and followed by
        // 2147483647, while 2147483647 itself is passed over. Digits too many for a long long fail
        // in from_chars and are passed over too.
        if (parsed.ec == std::errc() && number < INT_MAX && (!found || number > *found))
            found = number;
    }
    return found;
}

} // namespace

bool VoruzaAssetFile::isCancelled(const RequestPtr& request)
{
    return VoruzaTransferSlots::isCancelled(request);
}

// Construction and archives.

VoruzaAssetFile::Ptr VoruzaAssetFile::initWithResourceItem(const ItemPtr& item, const CollectionPtr& parent)
{
    // A null item gives a record without storage fields, and a null parent one without a parent
    // href. The metadata fetch comes last, when the item's fields are already in place.
    auto file = std::make_shared<VoruzaAssetFile>();
    file->setParentHref(parent ? parent->href() : std::nullopt);
    if (item)
        file->takeListedItem(item);
    file->startExtendedMetadataFetch();
    return file;
}

void VoruzaAssetFile::takeListedItem(const ItemPtr& item)
{
    // Shared by new records and refresh. The item replaces what the record held, so a value it
    // lacks clears the old one, except for the cloud and the fallbacks below. The version number
    // is not touched here.
    asrItem_ = item;
    setGUID(item->internalID());
    setHref(item->href());
    setEtag(item->etag());
    setName(item->name().value_or(std::string()));
    // An item need not carry a cloud; the record then keeps the one it has, by default the cloud
    // found at construction.
    if (auto cloud = item->cloudIfSet())
        setCloud(cloud);
    setModificationDate(convertStringToDate(item->modified()));
    auto created = convertStringToDate(item->created());
    // Falls back to the modification date, so that date has to be set first.
    setCreationDate(created ? created : modificationDate());
    setType(item->type());
    const auto& metadata = item->optionalMetadata();
    // Replaces the type set just above, so the order matters. When the metadata has no text under
    // "content-type", the document type stays.
    if (item->type() == std::optional<std::string>(kFileDocumentType) && metadata)
        if (const std::string* contentType = metadata->objectForKey("content-type").string())
            setType(*contentType);
    fileSize_ = lengthOf(*item);
    md5Hash_ = item->md5();
    renderable_ = item->isRenderable();
    optionalMetadata_ = metadata;
}

void VoruzaAssetFile::registerArchiveClass()
{
    // A file's archive contains its cloud, so the cloud's classes have to be known before a file
    // can be decoded whole. Call this before unarchiving.
    VoruzaCloud::registerArchiveClasses();
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

VoruzaAssetFile::Ptr VoruzaAssetFile::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto file = std::make_shared<VoruzaAssetFile>();
    file->decodeFileKeys(coder);
    return file;
}

void VoruzaAssetFile::decodeFileKeys(ns::KeyedUnarchiver& coder)
{
    // The base leaves "type" to its subclasses, so it is read here, and an archive without one
    // leaves the record's type alone. The keys and kinds must match those encodeWithCoder writes.
    decodeBaseKeys(coder);
    if (auto type = coder.decodeString("type"))
        setType(type);
    fileSize_ = coder.decodeInteger("file-size");
    md5Hash_ = coder.decodeString("md5");
    optionalMetadata_ = coder.decodeValue("optional-meta").dictionary();
    hlsHref_ = coder.decodeString("hls-href");
}

void VoruzaAssetFile::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // Fields at their empty value get no key, a file size of 0 included. The version number and
    // the renderable flag are not written at all, so a decoded record does not bring them back.
    VoruzaAsset::encodeWithCoder(coder);
    if (type())
        coder.encodeObject(ns::Value(*type()), "type");
    if (fileSize_ != 0)
        coder.encodeInteger(fileSize_, "file-size");
    if (md5Hash_)
        coder.encodeObject(ns::Value(*md5Hash_), "md5");
    if (optionalMetadata_)
        coder.encodeObject(ns::Value(optionalMetadata_), "optional-meta");
    if (hlsHref_)
        coder.encodeObject(ns::Value(*hlsHref_), "hls-href");
}

std::shared_ptr<VoruzaAsset> VoruzaAssetFile::copy() const
{
    // The cast holds as long as newRecord returns a VoruzaAssetFile, so a subclass has to return
    // its own kind there.
    auto other = std::static_pointer_cast<VoruzaAssetFile>(VoruzaAsset::copy());
    other->md5Hash_ = md5Hash_;
    // Copied in depth, so that a change to nested metadata of one record does not show in the
    // other.
    other->optionalMetadata_ = optionalMetadata_ ? ns::Value(optionalMetadata_).deepCopy().dictionary() : nullptr;
    other->fileSize_ = fileSize_;
    other->currentVersion_ = currentVersion_;
    return other;
}

ns::DictionaryPtr VoruzaAssetFile::descriptionDictionary() const
{
    auto entries = VoruzaAsset::descriptionDictionary();
    // The base writes "unknown" for a field that is not set. The stream href and the metadata
    // below are instead left out when missing, so a reader of the dictionary has to allow for
    // their absence.
    entries->setObject(ns::Value(std::uint64_t(currentVersion_)), "version");
    entries->setObject(ns::Value(fileSize_), "file-size");
    entries->setObject(ns::Value(std::string(renderable_ ? "YES" : "NO")), "renderable");
    entries->setObject(ns::Value(md5Hash_.value_or("unknown")), "md5");
    if (hlsHref_)
        entries->setObject(ns::Value(*hlsHref_), "hls-href");
    if (optionalMetadata_)
        entries->setObject(ns::Value(optionalMetadata_), "optional-meta");
    return entries;
}

VoruzaAssetFile::ItemPtr VoruzaAssetFile::resourceItem()
{
    // Built once from the record's fields and then kept: a later setName, setHref or setCloud on
    // the record does not reach an item that already exists. Code that moves the record to another
    // href therefore has to replace the item, as uploadUnderNewName does.
    if (!asrItem_) {
        asrItem_ = VoruzaStorageResourceItem::resourceFromHref(href().value_or(std::string()));
        asrItem_->setName(name().empty() ? std::nullopt : OptString(name()));
        asrItem_->setEtag(etag());
        asrItem_->setCloud(cloud());
        asrItem_->setRenderable(true);
    }
    return asrItem_;
}

void VoruzaAssetFile::setVersion(std::uint64_t version)
{
    currentVersion_ = version;
    // The item holds the version as text, the form versionOf reads back: 12 is stored as "12".
    // Both places are set together so that they agree.
    resourceItem()->setVersion(std::to_string(version));
}

// Creation and upload.

VoruzaAssetFile::Ptr VoruzaAssetFile::create(const std::string& name,
                                             const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                             const std::string& withDataPath, const std::string& withType,
                                             ProgressBlock onProgress, FileCompletion onCompletion,
                                             CancellationBlock onCancellation, ErrorBlock onError)
{
    // The null cloud stands for the default cloud, and a call without a policy overwrites an
    // existing file of that name.
    return createInCloud(name, inFolder, nullptr, withDataPath, withType, VoruzaAssetFileCollisionPolicyOverwrite,
                         std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

VoruzaAssetFile::Ptr VoruzaAssetFile::create(const std::string& name,
                                             const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                             const std::string& withDataPath, const std::string& withType,
                                             VoruzaAssetFileCollisionPolicy withCollisionPolicy,
                                             ProgressBlock onProgress, FileCompletion onCompletion,
                                             CancellationBlock onCancellation, ErrorBlock onError)
{
    return createInCloud(name, inFolder, nullptr, withDataPath, withType, withCollisionPolicy, std::move(onProgress),
                         std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

VoruzaAssetFile::Ptr VoruzaAssetFile::createInCloud(const std::string& name,
                                                    const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                                    const std::shared_ptr<VoruzaCloud>& inCloud,
                                                    const std::string& withDataPath, const std::string& withType,
                                                    ProgressBlock onProgress, FileCompletion onCompletion,
                                                    CancellationBlock onCancellation, ErrorBlock onError)
{
    return createInCloud(name, inFolder, inCloud, withDataPath, withType, VoruzaAssetFileCollisionPolicyOverwrite,
                         std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

VoruzaAssetFile::Ptr VoruzaAssetFile::createInCloud(const std::string& name,
                                                    const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                                    const std::shared_ptr<VoruzaCloud>& inCloud,
                                                    const std::string& withDataPath, const std::string& withType,
                                                    VoruzaAssetFileCollisionPolicy withCollisionPolicy,
                                                    ProgressBlock onProgress, FileCompletion onCompletion,
                                                    CancellationBlock onCancellation, ErrorBlock onError)
{
    // A refused name is the one case that returns null, and validateAssetName has already told
    // onError. Later failures also go to onError, but the caller still gets the record.
    const auto escaped = validateAssetName(name, onError);
    if (!escaped)
        return nullptr;
    auto cloud = inCloud ? inCloud : defaultCloudIfKnown();
    const std::string folderHref = inFolder && inFolder->href() ? *inFolder->href() : std::string();
    // The escaped name becomes the last part of the href: a folder at "files/a" and the name
    // "b.txt" give "files/a/b.txt".
    auto item = VoruzaStorageResourceItem::resourceFromHref(ns::path::appendingComponent(folderHref, *escaped));
    item->setCloud(cloud);
    // The collection's href becomes the record's parent href, which getUniqueFileName later lists
    // to find a free name.
    auto file = initWithResourceItem(item, inFolder ? inFolder->resourceCollection() : nullptr);
    file->setCloud(cloud);
    file->update(withDataPath, withType, withCollisionPolicy, std::move(onProgress), std::move(onCompletion),
                 std::move(onCancellation), std::move(onError));
    // Storage has not answered yet, so the local clock gives the date. takeUploadedItem also falls
    // back to it when the answer has no readable modification date.
    file->setCreationDate(std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now()));
    return file;
}

void VoruzaAssetFile::update(const std::string& dataPath, const std::string& withType, ProgressBlock onProgress,
                             FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    update(dataPath, withType, VoruzaAssetFileCollisionPolicyOverwrite, std::move(onProgress), std::move(onCompletion),
           std::move(onCancellation), std::move(onError));
}

void VoruzaAssetFile::update(const std::string& dataPath, const std::string& withType,
                             VoruzaAssetFileCollisionPolicy withCollisionPolicy, ProgressBlock onProgress,
                             FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(
            onError, "Update requires an authenticated user."))
        return;
    // Only two policies are defined; another one would leave an existing name neither uploaded nor reported.
    if (withCollisionPolicy != VoruzaAssetFileCollisionPolicyOverwrite &&
        withCollisionPolicy != VoruzaAssetFileCollisionPolicyAppendNumber) {
        if (onError)
            onError(assetError(VoruzaAssetErrorUnexpectedResponse, "Unsupported collision policy."));
        return;
    }
    // The item is what gets sent, so the local path and the type go onto it before the ways part:
    // straight to the upload, or through the header check and perhaps a new name.
    auto item = resourceItem();
    item->setPath(dataPath);
    item->setType(withType);
    setType(withType);
    // A record with a storage id already names a stored file, so it is overwritten without a
    // header check, whatever the collision policy says.
    if (GUID()) {
        upload(UploadCondition::Overwrite, 0, name(), std::move(onProgress), std::move(onCompletion),
               std::move(onCancellation), std::move(onError));
        return;
    }
    auto session = this->session();
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    // Kept from the time of the call, because the record's name can change before the answer
    // arrives.
    const std::string wanted = name();
    auto request = session->getHeaderInfoForFile(
        item, 0, ns::OperationQueue::mainQueue(),
        [self, withCollisionPolicy, wanted, onProgress, onCompletion, onCancellation,
         onError](const ItemPtr& checked, const ns::ErrorPtr& error) {
            RequestPtr stored;
            {
                // Taken out under the lock as soon as the answer is here, so cancelCreationRequest
                // no longer finds a finished check. The rest of the answer runs without the lock.
                std::lock_guard lock(self->headerInfoMutex_);
                stored = std::exchange(self->headerInfo_, nullptr);
            }
            if (VoruzaNetworkError::isCancelError(error)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            if (isCancelled(stored))
                return;
            // An etag in the answer shows that a file stands at this href. With the overwrite
            // policy it leads to an overwriting upload; a file that is not found goes up under the
            // wanted name with updateFile's overwrite flag off. An existing file under the append
            // policy goes on to the search for a new name.
            const bool exists = checked && checked->etag();
            if (VoruzaNetworkError::isFileNotFoundError(error) ||
                withCollisionPolicy == VoruzaAssetFileCollisionPolicyOverwrite) {
                self->upload(exists ? UploadCondition::Overwrite : UploadCondition::None, 0, wanted, onProgress,
                             onCompletion, onCancellation, onError);
                return;
            }
            self->uploadUnderNewName(kNameRetries, wanted, onProgress, onCompletion, onCancellation, onError);
        });
    std::lock_guard lock(headerInfoMutex_);
    headerInfo_ = request;
}

void VoruzaAssetFile::uploadUnderNewName(int nameRetries, const std::string& wantedName, ProgressBlock onProgress,
                                         FileCompletion onCompletion, CancellationBlock onCancellation,
                                         ErrorBlock onError)
{
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    // The search is asynchronous. When it ends, the record is renamed, given a fresh item for the
    // new href and uploaded as a creation, so that a file which took the name meanwhile makes the
    // upload fail instead of being replaced.
    getUniqueFileName(
        wantedName,
        [self, nameRetries, wantedName, onProgress, onCompletion, onCancellation, onError](const std::string& newName) {
            // Held before asrItem_ is replaced: the new item knows just its href, and the local
            // path and type have to come from the old one.
            auto old = self->resourceItem();
            self->setName(newName);
            auto item = VoruzaStorageResourceItem::resourceFromHref(ns::path::appendingComponent(
                self->parentHref().value_or(std::string()), *VoruzaStorageResourceItem::escapeAssetName(newName)));
            item->setName(newName);
            item->setPath(old->path());
            item->setType(old->type());
            item->setCloud(self->cloud());
            self->asrItem_ = item;
            // Passes the wanted name, not the new one. A retry that started from "photo (4)" would
            // number that name again and end at "photo (4) (2)"; starting from "photo" it gives
            // "photo (5)".
            self->upload(UploadCondition::CreateOnly, nameRetries, wantedName, onProgress, onCompletion, onCancellation,
                         onError);
        },
        onError);
}

void VoruzaAssetFile::updateOverrideRemote(const std::string& /*dataPath*/, const std::string& withType,
                                           VoruzaAssetFileRemoteChanges overrideRemote, ProgressBlock onProgress,
                                           FileCompletion onCompletion, CancellationBlock onCancellation,
                                           ErrorBlock onError)
{
    // The file sent is the resource item's local file, which the upload entry set.
    resourceItem()->setType(withType);
    // There is no header check on this way: the caller's choice alone sets the overwrite flag, and
    // with no retries a refusal goes to onError.
    upload(overrideRemote == VoruzaAssetFileRemoteChanges::Override ? UploadCondition::Overwrite
                                                                    : UploadCondition::None,
           0, name(), std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaAssetFile::upload(UploadCondition condition, int nameRetries, const std::string& wantedName,
                             ProgressBlock onProgress, FileCompletion onCompletion, CancellationBlock onCancellation,
                             ErrorBlock onError)
{
    // The sign-in is checked here again because some callers arrive after a header check or a
    // folder listing, during which the user may have signed out.
    auto session = signedInSession(onError, "Update requires an authenticated user.");
    if (!session)
        return;
    auto item = resourceItem();
    // The item may be newly built or newly replaced, so the record's type is put on it once more
    // before it is sent.
    item->setType(type());
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    // The answer block has to exist before the call that creates the request. This shared box
    // closes the gap: it is filled when the call returns, and the answer reads from it which
    // request it belongs to.
    auto request = std::make_shared<RequestPtr>();
    const auto answer = [self, request, condition, nameRetries, wantedName, onProgress, onCompletion, onCancellation,
                         onError](const ItemPtr& uploaded, const ns::ErrorPtr& error) {
        // A true result ends the answer here: neither the retry nor onError nor onCompletion
        // follows.
        if (self->endAnswer(Slot::Upload, *request, error, onCancellation))
            return;
        if (error) {
            // Someone took the new name between the listing and the upload: look again.
            if (condition == UploadCondition::CreateOnly && nameRetries > 0 &&
                error->domain() == VoruzaAssetErrorDomain && error->code() == VoruzaAssetErrorPreconditionFailed) {
                self->uploadUnderNewName(nameRetries - 1, wantedName, onProgress, onCompletion, onCancellation,
                                         onError);
                return;
            }
            if (onError)
                onError(error);
            return;
        }
        if (!uploaded) {
            if (onError)
                onError(assetError(VoruzaAssetErrorUnexpectedResponse, "The upload ended without an answer."));
            return;
        }
        // The record takes the answer before onCompletion runs, so the caller sees the new id,
        // etag and version.
        self->takeUploadedItem(uploaded);
        VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductSaves,
                                                       VoruzaAnalyticsShareTargetCirrane);
        if (onCompletion)
            onCompletion(self);
    };
    const auto queue = ns::OperationQueue::mainQueue();
    // Creation has a call of its own; the other two conditions differ just in updateFile's
    // overwrite flag.
    if (condition == UploadCondition::CreateOnly)
        *request = session->createFile(item, 0, queue, answer);
    else
        *request = session->updateFile(item, condition == UploadCondition::Overwrite, 0, queue, answer);
    beginSlot(Slot::Upload, *request, onProgress);
}

void VoruzaAssetFile::takeUploadedItem(const ItemPtr& item)
{
    // The answer replaces the item that was sent, and its values replace the record's even when
    // they are none; the name is kept when the answer has none. The storage id set here sends the
    // next update() straight to an overwriting upload, and it changes the record's hash.
    asrItem_ = item;
    setEtag(item->etag());
    if (item->name())
        setName(*item->name());
    setGUID(item->internalID());
    setHref(item->href());
    setType(item->type());
    fileSize_ = lengthOf(*item);
    currentVersion_ = versionOf(*item);
    md5Hash_ = item->md5();
    // The creation date, for a new file the local time of the call, stands in when the answer has
    // no readable date.
    setModificationDate(modifiedOr(*item, creationDate()));
    optionalMetadata_ = item->optionalMetadata();
    startExtendedMetadataFetch();
}

void VoruzaAssetFile::startExtendedMetadataFetch()
{
    // Passes no blocks, so the caller of an upload, a refresh or a constructor is not told how
    // this fetch ends.
    extendedMetadataWithPriority(0, nullptr, nullptr);
}

// Unique names.

namespace {

// Reads every page of the parent folder, keeping the highest number of the wanted base's siblings.
struct SiblingWalk : std::enable_shared_from_this<SiblingWalk> {
    std::shared_ptr<VoruzaAssetFolder> folder;
    std::string base, suffix;
    // Starting at 1 treats the plain name as the first of its kind, so a folder without numbered
    // siblings gives " (2)".
    long long maximum = 1;
    VoruzaAssetFile::NameCompletion onCompletion;
    VoruzaAsset::ErrorBlock onError;

    void readNextPage()
    {
        // The callback's copy keeps the walk and its folder alive between pages. When the last
        // page has been handled nothing holds them any longer and the walk goes away.
        auto self = shared_from_this();
        folder->getNextPage(
            0,
            [self](const VoruzaAssetFolder::Records& records, std::size_t) {
                for (const auto& record : records)
                    if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(record)) {
                        const std::string sibling = file->name();
                        const std::string extension = ns::path::extension(sibling);
                        // Cuts the extension and its dot: "photo (3).jpg" has 13 characters and
                        // leaves the first 9, "photo (3)". The extension itself is not compared,
                        // so "photo (3).png" also counts when a name for "photo.jpg" is sought.
                        const std::string stem =
                            extension.empty() ? sibling : sibling.substr(0, sibling.size() - extension.size() - 1);
                        if (auto number = numberAfter(stem, self->base); number && *number > self->maximum)
                            self->maximum = *number;
                    }
                // The next page is asked for from inside the callback, so pages are read one after
                // another. The name is made after the last one, since the highest number can stand
                // on any page.
                if (self->folder->hasNextPage()) {
                    self->readNextPage();
                } else if (self->onCompletion) {
                    // One above the highest number, without filling gaps: beside "photo (2).jpg"
                    // and "photo (5).jpg" the name "photo.jpg" becomes "photo (6).jpg".
                    self->onCompletion(self->base + " (" + std::to_string(self->maximum + 1) + ")" + self->suffix);
                }
            },
            onError);
    }
};

} // namespace

void VoruzaAssetFile::getUniqueFileName(const std::string& name, NameCompletion onCompletion, ErrorBlock onError)
{
    std::string parent = parentHref().value_or(std::string());
    // Drops the leading "files" before the folder is looked up: "files/a/b" becomes "/a/b".
    if (parent.rfind("files", 0) == 0)
        parent.erase(0, 5);
    auto walk = std::make_shared<SiblingWalk>();
    walk->folder = VoruzaAssetFolder::folderFromHref(parent, cloud(), VoruzaAssetFolderOrderByName,
                                                     VoruzaAssetFolderOrderAscending);
    const std::string extension = ns::path::extension(name);
    // Splits the name so that the number goes before the extension: "photo.jpg" gives the base
    // "photo" and the suffix ".jpg". Without an extension the whole name is the base.
    walk->base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    walk->suffix = extension.empty() ? std::string() : "." + extension;
    walk->onCompletion = std::move(onCompletion);
    walk->onError = std::move(onError);
    // Started after both blocks are set, because the walk calls them from its page callbacks.
    walk->readNextPage();
}

// Refresh and archive.

void VoruzaAssetFile::refresh(FileCompletion onCompletion, ErrorBlock onError)
{
    auto session = signedInSession(onError, "Refresh requires an authenticated user.");
    if (!session)
        return;
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    auto request = std::make_shared<RequestPtr>();
    *request =
        session->refreshFile(resourceItem(), 0, ns::OperationQueue::mainQueue(),
                             [self, request, onCompletion, onError](const ItemPtr& item, const ns::ErrorPtr& error) {
                                 // An answer with neither an error nor an item counts as a failure
                                 // too and gets an error of its own. A cancelled request ends
                                 // quietly, without a call to onError.
                                 if (error || !item) {
                                     self->endSlot(Slot::Download, *request);
                                     if (isCancelled(*request))
                                         return;
                                     if (onError)
                                         onError(error ? error
                                                       : assetError(VoruzaAssetErrorUnexpectedResponse,
                                                                    "The refresh ended without an answer."));
                                     return;
                                 }
                                 // A successful refresh leaves the slot as it was.
                                 self->takeListedItem(item);
                                 // The refreshed item may come with other metadata, so the
                                 // extended metadata is asked for again, as for a new record.
                                 self->startExtendedMetadataFetch();
                                 if (onCompletion)
                                     onCompletion(self);
                             });
    // Shares the download slot, so cancelDownloadToPathRequest and its priority call act on a
    // running refresh as well.
    beginSlot(Slot::Download, *request, nullptr);
}

void VoruzaAssetFile::archive(DoneBlock onCompletion, ErrorBlock onError)
{
    auto session = signedInSession(onError, "Archive requires an authenticated user.");
    if (!session)
        return;
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    (void)session->archiveFile(resourceItem(), true, 0, ns::OperationQueue::mainQueue(),
                               [self, onCompletion, onError](const ItemPtr& item, const ns::ErrorPtr& error) {
                                   if (error) {
                                       if (onError)
                                           onError(error);
                                       return;
                                   }
                                   if (!item)
                                       return;
                                   // The record stays at its id, href and name and takes the new
                                   // etag. Hash, size, version and modification date described the
                                   // content before archiving, so they are cleared rather than
                                   // kept.
                                   self->asrItem_ = item;
                                   self->setEtag(item->etag());
                                   self->md5Hash_.reset();
                                   self->fileSize_ = 0;
                                   self->currentVersion_ = 0;
                                   self->setModificationDate(std::nullopt);
                                   if (onCompletion)
                                       onCompletion();
                               });
}

// Slots, cancelling and priorities.

void VoruzaAssetFile::beginSlot(Slot slot, const RequestPtr& request, const ProgressBlock& onProgress)
{
    // The enum value serves as the index into slots_, here and in the calls below, so the two have
    // to stay in step.
    slots_.begin(std::size_t(slot), request, onProgress);
}

void VoruzaAssetFile::endSlot(Slot slot, const RequestPtr& request)
{
    slots_.end(std::size_t(slot), request);
}

bool VoruzaAssetFile::endAnswer(Slot slot, const RequestPtr& request, const ns::ErrorPtr& error,
                                const CancellationBlock& onCancellation)
{
    return slots_.endAnswer(std::size_t(slot), request, error, onCancellation);
}

void VoruzaAssetFile::cancelCreationRequest()
{
    // A creation can be in its header check or already uploading, so both are cancelled. The
    // request is copied under the lock and cancelled after it, so whatever the cancelling sets off
    // can take the lock itself.
    RequestPtr check;
    {
        std::lock_guard lock(headerInfoMutex_);
        check = headerInfo_;
    }
    if (check && check->progress())
        check->progress()->cancel();
    cancelUpdateReqest();
}

void VoruzaAssetFile::changeCreationRequestPriority(long priority)
{
    // Acts on the upload alone; a running header check keeps the priority 0 it was sent with.
    changeUpdateRequestPriority(priority);
}

void VoruzaAssetFile::cancelUpdateReqest()
{
    slots_.cancel(std::size_t(Slot::Upload));
}

void VoruzaAssetFile::changeUpdateRequestPriority(long priority)
{
    slots_.changePriority(std::size_t(Slot::Upload), priority);
}

void VoruzaAssetFile::cancelRenditionRequest()
{
    ++renditionAsks_;
    slots_.cancel(std::size_t(Slot::Rendition));
}

void VoruzaAssetFile::changeRenditionRequestPriority(long priority)
{
    slots_.changePriority(std::size_t(Slot::Rendition), priority);
}

void VoruzaAssetFile::cancelDataRequest()
{
    slots_.cancel(std::size_t(Slot::Data));
}

void VoruzaAssetFile::changeDataRequestPriority(long priority)
{
    slots_.changePriority(std::size_t(Slot::Data), priority);
}

void VoruzaAssetFile::cancelDownloadToPathRequest()
{
    slots_.cancel(std::size_t(Slot::Download));
}

void VoruzaAssetFile::changeDownloadToPathRequestPriority(long priority)
{
    slots_.changePriority(std::size_t(Slot::Download), priority);
}

VoruzaAssetFile::RequestPtr VoruzaAssetFile::headerInfoRequest() const
{
    std::lock_guard lock(headerInfoMutex_);
    // Null before a header check starts and again once its answer has arrived.
    return headerInfo_;
}

VoruzaAssetFile::RequestPtr VoruzaAssetFile::uploadRequest() const
{
    return slots_.request(std::size_t(Slot::Upload));
}

VoruzaAssetFile::RequestPtr VoruzaAssetFile::renditionRequest() const
{
    return slots_.request(std::size_t(Slot::Rendition));
}

VoruzaAssetFile::RequestPtr VoruzaAssetFile::dataRequest() const
{
    return slots_.request(std::size_t(Slot::Data));
}

VoruzaAssetFile::RequestPtr VoruzaAssetFile::downloadRequest() const
{
    return slots_.request(std::size_t(Slot::Download));
}

bool VoruzaAssetFile::hasUploadProgressBlock() const
{
    return slots_.hasProgressBlock(std::size_t(Slot::Upload));
}

// Progress relay.

void VoruzaAssetFile::addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    // The observer block lives with the progress, which can outlast the record. A weak pointer
    // keeps it from holding the record, and a change that comes after the record is gone is
    // dropped.
    auto weak = weakSelf<VoruzaAssetFile>();
    forProgress->addObserver(observer, "fractionCompleted", [weak](const std::string&, ns::Object& object) {
        auto self = weak.lock();
        if (auto* changed = dynamic_cast<ns::Progress*>(&object); self && changed)
            self->progressDidChange(*changed);
    });
}

void VoruzaAssetFile::removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    std::lock_guard lock(progressLock_);
    // The observer and the key have to be the ones addObserver used, or the registration is not
    // matched.
    forProgress->removeObserver(observer, "fractionCompleted");
}

void VoruzaAssetFile::progressDidChange(const ns::Progress& progress)
{
    slots_.progressDidChange(progress);
}
