#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// Where a photo's data is read from: its master link or its 2560-pixel proxy link; no other value is valid.
enum class VoruzaPhotoAssetSourceType : long { Master = 1, Proxy = 2 };
// Whether a master upload asks the service to derive renditions and read the file's metadata.
enum class VoruzaPhotoRenditionGeneration { None, Automatic };

class VoruzaCloud;
class VoruzaPhotoSession;

// The common base of the photo service's records (catalogs, albums, photos): identifiers, the path on the
// service, times and the cloud whose photo session serves it. Records are equal when their GUIDs are, across
// kinds; a record without a GUID equals only itself. Times are the service's values as received, never parsed.
class VoruzaPhoto : public ns::Coding, public std::enable_shared_from_this<VoruzaPhoto> {
public:
    using OptString = std::optional<std::string>;
    using Ptr = std::shared_ptr<VoruzaPhoto>;
    static constexpr const char* kArchiveClassName = "VoruzaPhoto";

    VoruzaPhoto() = default;
    ~VoruzaPhoto() override = default;

    const OptString& internalID() const { return internalID_; }
    void setInternalID(OptString v) { internalID_ = std::move(v); }
    const OptString& GUID() const { return GUID_; }
    void setGUID(OptString v) { GUID_ = std::move(v); }
    // Relative for a record made here, the service's own link once an answer was read.
    const OptString& href() const { return href_; }
    void setHref(OptString v) { href_ = std::move(v); }
    const OptString& baseHref() const { return baseHref_; }
    void setBaseHref(OptString v) { baseHref_ = std::move(v); }
    // Null when unset.
    const ns::Value& creationDate() const { return creationDate_; }
    void setCreationDate(ns::Value v) { creationDate_ = std::move(v); }
    const ns::Value& modificationDate() const { return modificationDate_; }
    void setModificationDate(ns::Value v) { modificationDate_ = std::move(v); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> v) { cloud_ = std::move(v); }
    // What the last description() built; null before.
    const ns::DictionaryPtr& objectDescription() const { return objectDescription_; }

    // This very record, or another record of any kind with an equal GUID.
    bool isEqual(const VoruzaPhoto* other) const;
    bool isEqualToPhoto(const VoruzaPhoto& other) const;

    // A plain record of this class holding copies of the seven base fields; subclasses add their own.
    virtual Ptr copy() const;
    ns::CodingPtr copyObject() const override { return copy(); }
    // The description dictionary's text; the dictionary is kept as objectDescription.
    std::string description();
    std::string archiveClassName() const override { return kArchiveClassName; }
    // Each of the seven fields that is set, under its key.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

    // The "Content-Type" a request for the record names when asked to; none for a plain record.
    virtual OptString requestContentType() const { return std::nullopt; }

    // The photo session of the record's cloud; none without a cloud.
    std::shared_ptr<VoruzaPhotoSession> session() const;

protected:
    // A plainly constructed record of the concrete class.
    virtual Ptr newRecord() const { return std::make_shared<VoruzaPhoto>(); }
    // The seven entries, "unknown" for each field not set; subclasses add theirs.
    virtual ns::DictionaryPtr descriptionDictionary() const;
    void decodeBaseKeys(ns::KeyedUnarchiver& coder);

private:
    OptString internalID_, GUID_, href_, baseHref_;
    ns::Value creationDate_, modificationDate_;
    std::shared_ptr<VoruzaCloud> cloud_;
    ns::DictionaryPtr objectDescription_;
};

// The cursor of a page of a photo listing: name, "=" and value, such as "captured_before=<time>".
class VoruzaPhotoPage : public ns::Coding {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoPage>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoPage";

    const std::optional<std::string>& key() const { return key_; }
    void setKey(std::optional<std::string> v) { key_ = std::move(v); }
    // Equal texts; never equal to a page without a key.
    bool isEqualToPage(const VoruzaPhotoPage& other) const { return other.key_ && key_ == other.key_; }

    std::shared_ptr<VoruzaPhotoPage> copy() const;
    ns::CodingPtr copyObject() const override { return copy(); }
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

private:
    std::optional<std::string> key_;
};
