#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaStorageResourceItem;

namespace ns {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace ns

// A file of the user's cloud storage whose renditions can be fetched. Blocks are called on the main queue;
// exactly one of completion, cancellation and error ends a request.
class VoruzaAssetFile {
public:
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const ns::Data& data)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    virtual ~VoruzaAssetFile() = default;

    // The file's name, with its extension.
    virtual std::string name() const { return name_; }
    void setName(std::string v) { name_ = std::move(v); }
    // A null progress block asks for no progress.
    virtual void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                                      CompletionBlock onCompletion, CancellationBlock onCancellation,
                                      ErrorBlock onError) = 0;

    // The rendition of that type (0 JPEG, 1 PNG, 2 PDF) and size already kept on the device; none here.
    virtual std::optional<cg::Image> getRenditionFromCacheWithType(int /*type*/, cg::Size /*withSize*/)
    {
        return std::nullopt;
    }

    // What the storage service says of the file; a subclass sets `type` to its MIME type.
    using OptString = std::optional<std::string>;
    using Date = std::chrono::system_clock::time_point;
    const OptString& href() const { return href_; }
    void setHref(OptString v) { href_ = std::move(v); }
    const OptString& etag() const { return etag_; }
    void setEtag(OptString v) { etag_ = std::move(v); }
    const OptString& md5Hash() const { return md5Hash_; }
    void setMd5Hash(OptString v) { md5Hash_ = std::move(v); }
    const std::optional<Date>& modificationDate() const { return modificationDate_; }
    void setModificationDate(std::optional<Date> v) { modificationDate_ = v; }
    const std::optional<Date>& creationDate() const { return creationDate_; }
    void setCreationDate(std::optional<Date> v) { creationDate_ = v; }
    const OptString& type() const { return type_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> v) { cloud_ = std::move(v); }
    // The cached storage record of the file.
    const std::shared_ptr<VoruzaStorageResourceItem>& asrItem() const { return asrItem_; }
    void setAsrItem(std::shared_ptr<VoruzaStorageResourceItem> v) { asrItem_ = std::move(v); }

    // The base archive: the storage service's fields and the cloud, not the cached storage record (it is made
    // again from `href`). A subclass that archives names its class and calls initWithCoder when decoding.
    virtual void encodeWithCoder(ns::KeyedArchiver& coder) const;

protected:
    void setType(OptString v) { type_ = std::move(v); }
    // Reads what encodeWithCoder wrote; a field the archive lacks stays unset.
    void initWithCoder(ns::KeyedUnarchiver& coder);

private:
    std::string name_;
    OptString href_, etag_, md5Hash_, type_;
    std::optional<Date> modificationDate_, creationDate_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<VoruzaStorageResourceItem> asrItem_;
};

inline constexpr const char kVoruzaMimeTypePNG[] = "image/png";
inline constexpr const char kVoruzaMimeTypeTamsor[] = "image/vnd.voruza.tamsor";
