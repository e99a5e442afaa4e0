#include "model/storage/dcx/VoruzaDCXPushJournal.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/Stream.h"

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

void pushJournalSetError(ns::ErrorPtr* error, ns::ErrorPtr value)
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
        pushJournalSetError(withError, journalError(nullptr, path, "Failed to parse the journal data."));
        return nullptr;
    }

    auto refuse = [&](ns::ErrorPtr error) -> Ptr {
        pushJournalSetError(withError, std::move(error));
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
    bool logContinues = false;
    if (auto logged = loggedData(path, &logContinues)) {
        ns::ErrorPtr invalid;
        auto journal = createWithComposite(composite, logged, path, false, &invalid);
        if (invalid)
            pushJournalSetError(error, invalid);
        else
            journal->logHolds_ = logContinues;
        return journal;
    }
    if (!voruzadcx::existsAt(path))
        return createWithComposite(composite, std::nullopt, path, false, error);
    ns::ErrorPtr readError;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path, &readError);
    if (!data) {
        pushJournalSetError(error, journalError(readError, path, "Failed to read from journal file."));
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
    bool logContinues = false;
    auto data = loggedData(fromFile, &logContinues);
    if (!data) {
        if (!voruzadcx::existsAt(fromFile)) {
            pushJournalSetError(error, journalError(nullptr, fromFile, "Could not find journal file."));
            return nullptr;
        }
        ns::ErrorPtr readError;
        data = ns::FileManager::defaultManager()->contentsAtPath(fromFile, &readError);
        if (!data) {
            pushJournalSetError(error, journalError(readError, fromFile, "Failed to read from journal file."));
            return nullptr;
        }
    }
    Reader reader;
    {
        std::lock_guard lock(readerMutex());
        reader = installedReader();
    }
    auto journal = reader ? reader(composite, fromFile, *data, error)
                          : createWithComposite(composite, data, fromFile, true, error);
    if (journal && journal->filePath_ == fromFile)
        journal->logHolds_ = logContinues;
    return journal;
}

// Records. Each builds its log line and applies it, so a record and its replay from the log are one code.

namespace {

constexpr const char kUploadedOp[] = "u";
constexpr const char kClearedOp[] = "c";
constexpr const char kDeletedOp[] = "d";
constexpr const char kPendingDeleteOp[] = "p";
constexpr const char kBranchEtagOp[] = "b";
constexpr const char kManifestOp[] = "m";
constexpr const char kCreatedOp[] = "n";
constexpr const char kCompositeDeletedOp[] = "x";
constexpr const char kHrefOp[] = "h";

ns::Value optional(const std::optional<std::string>& value)
{
    return value ? ns::Value(*value) : ns::Value();
}

ns::ArrayPtr logLine(const char* op, std::initializer_list<ns::Value> values)
{
    auto line = ns::Array::create();
    line->addObject(op);
    for (const auto& v : values)
        line->addObject(v);
    return line;
}

std::optional<std::string> optionalAt(const ns::Array& line, std::size_t i)
{
    if (i >= line.count() || !line[i].isString())
        return std::nullopt;
    return *line[i].string();
}

} // namespace

void VoruzaDCXPushJournal::clearPushCompleted(PushedManifest pushedManifest)
{
    if (!dict_->containsKey(kPushCompletedKey))
        return;
    dict_->removeObjectForKey(kPushCompletedKey);
    if (pushedManifest == PushedManifest::Discard)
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

void VoruzaDCXPushJournal::apply(const ns::Array& line, PushedManifest pushedManifest)
{
    const std::string op = optionalAt(line, 0).value_or("");
    const auto id = optionalAt(line, 1);
    if (op == kUploadedOp && id) {
        auto record = line.count() > 2 ? line[2].dictionary() : nullptr;
        uploaded_->setObject(record ? record->deepCopy() : ns::Dictionary::create(), *id);
        auto fromPath = optionalAt(line, 3);
        auto toHref = optionalAt(line, 4);
        if (fromPath && toHref)
            pathToHref_->setObject(*toHref, *fromPath);
        deleted_->removeObjectForKey(*id);
        removePendingDeletion(*id);
        clearPushCompleted(pushedManifest);
    } else if (op == kClearedOp && id) {
        uploaded_->removeObjectForKey(*id);
        deleted_->removeObjectForKey(*id);
        removePendingDeletion(*id);
        clearPushCompleted(pushedManifest);
    } else if (op == kDeletedOp && id) {
        // The path is what the accept step reports; an id without one still counts as deleted.
        deleted_->setObject(optionalAt(line, 2).value_or(""), *id);
        uploaded_->removeObjectForKey(*id);
        removePendingDeletion(*id);
        clearPushCompleted(pushedManifest);
    } else if (op == kPendingDeleteOp && id) {
        removePendingDeletion(*id);
        pendingDelete_->values().emplace_back(*id);
        uploaded_->removeObjectForKey(*id);
        deleted_->removeObjectForKey(*id);
        clearPushCompleted(pushedManifest);
    } else if (op == kBranchEtagOp) {
        if (id) {
            dict_->setObject(*id, kCurrentBranchEtagKey);
            if (hasManifestData()) {
                dict_->removeObjectForKey(kEtagKey);
                clearPushCompleted(pushedManifest);
            }
        } else {
            dict_->removeObjectForKey(kCurrentBranchEtagKey);
        }
    } else if (op == kManifestOp) {
        if (id) {
            dict_->setObject(*id, kEtagKey);
            if (auto href = optionalAt(line, 2))
                dict_->setObject(*href, kCompositeHrefKey);
            dict_->setObject(ns::Value(1), kPushCompletedKey);
        }
    } else if (op == kCreatedOp || op == kCompositeDeletedOp) {
        const char* key = op == kCreatedOp ? kCompositeCreatedKey : kCompositeDeletedKey;
        if (line.count() > 1 && line[1].isNumber() && line[1].integerValue() != 0)
            dict_->setObject(ns::Value(1), key);
        else
            dict_->removeObjectForKey(key);
    } else if (op == kHrefOp) {
        if (id)
            dict_->setObject(*id, kCompositeHrefKey);
        else
            dict_->removeObjectForKey(kCompositeHrefKey);
    }
}

void VoruzaDCXPushJournal::record(const ns::ArrayPtr& line)
{
    std::lock_guard lock(lock_);
    apply(*line, PushedManifest::Discard);
    const std::string op = optionalAt(*line, 0).value_or("");
    // The manifest upload and the composite's deletion end a push: the file takes everything at once.
    if (op == kManifestOp || (op == kCompositeDeletedOp && line->objectAtIndex(1).integerValue() != 0))
        // the caller goes on; the next write of the journal tries again
        (void)writeToFileWithError(nullptr);
    else
        appendToLog(line);
}

void VoruzaDCXPushJournal::appendToLog(const ns::ArrayPtr& line)
{
    if (filePath_.empty())
        return;
    auto fm = ns::FileManager::defaultManager();
    if (!logHolds_) {
        // A new log starts with the whole dictionary, written atomically and flushed, once a push: the lines
        // after it are not flushed, but they never outlast a start that a power cut took, which would leave
        // them read against whatever log stood there before.
        closeLog();
        auto parent = std::filesystem::path(filePath_).parent_path().string();
        logHolds_ =
            (parent.empty() || fm->createDirectoryAtPath(parent, true, nullptr)) &&
            fm->writeString(data() + "\n", recordLogPath(filePath_), ns::FileManager::Outlasting::PowerLoss, nullptr);
        return;
    }
    if (!log_) {
        log_ = ns::OutputStream::outputStreamToFileAtPath(recordLogPath(filePath_), true);
        log_->open();
    }
    auto text = ns::JSONSerialization::dataWithJSONObject(ns::Value(line));
    std::string bytes = text.value_or("") + "\n";
    std::size_t done = 0;
    while (text && done < bytes.size()) {
        long n = log_->write(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    if (done < bytes.size()) {
        // A torn line ends what the log says; the next record starts a new log from the dictionary.
        ns::logWarning("Push journal: could not append to the record log of " + filePath_);
        closeLog();
        logHolds_ = false;
    }
}

void VoruzaDCXPushJournal::closeLog() const
{
    if (log_)
        log_->close();
    log_.reset();
}

VoruzaDCXPushJournal::~VoruzaDCXPushJournal()
{
    closeLog();
}

void VoruzaDCXPushJournal::recordUploadedComponent(const VoruzaDCXComponent& component,
                                                   const OptString& fromImmutablePath, const OptString& toHref)
{
    auto id = idOf(component);
    if (!id)
        return;
    auto upload = ns::Dictionary::create();
    if (auto etag = component.etag())
        upload->setObject(*etag, kRecordEtag);
    if (auto length = component.length(); !length.isNull())
        upload->setObject(length, kRecordLength);
    if (auto md5 = component.md5())
        upload->setObject(*md5, kRecordMd5);
    if (auto version = component.version())
        upload->setObject(*version, kRecordVersion);
    if (toHref)
        upload->setObject(*toHref, kRecordHref);
    record(logLine(kUploadedOp, {*id, ns::Value(upload), optional(fromImmutablePath), optional(toHref)}));
}

void VoruzaDCXPushJournal::clearComponent(const VoruzaDCXComponent& component)
{
    auto id = idOf(component);
    if (!id)
        return;
    {
        // Clearing what the journal does not hold changes nothing: a push of new components writes no line
        // for each of them before its upload.
        std::lock_guard lock(lock_);
        if (!uploaded_->containsKey(*id) && !deleted_->containsKey(*id) && !dict_->containsKey(kPushCompletedKey) &&
            std::none_of(pendingDelete_->begin(), pendingDelete_->end(),
                         [&](const ns::Value& v) { return v.isString() && *v.string() == *id; }))
            return;
    }
    record(logLine(kClearedOp, {*id}));
}

void VoruzaDCXPushJournal::recordDeletionOfComponent(const VoruzaDCXComponent& component)
{
    if (auto id = idOf(component))
        record(logLine(kDeletedOp, {*id, component.path().value_or("")}));
}

void VoruzaDCXPushJournal::recordPendingDeletionOfComponent(const VoruzaDCXComponent& component)
{
    if (auto id = idOf(component))
        record(logLine(kPendingDeleteOp, {*id}));
}

void VoruzaDCXPushJournal::recordCurrentBranchEtag(const OptString& etag)
{
    record(logLine(kBranchEtagOp, {optional(etag)}));
}

void VoruzaDCXPushJournal::recordUploadedManifest(const VoruzaDCXManifest& manifest)
{
    record(logLine(kManifestOp, {optional(manifest.etag()), optional(manifest.compositeHref())}));
}

std::size_t VoruzaDCXPushJournal::recordUploadedManifest(const VoruzaDCXManifest& manifest,
                                                         const std::vector<ns::FileManager::FileBytes>& after,
                                                         ns::ErrorPtr* error)
{
    std::lock_guard lock(lock_);
    apply(*logLine(kManifestOp, {optional(manifest.etag()), optional(manifest.compositeHref())}),
          PushedManifest::Discard);
    auto fm = ns::FileManager::defaultManager();
    if (!filePath_.empty()) {
        auto parent = std::filesystem::path(filePath_).parent_path().string();
        if (parent.empty() || fm->createDirectoryAtPath(parent, true, nullptr)) {
            const ns::Data folded = ns::Data::fromString(data());
            std::vector<ns::FileManager::FileBytes> files{{&folded, filePath_}};
            files.insert(files.end(), after.begin(), after.end());
            const std::size_t written = fm->writeEachAtomically(files, error);
            if (written > 0) {
                dropFoldedLog();
                return written - 1;
            }
        }
    }
    // the journal's own write fails quietly, as every record's; the files after it are written all the same
    return fm->writeEachAtomically(after, error);
}

void VoruzaDCXPushJournal::recordCompositeHasBeenCreated(bool created)
{
    record(logLine(kCreatedOp, {ns::Value(created ? 1 : 0)}));
}

void VoruzaDCXPushJournal::recordCompositeHasBeenDeleted(bool deleted)
{
    record(logLine(kCompositeDeletedOp, {ns::Value(deleted ? 1 : 0)}));
}

void VoruzaDCXPushJournal::setCompositeHref(const OptString& href)
{
    record(logLine(kHrefOp, {optional(href)}));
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

std::string VoruzaDCXPushJournal::recordLogPath(const std::string& journalPath)
{
    return journalPath + ".log";
}

std::optional<ns::Data> VoruzaDCXPushJournal::loggedData(const std::string& journalPath, bool* logContinues)
{
    *logContinues = false;
    std::string logPath = recordLogPath(journalPath);
    if (!voruzadcx::existsAt(logPath))
        return std::nullopt;
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(logPath, nullptr);
    if (!bytes)
        return std::nullopt;
    std::string_view text = bytes->view();
    auto lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos)
        return std::nullopt;
    auto start = ns::JSONSerialization::JSONObjectWithData(text.substr(0, lineEnd));
    if (!start || !start->isDictionary())
        return std::nullopt;
    VoruzaDCXPushJournal replay(start->dictionary(), std::string(), nullptr);
    // Whole lines only: the line a killed process was writing, and all after it, never happened.
    bool whole = true;
    for (std::size_t at = lineEnd + 1; at < text.size();) {
        auto end = text.find('\n', at);
        auto line = end == std::string_view::npos
                        ? std::nullopt
                        : ns::JSONSerialization::JSONObjectWithData(text.substr(at, end - at));
        if (!line || !line->isArray()) {
            whole = false;
            break;
        }
        replay.apply(*line->array(), PushedManifest::Keep);
        at = end + 1;
    }
    *logContinues = whole;
    return ns::Data::fromString(replay.data());
}

bool VoruzaDCXPushJournal::writeToFileWithError(ns::ErrorPtr* error) const
{
    std::lock_guard lock(lock_);
    if (filePath_.empty())
        return false;
    auto fm = ns::FileManager::defaultManager();
    auto parent = std::filesystem::path(filePath_).parent_path().string();
    if (!parent.empty() && !fm->createDirectoryAtPath(parent, true, error))
        return false;
    if (!fm->writeString(data(), filePath_, true, error))
        return false;
    dropFoldedLog();
    return true;
}

void VoruzaDCXPushJournal::dropFoldedLog() const
{
    // The file now holds everything the log says; a log a crash leaves here says the same.
    closeLog();
    logHolds_ = false;
    const std::string logPath = recordLogPath(filePath_);
    if (voruzadcx::existsAt(logPath) && !ns::FileManager::defaultManager()->removeItemAtPath(logPath, nullptr))
        ns::logWarning("Push journal: could not remove the folded record log " + logPath);
}

bool VoruzaDCXPushJournal::foldRecordLogWithError(ns::ErrorPtr* error) const
{
    std::lock_guard lock(lock_);
    return !logHolds_ || writeToFileWithError(error);
}

bool VoruzaDCXPushJournal::removeJournalFilesAt(const std::string& journalPath, ns::ErrorPtr* error)
{
    // The log goes first: what a crash leaves is the file's older, whole journal.
    for (const auto& path : {recordLogPath(journalPath), journalPath})
        if (voruzadcx::existsAt(path) && !ns::FileManager::defaultManager()->removeItemAtPath(path, error))
            return false;
    return true;
}

bool VoruzaDCXPushJournal::deleteFileWithError(ns::ErrorPtr* error) const
{
    std::lock_guard lock(lock_);
    closeLog();
    logHolds_ = false;
    if (filePath_.empty())
        return true;
    return removeJournalFilesAt(filePath_, error);
}
