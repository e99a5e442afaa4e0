#pragma once

#include "model/storage/VoruzaStorageResource.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// A file of the storage service: its content (in memory or in a local file) and what the service says of it.
class VoruzaStorageResourceItem : public VoruzaStorageResource {
public:
    VoruzaStorageResourceItem() = default;
    static std::shared_ptr<VoruzaStorageResourceItem> create() { return std::make_shared<VoruzaStorageResourceItem>(); }
    // A file at the href, named by its last path component with percent escapes decoded.
    static std::shared_ptr<VoruzaStorageResourceItem> resourceFromHref(const std::string& href);
    // "assets/<sync group>/<escaped name>", named by the asset name with its escapes decoded (no name when
    // an escape does not decode).
    static std::shared_ptr<VoruzaStorageResourceItem> resourceFromAssetName(const std::string& assetName,
                                                                            const std::string& andSyncGroupName);
    // nullptr when the file cannot be read; the error is left untouched.
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceWithContentsOfFile(const std::string& path, const OptString& andContentType, ns::ErrorPtr* withError);
    // The object (dictionary or array) as compact JSON; nullptr and the writer's error when it has no JSON form.
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceWithJSONData(const ns::Value& object, const OptString& andContentType, ns::ErrorPtr* withError);
    static std::shared_ptr<VoruzaStorageResourceItem> resourceWithJSONData(const ns::Value& object,
                                                                           ns::ErrorPtr* withError)
    {
        return resourceWithJSONData(object, std::nullopt, withError);
    }

    // Every character but - . _ ~ and letters and digits of the Unicode categories Lu, Ll and Nd, as %XX
    // per UTF-8 byte; "." and ".." are escaped whole, so they never act as dot segments.
    static OptString escapeAssetName(const OptString& name);
    static bool validAssetName(const std::string& name);

    bool isCollection() const override { return false; }

    const std::optional<ns::Data>& data() const { return data_; }
    void setData(std::optional<ns::Data> v) { data_ = std::move(v); }
    // The local file of the content; none keeps the content in memory.
    const OptString& path() const { return path_; }
    void setPath(OptString v) { path_ = std::move(v); }
    const OptString& md5() const { return md5_; }
    void setMd5(OptString v) { md5_ = std::move(v); }
    // The size as the service reports it (a number, or null).
    const ns::Value& length() const { return length_; }
    void setLength(ns::Value v) { length_ = std::move(v); }
    const OptString& version() const { return version_; }
    void setVersion(OptString v) { version_ = std::move(v); }
    bool isRenderable() const { return renderable_; }
    void setRenderable(bool v) { renderable_ = v; }
    // Every member of the service's description that has no field of its own.
    const ns::DictionaryPtr& optionalMetadata() const { return optionalMetadata_; }
    void setOptionalMetadata(ns::DictionaryPtr v) { optionalMetadata_ = std::move(v); }

    // Fills the file from one listing entry or metadata document. True when the entry was read whole; false when
    // a field the file needs is missing (the error says which, and what the entry held is kept). Members of the
    // wrong kind count as absent.
    [[nodiscard]] bool updateFromCollectionDictionary(const ns::DictionaryPtr& dictionary, ns::ErrorPtr* withError);

    std::shared_ptr<VoruzaStorageResource> copy() const override;

protected:
    bool isKindOfReceiverClass(const VoruzaStorageResource& other) const override;

private:
    std::optional<ns::Data> data_;
    OptString path_, md5_;
    ns::Value length_;
    OptString version_;
    bool renderable_ = true;
    ns::DictionaryPtr optionalMetadata_;
};
using VoruzaStorageResourceItemPtr = std::shared_ptr<VoruzaStorageResourceItem>;
