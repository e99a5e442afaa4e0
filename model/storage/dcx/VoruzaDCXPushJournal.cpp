#include "model/storage/dcx/VoruzaDCXPushJournal.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/VoruzaDCXManifest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr long kJournalUnusable = 13;

constexpr const char kFormatVersionKey[] = "push-journal-format-version";
constexpr const char kCompositeHrefKey[] = "composite-href";
constexpr const char kUploadedKey[] = "uploaded-components";
constexpr const char kDeletedKey[] = "deleted-components";
constexpr const char kPendingDeleteKey[] = "pending-delete-components";
constexpr const char kPathToHrefKey[] = "immutable-path-to-href-lookup";
constexpr const char kEtagKey[] = "etag";
constexpr const char kPushCompletedKey[] = "push-completed";
constexpr const char kCurrentBranchEtagKey[] = "current-branch-etag";
constexpr const char kCompositeDeletedKey[] = "composite-deleted";
constexpr const char kCompositeCreatedKey[] = "composite-created";

constexpr const char kRecordEtag[] = "etag";
constexpr const char kRecordLength[] = "length";
constexpr const char kRecordMd5[] = "md5";
constexpr const char kRecordVersion[] = "version";
constexpr const char kRecordHref[] = "href";

std::mutex& readerMutex()
{
    static std::mutex m;
    return m;
}

VoruzaDCXPushJournal::Reader& installedReader()
{
    static VoruzaDCXPushJournal::Reader reader;
    return reader;
}

ns::ErrorPtr journalError(const ns::ErrorPtr& underlying, const std::string& path, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain, underlying, path, details);
}

void setError(ns::ErrorPtr* error, ns::ErrorPtr value)
{
    if (error)
        *error = std::move(value);
}

// How a found format version reads in the message: a number as written, nothing as "(null)".
std::string describeVersion(const ns::Value& value)
{
    if (value.isNull())
        return "(null)";
    if (value.isString())
        return *value.string();
    if (value.isInteger())
        return std::to_string(value.integerValue());
    return value.description();
}

bool isReadableVersion(const ns::Value& value)
{
    if (!value.isNumber() || value.isBool())
        return false;
    double v = value.doubleValue();
    return v == VoruzaDCXPushJournal::kOldestFormatVersion || v == VoruzaDCXPushJournal::kFormatVersion;
}

std::optional<std::string> stringIn(const ns::DictionaryPtr& dict, const std::string& key)
{
    if (!dict)
        return std::nullopt;
    const auto& v = dict->objectForKey(key);
    if (!v.isString())
        return std::nullopt;
    return *v.string();
}

std::optional<std::string> idOf(const VoruzaDCXComponent& component)
{
    return component.componentId();
}

} // namespace

VoruzaDCXPushJournal::VoruzaDCXPushJournal(const ns::DictionaryPtr& dictionary, std::string path,
                                           const CompositePtr& composite)
    : dict_(dictionary ? dictionary->deepCopy() : ns::Dictionary::create()), filePath_(std::move(path)),
      composite_(composite)
{
    bindViews();
    upgrade();
}

void VoruzaDCXPushJournal::bindViews()
{
    // A section of the wrong kind behaves as an empty one; the parser has already refused a required
    // section that is not an object.
    auto dictionaryView = [this](const char* key) {
        auto view = dict_->objectForKey(key).dictionary();
        if (!view) {
            view = ns::Dictionary::create();
            dict_->setObject(view, key);
        }
        return view;
    };
    uploaded_ = dictionaryView(kUploadedKey);
    deleted_ = dictionaryView(kDeletedKey);
    pathToHref_ = dictionaryView(kPathToHrefKey);
    pendingDelete_ = dict_->objectForKey(kPendingDeleteKey).array();
    if (!pendingDelete_) {
        pendingDelete_ = ns::Array::create();
        dict_->setObject(pendingDelete_, kPendingDeleteKey);
    }
}

void VoruzaDCXPushJournal::upgrade()
{
    const auto& version = dict_->objectForKey(kFormatVersionKey);
    if (!version.isNumber() || version.isBool() || version.doubleValue() != kOldestFormatVersion)
        return;
    if (dict_->containsKey(kEtagKey))
        dict_->setObject(ns::Value(1), kPushCompletedKey);
    dict_->setObject(ns::Value(kFormatVersion), kFormatVersionKey);
}

ns::DictionaryPtr VoruzaDCXPushJournal::emptyJournalDictForComposite(const CompositePtr& composite)
{
    auto dict = ns::Dictionary::create();
    dict->setObject(ns::Value(kFormatVersion), kFormatVersionKey);
    if (composite) {
        if (auto href = composite->href())
            dict->setObject(*href, kCompositeHrefKey);
    }
    dict->setObject(ns::Dictionary::create(), kUploadedKey);
    dict->setObject(ns::Dictionary::create(), kDeletedKey);
    dict->setObject(ns::Array::create(), kPendingDeleteKey);
    dict->setObject(ns::Dictionary::create(), kPathToHrefKey);
    return dict;
}

VoruzaDCXPushJournal::Ptr VoruzaDCXPushJournal::createWithDictionary(const ns::DictionaryPtr& dictionary,
                                                                     const std::string& andPath,
                                                                     const CompositePtr& andComposite)
{
    return std::make_shared<VoruzaDCXPushJournal>(dictionary, andPath, andComposite);
}

VoruzaDCXPushJournal::Ptr VoruzaDCXPushJournal::createWithComposite(const CompositePtr& composite,
                                                                    const std::optional<ns::Data>& data,
                                                                    const std::string& path, bool failIfInvalid,
                                                                    ns::ErrorPtr* withError)
{
    auto empty = [&] { return createWithDictionary(emptyJournalDictForComposite(composite), path, composite); };
    if (!data) {
        if (!failIfInvalid)
            return empty();
        setError(withError, journalError(nullptr, path, "Failed to parse the journal data."));
        return nullptr;
    }

    auto refuse = [&](ns::ErrorPtr error) -> Ptr {
        setError(withError, std::move(error));
        return failIfInvalid ? nullptr : empty();
    };

    ns::ErrorPtr parseError;
    auto parsed = VoruzaStorageUtils::JSONObjectWithData(data, &parseError);
    auto dict = parsed ? parsed->dictionary() : nullptr;
    if (!dict)
        return refuse(VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain, parseError,
                                                             "Failed to parse the journal data."));

    const auto& version = dict->objectForKey(kFormatVersionKey);
    if (!isReadableVersion(version))
        return refuse(
            VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain,
                                                   "Format version expected: " + std::to_string(kOldestFormatVersion) +
                                                       " -- found: " + describeVersion(version) + "."));

    auto journalHref = stringIn(dict, kCompositeHrefKey);
    auto compositeHref = composite ? composite->href() : std::nullopt;
    if (journalHref && compositeHref && *journalHref != *compositeHref)
        return refuse(VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain,
                                                             "Composite's and journal's hrefs don't match."));

    // A section that is not an object is as good as missing: nothing in it could be read.
    if (!dict->objectForKey(kDeletedKey).isDictionary())
        return refuse(VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain,
                                                             "No deleted-components section found."));
    if (!dict->objectForKey(kUploadedKey).isDictionary())
        return refuse(VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain,
                                                             "No uploaded-components section found."));

    return createWithDictionary(dict, path, composite);
}

VoruzaDCXPushJournal::Ptr VoruzaDCXPushJournal::journalForCompositePersistedAt(const CompositePtr& composite,
                                                                               const std::string& path,
                                                                               ns::ErrorPtr* error)
{
    if (!voruzadcx::existsAt(path))
        return createWithComposite(composite, std::nullopt, path, false, error);
    ns::ErrorPtr readError;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path, &readError);
    if (!data) {
        setError(error, journalError(readError, path, "Failed to read from journal file."));
        return createWithComposite(composite, std::nullopt, path, false, nullptr);
    }
    return createWithComposite(composite, data, path, false, error);
}

void VoruzaDCXPushJournal::setReader(Reader reader)
{
    std::lock_guard lock(readerMutex());
    installedReader() = std::move(reader);
}

VoruzaDCXPushJournal::Ptr VoruzaDCXPushJournal::journalForComposite(const CompositePtr& composite,
                                                                    const std::string& fromFile, ns::ErrorPtr* error)
{
    if (!voruzadcx::existsAt(fromFile)) {
        setError(error, journalError(nullptr, fromFile, "Could not find journal file."));
        return nullptr;
    }
    ns::ErrorPtr readError;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(fromFile, &readError);
    if (!data) {
        setError(error, journalError(readError, fromFile, "Failed to read from journal file."));
        return nullptr;
    }
    Reader reader;
    {
        std::lock_guard lock(readerMutex());
        reader = installedReader();
    }
    if (reader)
        return reader(composite, fromFile, *data, error);
    return createWithComposite(composite, data, fromFile, true, error);
}

// Records.

void VoruzaDCXPushJournal::clearPushCompleted()
{
    if (!dict_->containsKey(kPushCompletedKey))
        return;
    dict_->removeObjectForKey(kPushCompletedKey);
    if (auto composite = composite_.lock())
        composite->discardPushedManifest();
}

void VoruzaDCXPushJournal::removePendingDeletion(const std::string& componentId)
{
    auto& values = pendingDelete_->values();
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const ns::Value& v) { return v.isString() && *v.string() == componentId; }),
                 values.end());
}

void VoruzaDCXPushJournal::writeIgnoringErrors() const
{
    // the caller goes on; the next write of the journal tries again
    (void)writeToFileWithError(nullptr);
}

void VoruzaDCXPushJournal::recordUploadedComponent(const VoruzaDCXComponent& component,
                                                   const OptString& fromImmutablePath, const OptString& toHref)
{
    auto id = idOf(component);
    if (!id)
        return;
    std::lock_guard lock(lock_);
    auto record = ns::Dictionary::create();
    if (auto etag = component.etag())
        record->setObject(*etag, kRecordEtag);
    if (auto length = component.length(); !length.isNull())
        record->setObject(length, kRecordLength);
    if (auto md5 = component.md5())
        record->setObject(*md5, kRecordMd5);
    if (auto version = component.version())
        record->setObject(*version, kRecordVersion);
    if (toHref)
        record->setObject(*toHref, kRecordHref);
    uploaded_->setObject(record, *id);
    if (fromImmutablePath && toHref)
        pathToHref_->setObject(*toHref, *fromImmutablePath);
    deleted_->removeObjectForKey(*id);
    removePendingDeletion(*id);
    clearPushCompleted();
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::clearComponent(const VoruzaDCXComponent& component)
{
    auto id = idOf(component);
    if (!id)
        return;
    std::lock_guard lock(lock_);
    uploaded_->removeObjectForKey(*id);
    deleted_->removeObjectForKey(*id);
    removePendingDeletion(*id);
    clearPushCompleted();
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordDeletionOfComponent(const VoruzaDCXComponent& component)
{
    auto id = idOf(component);
    if (!id)
        return;
    std::lock_guard lock(lock_);
    // The path is what the accept step reports; an id without one still counts as deleted.
    deleted_->setObject(component.path().value_or(""), *id);
    uploaded_->removeObjectForKey(*id);
    removePendingDeletion(*id);
    clearPushCompleted();
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordPendingDeletionOfComponent(const VoruzaDCXComponent& component)
{
    auto id = idOf(component);
    if (!id)
        return;
    std::lock_guard lock(lock_);
    removePendingDeletion(*id);
    pendingDelete_->addObject(*id);
    uploaded_->removeObjectForKey(*id);
    deleted_->removeObjectForKey(*id);
    clearPushCompleted();
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordCurrentBranchEtag(const OptString& etag)
{
    std::lock_guard lock(lock_);
    if (etag) {
        dict_->setObject(*etag, kCurrentBranchEtagKey);
        if (hasManifestData()) {
            dict_->removeObjectForKey(kEtagKey);
            clearPushCompleted();
        }
    } else {
        dict_->removeObjectForKey(kCurrentBranchEtagKey);
    }
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordUploadedManifest(const VoruzaDCXManifest& manifest)
{
    std::lock_guard lock(lock_);
    if (auto etag = manifest.etag()) {
        dict_->setObject(*etag, kEtagKey);
        if (auto href = manifest.compositeHref())
            dict_->setObject(*href, kCompositeHrefKey);
        dict_->setObject(ns::Value(1), kPushCompletedKey);
    }
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordCompositeHasBeenCreated(bool created)
{
    std::lock_guard lock(lock_);
    if (created)
        dict_->setObject(ns::Value(1), kCompositeCreatedKey);
    else
        dict_->removeObjectForKey(kCompositeCreatedKey);
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::recordCompositeHasBeenDeleted(bool deleted)
{
    std::lock_guard lock(lock_);
    if (deleted)
        dict_->setObject(ns::Value(1), kCompositeDeletedKey);
    else
        dict_->removeObjectForKey(kCompositeDeletedKey);
    writeIgnoringErrors();
}

void VoruzaDCXPushJournal::setCompositeHref(const OptString& href)
{
    std::lock_guard lock(lock_);
    if (href)
        dict_->setObject(*href, kCompositeHrefKey);
    else
        dict_->removeObjectForKey(kCompositeHrefKey);
    writeIgnoringErrors();
}

// Queries.

std::shared_ptr<VoruzaDCXMutableComponent>
VoruzaDCXPushJournal::getUploadedComponent(const VoruzaDCXComponent& component) const
{
    auto id = idOf(component);
    if (!id)
        return nullptr;
    std::lock_guard lock(lock_);
    auto record = uploaded_->objectForKey(*id).dictionary();
    if (!record)
        return nullptr;
    auto copy = component.mutableCopy();
    copy->setEtag(stringIn(record, kRecordEtag));
    const auto& length = record->objectForKey(kRecordLength);
    copy->setLength(length.isNumber() ? length : ns::Value());
    copy->setMd5(stringIn(record, kRecordMd5));
    copy->setVersion(stringIn(record, kRecordVersion));
    return copy;
}

VoruzaDCXPushJournal::OptString
VoruzaDCXPushJournal::hrefForUploadedComponent(const VoruzaDCXComponent& component) const
{
    auto id = idOf(component);
    if (!id)
        return std::nullopt;
    std::lock_guard lock(lock_);
    return stringIn(uploaded_->objectForKey(*id).dictionary(), kRecordHref);
}

VoruzaDCXPushJournal::OptString VoruzaDCXPushJournal::hrefForPath(const std::string& path) const
{
    std::lock_guard lock(lock_);
    return stringIn(pathToHref_, path);
}

bool VoruzaDCXPushJournal::componentHasBeenDeleted(const VoruzaDCXComponent& component) const
{
    auto id = idOf(component);
    std::lock_guard lock(lock_);
    return id && deleted_->containsKey(*id);
}

bool VoruzaDCXPushJournal::componentIsPendingDeletion(const VoruzaDCXComponent& component) const
{
    auto id = idOf(component);
    if (!id)
        return false;
    std::lock_guard lock(lock_);
    for (const auto& v : *pendingDelete_)
        if (v.isString() && *v.string() == *id)
            return true;
    return false;
}

std::vector<std::string> VoruzaDCXPushJournal::deletedComponentIds() const
{
    std::lock_guard lock(lock_);
    return deleted_->allKeys();
}

VoruzaDCXPushJournal::OptString VoruzaDCXPushJournal::pathOfDeletedComponentWithId(const std::string& componentId) const
{
    std::lock_guard lock(lock_);
    return stringIn(deleted_, componentId);
}

bool VoruzaDCXPushJournal::updateManifestWithJournalEtag(VoruzaDCXManifest& manifest) const
{
    std::lock_guard lock(lock_);
    if (!hasManifestData())
        return false;
    manifest.setEtag(stringOrNothing(kEtagKey));
    return true;
}

VoruzaDCXPushJournal::OptString VoruzaDCXPushJournal::stringOrNothing(const std::string& key) const
{
    return stringIn(dict_, key);
}

bool VoruzaDCXPushJournal::hasManifestData() const
{
    std::lock_guard lock(lock_);
    return dict_->containsKey(kEtagKey);
}

bool VoruzaDCXPushJournal::isComplete() const
{
    std::lock_guard lock(lock_);
    return (dict_->containsKey(kPushCompletedKey) && hasManifestData()) || dict_->containsKey(kCompositeDeletedKey);
}

bool VoruzaDCXPushJournal::isEmpty() const
{
    std::lock_guard lock(lock_);
    return deleted_->empty() && uploaded_->empty() && !isComplete();
}

bool VoruzaDCXPushJournal::compositeHasBeenCreated() const
{
    std::lock_guard lock(lock_);
    return dict_->containsKey(kCompositeCreatedKey);
}

bool VoruzaDCXPushJournal::compositeHasBeenDeleted() const
{
    std::lock_guard lock(lock_);
    return dict_->containsKey(kCompositeDeletedKey);
}

VoruzaDCXPushJournal::OptString VoruzaDCXPushJournal::compositeHref() const
{
    std::lock_guard lock(lock_);
    return stringOrNothing(kCompositeHrefKey);
}

VoruzaDCXPushJournal::OptString VoruzaDCXPushJournal::currentBranchEtag() const
{
    std::lock_guard lock(lock_);
    return stringOrNothing(kCurrentBranchEtagKey);
}

std::string VoruzaDCXPushJournal::data() const
{
    std::lock_guard lock(lock_);
    return ns::JSONSerialization::dataWithJSONObject(ns::Value(dict_)).value_or("{}");
}

// Files.

bool VoruzaDCXPushJournal::writeToFileWithError(ns::ErrorPtr* error) const
{
    std::lock_guard lock(lock_);
    if (filePath_.empty())
        return false;
    auto fm = ns::FileManager::defaultManager();
    auto parent = std::filesystem::path(filePath_).parent_path().string();
    if (!parent.empty() && !fm->createDirectoryAtPath(parent, true, error))
        return false;
    return fm->writeString(data(), filePath_, true, error);
}

bool VoruzaDCXPushJournal::deleteFileWithError(ns::ErrorPtr* error) const
{
    if (filePath_.empty() || !voruzadcx::existsAt(filePath_))
        return true;
    return ns::FileManager::defaultManager()->removeItemAtPath(filePath_, error);
}
