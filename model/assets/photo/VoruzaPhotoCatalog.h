#pragma once

#include "model/assets/photo/VoruzaPhoto.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <vector>

class VoruzaPhotoCollection;

// The catalog of the maker's photo product ("lumaro"); other types list every subtype.
inline constexpr long VoruzaPhotoCatalogTypeLumaro = 0;

// The top container of the photo service, holding albums and photos. A catalog made here is not in sync until
// an answer of the service is read into it. The record operations call their blocks on the main queue.
class VoruzaPhotoCatalog : public VoruzaPhoto {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoCatalog>;
    using List = std::vector<Ptr>;
    using CatalogBlock = std::function<void(const Ptr&)>;
    using ListBlock = std::function<void(const List&)>;
    using DoneBlock = std::function<void()>;
    using Collections = std::vector<std::shared_ptr<VoruzaPhotoCollection>>;
    using CollectionsBlock = std::function<void(const Collections&)>;
    using CountBlock = std::function<void(const std::uint64_t&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoCatalog";

    // A new GUID when none is given, the href "v1.0/catalogs/<GUID>", not in sync.
    static Ptr initWithName(const OptString& name, const OptString& GUID, std::shared_ptr<VoruzaCloud> cloud);

    const OptString& name() const { return name_; }
    // An empty name or the current one changes nothing, so a set name cannot be cleared.
    void setName(const OptString& name);
    bool isShared() const { return shared_; }
    long type() const { return type_; }
    void setType(long type) { type_ = type; }
    bool isInSync() const { return inSync_; }
    void setInSync(bool inSync) { inSync_ = inSync; }

    bool isEqualToCatalog(const VoruzaPhotoCatalog& other) const { return isEqualToPhoto(other); }
    // The base fields and the name: a copy is type 0, not shared and not in sync.
    VoruzaPhoto::Ptr copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();
    OptString requestContentType() const override { return std::string("application/json"); }

    // Reads an answer object; true when it failed, with the error. Fields change even then, as they were read.
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& dictionary, ns::ErrorPtr* error);
    // Reads answer data (behind the guard); true when it failed or there was none.
    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data, ns::ErrorPtr* error);

    // Record operations on the cloud's photo session (the default cloud when none is given). Without a cloud or
    // session the error block gets network code 9 on the next turn of the main queue.
    static Ptr create(const OptString& name, long type, std::shared_ptr<VoruzaCloud> cloud, CatalogBlock onCompletion,
                      ErrorBlock onError);
    static void listOfType(long type, std::shared_ptr<VoruzaCloud> cloud, ListBlock onCompletion, ErrorBlock onError);
    void update(CatalogBlock onCompletion, ErrorBlock onError);
    void refresh(CatalogBlock onCompletion, ErrorBlock onError);
    void remove(DoneBlock onCompletion, ErrorBlock onError);
    // The catalog's albums by name, a page of `limit` after `name`; its album and photo counts.
    void listCollectionsAfterName(const OptString& name, unsigned long limit, bool includeDeletedCollections,
                                  CollectionsBlock onCompletion, ErrorBlock onError);
    void collectionCount(CountBlock onCompletion, ErrorBlock onError);
    void assetCount(CountBlock onCompletion, ErrorBlock onError);

protected:
    VoruzaPhoto::Ptr newRecord() const override { return std::make_shared<VoruzaPhotoCatalog>(); }
    ns::DictionaryPtr descriptionDictionary() const override;

private:
    OptString name_;
    bool shared_ = false;
    long type_ = VoruzaPhotoCatalogTypeLumaro;
    bool inSync_ = false;
};
