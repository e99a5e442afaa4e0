#pragma once

#include "model/assets/photo/VoruzaPhoto.h"
#include "model/assets/photo/VoruzaPhotoAssetRendition.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VoruzaPhotoCatalog;

// What kind of photo a record is: unknown until the service says "jpeg".
inline constexpr long VoruzaPhotoAssetTypeUnknown = 0;
inline constexpr long VoruzaPhotoAssetTypeImage = 1;

// One photo of the photo service, in one catalog: what a listing, a fetch or a creation read from the service's
// JSON, archived, copied and compared. Members stay virtual so test doubles can stand in. Download blocks are
// called on the main queue; exactly one of completion, cancellation and error ends a download.
class VoruzaPhotoAsset : public VoruzaPhoto {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoAsset>;
    using RenditionPtr = std::shared_ptr<VoruzaPhotoAssetRendition>;
    // Rendition name (the type string) to rendition, in the order the service's links were read.
    using Renditions = std::vector<std::pair<std::string, RenditionPtr>>;
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const ns::Data& data)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoAsset";

    // A plain record: no GUID, href or catalog; a listing fills it with updateFromDictionary.
    VoruzaPhotoAsset() = default;
    ~VoruzaPhotoAsset() override = default;

    // A new GUID when none is given, the href "v1.0/catalogs/<catalog>/assets/<photo>", the catalog's cloud.
    static Ptr initWithName(const OptString& name, const OptString& GUID,
                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog);

    virtual OptString name() const { return name_; }
    const std::shared_ptr<VoruzaPhotoCatalog>& catalog() const { return catalog_; }
    void setCatalog(std::shared_ptr<VoruzaPhotoCatalog> v) { catalog_ = std::move(v); }
    const OptString& contentType() const { return contentType_; }
    void setContentType(OptString v) { contentType_ = std::move(v); }
    // The photo's "payload" as the service sent it; empty when it sent none.
    const ns::DictionaryPtr& metadata() const { return metadata_; }
    const OptString& order() const { return order_; }
    void setOrder(OptString v) { order_ = std::move(v); }
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t v) { size_ = v; }
    long type() const { return type_; }
    const std::shared_ptr<VoruzaPhotoAssetRevision>& revision() const { return revision_; }
    const std::shared_ptr<VoruzaPhotoAssetRevision>& latestRevision() const { return revision_; }
    const OptString& latestRevisionHref() const { return latestRevisionHref_; }
    const OptString& childRevisionTemplateHref() const { return childRevisionTemplateHref_; }
    const std::optional<ns::URL>& master() const { return master_; }
    bool masterDataExists() const { return masterDataExists_; }
    void setMasterDataExists(bool v) { masterDataExists_ = v; }
    const std::optional<ns::URL>& proxy() const { return proxy_; }
    bool proxyDataExists() const { return proxyDataExists_; }
    virtual Renditions renditions() const { return renditions_; }
    // The rendition of that name; none when the photo has none.
    RenditionPtr renditionNamed(const std::string& name) const;

    // Reads one photo object of the service. Never fails: returns false and sets no error. Keys the object
    // lacks leave their fields as they were, so a refresh updates the record in place.
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& dictionary,
                                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);
    // Reads answer data behind the guard; true with the reader's error, or photo code 2 when it is no object.
    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data,
                                      const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);
    // Rebuilds the renditions from a "links" object, replacing them whole.
    void updateRenditionLinksFromDictionary(const ns::DictionaryPtr& links);
    // Adds a rendition made from the link's href under the name; a missing link adds nothing.
    static void addRenditionLink(const ns::DictionaryPtr& link, VoruzaPhotoAssetRenditionType type, Renditions& into,
                                 const std::string& key);

    // Equal GUIDs in equal catalogs.
    bool isEqualToAsset(const VoruzaPhotoAsset& other) const;
    VoruzaPhoto::Ptr copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();
    OptString requestContentType() const override { return contentType_; }

    // Downloads a rendition's data. The transfers are not here yet: the error block gets network code 0 on the
    // next turn of the main queue.
    virtual void downloadRendition(const RenditionPtr& rendition, int withPriority, ProgressBlock onProgress,
                                   CompletionBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);

protected:
    VoruzaPhoto::Ptr newRecord() const override { return std::make_shared<VoruzaPhotoAsset>(); }
    ns::DictionaryPtr descriptionDictionary() const override;
    void setName(OptString v) { name_ = std::move(v); }
    void setRenditions(Renditions v) { renditions_ = std::move(v); }

private:
    OptString name_;
    std::shared_ptr<VoruzaPhotoCatalog> catalog_;
    OptString contentType_;
    ns::DictionaryPtr metadata_ = ns::Dictionary::create();
    OptString order_;
    std::int64_t size_ = 0;
    long type_ = VoruzaPhotoAssetTypeUnknown;
    std::shared_ptr<VoruzaPhotoAssetRevision> revision_;
    OptString latestRevisionHref_;
    OptString childRevisionTemplateHref_;
    std::optional<ns::URL> master_;
    bool masterDataExists_ = false;
    std::optional<ns::URL> proxy_;
    bool proxyDataExists_ = false;
    Renditions renditions_;
};
