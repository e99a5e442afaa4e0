#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaStorageSession;

// The archive keys of every asset record; subclasses read them back themselves.
inline constexpr const char VoruzaAssetCoderKeyGUID[] = "guid";
inline constexpr const char VoruzaAssetCoderKeyHref[] = "href";
inline constexpr const char VoruzaAssetCoderKeyParentHref[] = "parent-href";
inline constexpr const char VoruzaAssetCoderKeyETag[] = "etag";
inline constexpr const char VoruzaAssetCoderKeyName[] = "name";
inline constexpr const char VoruzaAssetCoderKeyCreationDate[] = "created";
inline constexpr const char VoruzaAssetCoderKeyModificationDate[] = "modified";
inline constexpr const char VoruzaAssetCoderKeyCloud[] = "cloud";

// Something of the user's cloud storage: where it lives, what it is and which cloud holds it. Records are equal
// when their storage ids are; a record without one equals only itself.
class VoruzaAsset : public ns::Coding, public std::enable_shared_from_this<VoruzaAsset> {
public:
    using OptString = std::optional<std::string>;
    using Date = std::chrono::system_clock::time_point;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    // In the default cloud, when a user is signed in.
    VoruzaAsset();
    ~VoruzaAsset() override = default;

    // Empty for none.
    virtual std::string name() const { return name_; }
    void setName(std::string v) { name_ = std::move(v); }
    const OptString& GUID() const { return GUID_; }
    void setGUID(OptString v) { GUID_ = std::move(v); }
    const OptString& href() const { return href_; }
    void setHref(OptString v) { href_ = std::move(v); }
    const OptString& parentHref() const { return parentHref_; }
    void setParentHref(OptString v) { parentHref_ = std::move(v); }
    const OptString& etag() const { return etag_; }
    void setEtag(OptString v) { etag_ = std::move(v); }
    // The MIME type.
    const OptString& type() const { return type_; }
    const std::optional<Date>& creationDate() const { return creationDate_; }
    void setCreationDate(std::optional<Date> v) { creationDate_ = v; }
    const std::optional<Date>& modificationDate() const { return modificationDate_; }
    void setModificationDate(std::optional<Date> v) { modificationDate_ = v; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> v) { cloud_ = std::move(v); }
    // What the last description() built; null before.
    const ns::DictionaryPtr& objectDescription() const { return objectDescription_; }

    // This very record, or another asset with an equal storage id.
    bool isEqual(const VoruzaAsset* other) const;
    bool isEqualToAsset(const VoruzaAsset& other) const;
    // Agrees with isEqual: records without a storage id hash by address.
    std::size_t hash() const;

    // A plain record of this class holding copies of the nine base fields (the cloud copied too); subclasses add
    // their own.
    virtual std::shared_ptr<VoruzaAsset> copy() const;
    ns::CodingPtr copyObject() const override { return copy(); }
    // The description dictionary's text; the dictionary is kept as objectDescription.
    virtual std::string description();
    std::string archiveClassName() const override { return "VoruzaAsset"; }
    // Each field that is set, under its key.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

    // The cloud's storage service; none without a cloud.
    std::shared_ptr<VoruzaStorageSession> session() const;
    // The storage service for an operation that needs a signed-in user; none, with the error block told at once
    // (the authentication error with `operationText`, or code 9 without a service), otherwise.
    std::shared_ptr<VoruzaStorageSession> signedInSession(const ErrorBlock& onError,
                                                          const std::string& operationText) const;

    // A storage date: "yyyy-MM-ddTHH:mm:ss.SSSZ" with a zone offset, else with whole seconds and "Z"; none for
    // anything else. Safe from any thread.
    static std::optional<Date> convertStringToDate(const ns::Value& value);
    static std::optional<Date> convertStringToDate(const OptString& text);
    static std::optional<Date> convertStringToDate(const std::string& text)
    {
        return convertStringToDate(OptString(text));
    }
    // The name escaped for a storage path, or none (the error block, when given, told at once with code 8)
    // when storage refuses a character of it.
    static OptString validateAssetName(const std::string& name, const ErrorBlock& onError);

    // The cloud manager's default cloud; none while nobody is signed in.
    static std::shared_ptr<VoruzaCloud> defaultCloudIfKnown();
    // Code `code` of the asset domain with the details text.
    static ns::ErrorPtr assetError(long code, const std::string& details);
    // Code 9: no cloud, or no storage service for the request.
    static ns::ErrorPtr noCloudError();

    // Archived dates are the platform's dates, in seconds since 1970.
    static ns::Value archivedDate(const Date& date);
    static std::optional<Date> dateFromArchive(const ns::Value& value);

protected:
    void setType(OptString v) { type_ = std::move(v); }
    // A plainly constructed record of the concrete class.
    virtual std::shared_ptr<VoruzaAsset> newRecord() const = 0;
    // The nine entries, "unknown" for each field not set; subclasses add theirs.
    virtual ns::DictionaryPtr descriptionDictionary() const;
    // "guid", "href", "parent-href", "etag", "name", "created", "modified" and "cloud"; not "type".
    void decodeBaseKeys(ns::KeyedUnarchiver& coder);
    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T> std::weak_ptr<T> weakSelf() { return self<T>(); }

private:
    std::string name_;
    OptString GUID_, href_, parentHref_, etag_, type_;
    std::optional<Date> creationDate_, modificationDate_;
    std::shared_ptr<VoruzaCloud> cloud_;
    ns::DictionaryPtr objectDescription_;
};

// For hashed containers of records.
struct VoruzaAssetHash {
    std::size_t operator()(const std::shared_ptr<VoruzaAsset>& asset) const { return asset ? asset->hash() : 0; }
};
struct VoruzaAssetEqual {
    bool operator()(const std::shared_ptr<VoruzaAsset>& a, const std::shared_ptr<VoruzaAsset>& b) const
    {
        return a == b || (a && a->isEqual(b.get()));
    }
};
