#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXManifest;
class VoruzaDCXMutableComponent;

// What a push left behind: the service's answers for the uploaded components, the components it deleted
// or left pending deletion, and the uploaded manifest's etag. Read from the composite's journal file by
// the installed reader; the queries are safe from any thread once the journal is built.
class VoruzaDCXPushJournal {
public:
    struct UploadedComponent {
        std::optional<std::string> etag;
        ns::Value length;
        std::optional<std::string> md5;
        std::optional<std::string> version;
    };
    using Ptr = std::shared_ptr<VoruzaDCXPushJournal>;
    // Parses the journal file's data for the composite; nil with an error 13 when it does not read.
    using Reader = std::function<Ptr(const VoruzaDCXComposite& composite, const std::string& path,
                                     const ns::Data& data, ns::ErrorPtr* error)>;

    virtual ~VoruzaDCXPushJournal() = default;

    // Reads the file through the installed reader: error 13 when the file is missing ("Could not find
    // journal file."), unreadable, or when no reader is installed ("Failed to parse the journal data.").
    static Ptr journalForComposite(const VoruzaDCXComposite& composite, const std::string& fromFile,
                                   ns::ErrorPtr* error);
    // Nil restores the default, which parses nothing.
    static void setReader(Reader reader);

    const std::optional<std::string>& compositeHref() const { return compositeHref_; }
    bool isComplete() const { return compositeHasBeenDeleted_ || (complete_ && manifestEtag_.has_value()); }
    bool compositeHasBeenDeleted() const { return compositeHasBeenDeleted_; }
    // A copy of the component with the service's etag, length, md5 and version; nil when not uploaded.
    std::shared_ptr<VoruzaDCXMutableComponent> getUploadedComponent(const VoruzaDCXComponent& component) const;
    bool componentIsPendingDeletion(const VoruzaDCXComponent& component) const;
    bool componentHasBeenDeleted(const VoruzaDCXComponent& component) const;
    // Sets the manifest's etag from the journal's manifest data; no without such data.
    bool updateManifestWithJournalEtag(VoruzaDCXManifest& manifest) const;

    // Building, for the reader.
    void setCompositeHref(std::optional<std::string> href) { compositeHref_ = std::move(href); }
    void setComplete(bool complete) { complete_ = complete; }
    void setCompositeHasBeenDeleted(bool deleted) { compositeHasBeenDeleted_ = deleted; }
    void setManifestEtag(std::optional<std::string> etag) { manifestEtag_ = std::move(etag); }
    void recordUploadedComponent(const std::string& componentId, UploadedComponent uploaded)
    {
        uploaded_[componentId] = std::move(uploaded);
    }
    void recordPendingDeletion(const std::string& componentId) { pendingDeletion_.insert(componentId); }
    void recordDeletion(const std::string& componentId) { deleted_.insert(componentId); }

private:
    std::optional<std::string> compositeHref_;
    bool complete_ = false;
    bool compositeHasBeenDeleted_ = false;
    std::optional<std::string> manifestEtag_;
    std::map<std::string, UploadedComponent> uploaded_;
    std::set<std::string> pendingDeletion_;
    std::set<std::string> deleted_;
};
