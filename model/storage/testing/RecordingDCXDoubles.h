/*
 * Keeps a manifest, a component and a composite in memory, with dictionaries in place of files.
 * The manifest holds two dictionaries: the document that is sent to the service, and the local
 * entries its setters write to, which remoteData leaves out. A copy joins the two under "local"
 * and the constructor splits them again. The composite hands out the manifest it was given and
 * builds new ones from received JSON.
 */
#pragma once

#include "model/storage/VoruzaDCXAbstractComponent.h"
#include "model/storage/VoruzaDCXAbstractComposite.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace voruza::testing {

// Stand-ins for the composite model in the storage requests' tests. Each counts the writes made to it, so
// a test can show that what it passed in was left alone.

class RecordingManifest : public VoruzaDCXAbstractManifest {
public:
    // The document as the service holds it; "local" is kept apart, as the model does.
    explicit RecordingManifest(ns::DictionaryPtr document = nullptr)
        : document_(document ? document : ns::Dictionary::create({{"id", "m-1"}, {"name", "Book"}}))
    {
        // The passed dictionary is kept, not copied, so the caller's own dictionary loses its
        // "local" entry too.
        if (const ns::DictionaryPtr local = document_->objectForKey("local").dictionary()) {
            local_ = local;
            document_->removeObjectForKey("local");
        }
    }

    // Read from the service's document, and empty when the id is missing or is not text.
    std::string compositeId() const override
    {
        const std::string* id = document_->objectForKey("id").string();
        return id ? *id : std::string();
    }
    // Kept among the local entries, so setting it leaves the data for the service as it was.
    std::optional<std::string> etag() const override { return text("manifestEtag"); }
    void setEtag(const std::optional<std::string>& etag) override { set("manifestEtag", etag); }
    std::optional<std::string> compositeHref() const override { return text("compositeHref"); }
    void setCompositeHref(const std::optional<std::string>& href) override
    {
        // A bound manifest refuses a second href. After "/a", setting "/b" throws, but clearing
        // first and then setting "/b" works. The throw comes before the write is counted.
        if (href && compositeHref()) {
            throw ns::InternalInconsistencyException("You must call resetIdentity or resetBinding before you can "
                                                     "set the href of an already bound composite");
        }
        set("compositeHref", href);
    }
    void setCollaborationType(long type) override
    {
        // The value is a number, so it can't go through set() and is counted here.
        ++writes;
        local_->setObject(ns::Value(std::int64_t(type)), "collaborationType");
    }
    long collaborationType() const { return long(local_->objectForKey("collaborationType").integerValue()); }
    ns::Data remoteData() const override
    {
        // Only the document is written out. Should that fail, the data is an empty JSON object.
        return ns::Data::fromString(ns::JSONSerialization::dataWithJSONObject(ns::Value(document_)).value_or("{}"));
    }
    std::shared_ptr<VoruzaDCXAbstractManifest> manifestCopy() const override
    {
        // Both dictionaries are copied in depth, so changes to the copy never reach this manifest.
        // The copy's own count starts at 0, because its constructor calls no setter.
        auto full = document_->deepCopy();
        full->setObject(ns::Value(local_->deepCopy()), "local");
        return std::make_shared<RecordingManifest>(full);
    }

    // Rises with each completed setter call, also one that stores the same value again or clears
    // an absent key.
    std::atomic<int> writes{0};

private:
    std::optional<std::string> text(const char* key) const
    {
        // An entry that is not text counts as absent.
        const std::string* value = local_->objectForKey(key).string();
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    void set(const char* key, const std::optional<std::string>& value)
    {
        ++writes;
        if (value) {
            local_->setObject(ns::Value(*value), key);
        } else {
            local_->removeObjectForKey(key);
        }
    }

    ns::DictionaryPtr document_;
    ns::DictionaryPtr local_ = ns::Dictionary::create();
};

class RecordingComponent : public VoruzaDCXAbstractMutableComponent {
public:
    RecordingComponent(std::optional<std::string> id, std::optional<std::string> type = std::string("image/png"))
    {
        set("id", id);
        set("type", type);
        // The two set() calls above have counted 2 writes. Starting again from 0 leaves only those
        // made by the code under test.
        writes = 0;
    }
    std::optional<std::string> componentId() const override { return text("id"); }
    std::optional<std::string> type() const override { return text("type"); }
    std::optional<std::string> etag() const override { return text("etag"); }
    std::optional<std::string> md5() const override { return text("md5"); }
    // Handed out as the raw value, which is how an absent length stays distinct from a length of
    // 0.
    ns::Value length() const override { return entries_->objectForKey("length"); }
    std::optional<std::string> version() const override { return text("version"); }
    std::shared_ptr<VoruzaDCXAbstractMutableComponent> mutableComponentCopy() const override
    {
        // The constructor would give the copy the default type "image/png". Replacing all entries
        // drops it, so a component without a type is copied without one.
        auto copy = std::make_shared<RecordingComponent>(std::nullopt);
        copy->entries_ = entries_->deepCopy();
        return copy;
    }
    void setEtag(const std::optional<std::string>& v) override { set("etag", v); }
    void setMd5(const std::optional<std::string>& v) override { set("md5", v); }
    void setVersion(const std::optional<std::string>& v) override { set("version", v); }
    void setLength(const ns::Value& v) override
    {
        ++writes;
        // A null length removes the entry, as an empty optional does for the text entries.
        if (v.isNull()) {
            entries_->removeObjectForKey("length");
        } else {
            entries_->setObject(v, "length");
        }
    }

    std::atomic<int> writes{0};

private:
    std::optional<std::string> text(const char* key) const
    {
        const std::string* value = entries_->objectForKey(key).string();
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    void set(const char* key, const std::optional<std::string>& value)
    {
        ++writes;
        if (value) {
            entries_->setObject(ns::Value(*value), key);
        } else {
            entries_->removeObjectForKey(key);
        }
    }

    ns::DictionaryPtr entries_ = ns::Dictionary::create();
};

// Returns the same manifest object on each call, so a test that kept the pointer sees the writes
// made through the composite.
class RecordingComposite : public VoruzaDCXAbstractComposite {
public:
    RecordingComposite(std::optional<std::string> href, std::shared_ptr<RecordingManifest> manifest)
        : href_(std::move(href)), manifest_(std::move(manifest))
    {
    }
    std::optional<std::string> href() const override { return href_; }
    std::shared_ptr<VoruzaDCXAbstractManifest> currentManifest() const override { return manifest_; }
    std::int64_t collaborationType() const override { return collaboration; }
    bool localComponentAssetsAreImmutable() const override { return immutableComponents; }
    // A JSON object with a text "id" is a manifest here; anything else fails as the model's parser does.
    std::shared_ptr<VoruzaDCXAbstractManifest> manifestFromData(const ns::Data& data,
                                                                ns::ErrorPtr* withError) const override
    {
        ns::ErrorPtr parseError;
        auto parsed = ns::JSONSerialization::JSONObjectWithData(data, &parseError);
        const ns::DictionaryPtr object = parsed ? parsed->dictionary() : nullptr;
        // Text that does not parse, an array, or {"id": 7} all end here. The caller may pass no
        // error pointer.
        if (!object || !object->objectForKey("id").string()) {
            if (withError) {
                *withError = ns::Error::create("VoruzaDCXErrorDomain", 3);
            }
            return nullptr;
        }
        // A "local" entry in the received data is split off by the constructor, like that of a
        // copy.
        return std::make_shared<RecordingManifest>(object);
    }

    // Open to the tests, which set what the overrides above report.
    std::int64_t collaboration = 0;
    bool immutableComponents = false;

private:
    std::optional<std::string> href_;
    std::shared_ptr<RecordingManifest> manifest_;
};

} // namespace voruza::testing
