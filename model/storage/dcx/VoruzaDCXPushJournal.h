#pragma once

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXManifest;
class VoruzaDCXMutableComponent;

namespace ns {
class OutputStream;
}

// Every step of a push that reached the service, kept as one JSON object in the composite's journal
// file, so that an interrupted push resumes where it stopped and the accept step can fold the service's
// answers into the current branch. The dictionary is the file's exact content; keys this class does not
// know are carried along.
//
// A record reaches the disk before the push goes on, without rewriting the file each time: records append to a
// record log beside the file (its first line the whole dictionary, then one line per record), and the end of a
// push folds the log into the file with one atomic rewrite. Both opens read the file and its log the same way,
// so an interrupted push resumes from its last whole record.
//
// Component records and queries are safe from the transfers' completion threads; the rest is called from
// the push's own thread.
class VoruzaDCXPushJournal {
public:
    using Ptr = std::shared_ptr<VoruzaDCXPushJournal>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using OptString = std::optional<std::string>;
    // Parses a journal file's data for the composite (the strict rule); nil with an error 13.
    using Reader = std::function<Ptr(const CompositePtr& composite, const std::string& path, const ns::Data& data,
                                     ns::ErrorPtr* error)>;

    static constexpr long kFormatVersion = 4;
    static constexpr long kOldestFormatVersion = 3;

    VoruzaDCXPushJournal(const ns::DictionaryPtr& dictionary, std::string path, const CompositePtr& composite);

    // The start of every push: a readable, valid file gives its journal; anything else an empty one at
    // the same path (an unreadable or invalid file is reported through the error all the same).
    static Ptr journalForCompositePersistedAt(const CompositePtr& composite, const std::string& path,
                                              ns::ErrorPtr* error);
    // The accept step: nil with an error 13 when the file is missing, unreadable or invalid. Goes through
    // the installed reader.
    static Ptr journalForComposite(const CompositePtr& composite, const std::string& fromFile, ns::ErrorPtr* error);
    // Nil restores the strict parser.
    static void setReader(Reader reader);

    // Nil data when lenient gives an empty journal without an error; invalid data gives nil when strict
    // and an empty journal when lenient, with the error either way.
    static Ptr createWithComposite(const CompositePtr& composite, const std::optional<ns::Data>& data,
                                   const std::string& path, bool failIfInvalid, ns::ErrorPtr* withError);
    // Takes a deep copy of the dictionary and upgrades format 3.
    static Ptr createWithDictionary(const ns::DictionaryPtr& dictionary, const std::string& andPath,
                                    const CompositePtr& andComposite);
    static ns::DictionaryPtr emptyJournalDictForComposite(const CompositePtr& composite);

    // Records; each reaches the record log, and the manifest upload and the composite's deletion (a push's
    // end) fold it into the file (write errors are not reported: memory stays authoritative).
    void recordUploadedComponent(const VoruzaDCXComponent& component, const OptString& fromImmutablePath,
                                 const OptString& toHref);
    void clearComponent(const VoruzaDCXComponent& component);
    void recordDeletionOfComponent(const VoruzaDCXComponent& component);
    void recordPendingDeletionOfComponent(const VoruzaDCXComponent& component);
    void recordCurrentBranchEtag(const OptString& etag);
    void recordUploadedManifest(const VoruzaDCXManifest& manifest);
    // The same, with the files the push writes next (its pushed manifests) flushed together with the journal's
    // file, which is renamed first; answers how many of `after` were written, with the first failure's error.
    // A journal file that cannot be written leaves `after` to be written alone, as every record's write.
    [[nodiscard]] std::size_t recordUploadedManifest(const VoruzaDCXManifest& manifest,
                                                     const std::vector<ns::FileManager::FileBytes>& after,
                                                     ns::ErrorPtr* error);
    void recordCompositeHasBeenCreated(bool created);
    void recordCompositeHasBeenDeleted(bool deleted);
    void setCompositeHref(const OptString& href);

    // A copy of the component with the recorded etag, length, md5 and version; nil when not uploaded.
    std::shared_ptr<VoruzaDCXMutableComponent> getUploadedComponent(const VoruzaDCXComponent& component) const;
    OptString hrefForUploadedComponent(const VoruzaDCXComponent& component) const;
    OptString hrefForPath(const std::string& path) const;
    bool componentHasBeenDeleted(const VoruzaDCXComponent& component) const;
    bool componentIsPendingDeletion(const VoruzaDCXComponent& component) const;
    std::vector<std::string> deletedComponentIds() const;
    OptString pathOfDeletedComponentWithId(const std::string& componentId) const;
    // Sets the manifest's etag from the journal's manifest data; no without such data.
    bool updateManifestWithJournalEtag(VoruzaDCXManifest& manifest) const;

    bool hasManifestData() const;
    bool isEmpty() const;
    bool isComplete() const;
    bool compositeHasBeenCreated() const;
    bool compositeHasBeenDeleted() const;
    OptString compositeHref() const;
    OptString currentBranchEtag() const;
    // The dictionary as compact JSON.
    std::string data() const;
    ns::DictionaryPtr dict() const { return dict_; }
    const std::string& filePath() const { return filePath_; }

    // Writes the whole dictionary to the file atomically and drops the record log.
    [[nodiscard]] bool writeToFileWithError(ns::ErrorPtr* error) const;
    // The file write above, only when records wait in the log.
    [[nodiscard]] bool foldRecordLogWithError(ns::ErrorPtr* error) const;
    // Removes the record log and the file.
    [[nodiscard]] bool deleteFileWithError(ns::ErrorPtr* error) const;
    // The record log beside a journal file, and the removal of both by those who drop a journal unopened.
    static std::string recordLogPath(const std::string& journalPath);
    [[nodiscard]] static bool removeJournalFilesAt(const std::string& journalPath, ns::ErrorPtr* error);

    ~VoruzaDCXPushJournal();

private:
    enum class PushedManifest { Discard, Keep };
    // One record as its log line holds it: the operation's letter and its values.
    void apply(const ns::Array& record, PushedManifest pushedManifest);
    void record(const ns::ArrayPtr& record);
    void appendToLog(const ns::ArrayPtr& record);
    void closeLog() const;
    // The dictionary of the file with its record log applied; nullopt without a usable log.
    static std::optional<ns::Data> loggedData(const std::string& journalPath, bool* logContinues);
    void bindViews();
    void upgrade();
    void clearPushCompleted(PushedManifest pushedManifest);
    // After the file took the log's records: the log goes.
    void dropFoldedLog() const;
    OptString stringOrNothing(const std::string& key) const;
    void removePendingDeletion(const std::string& componentId);

    mutable std::recursive_mutex lock_;
    ns::DictionaryPtr dict_;
    std::string filePath_;
    std::weak_ptr<VoruzaDCXComposite> composite_;
    ns::DictionaryPtr uploaded_;
    ns::DictionaryPtr deleted_;
    ns::ArrayPtr pendingDelete_;
    ns::DictionaryPtr pathToHref_;
    // Whether the log on disk holds exactly the dictionary, so that the next record only appends; guarded by
    // lock_ like the stream.
    mutable bool logHolds_ = false;
    mutable std::shared_ptr<ns::OutputStream> log_;
};
