#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoruzaCloud;

// One item of cloud storage as the client knows it: where it lives (href, percent-encoded, relative to the
// service's base URL), what it is, and the entity tag of its current content. Files and directories are
// the two kinds; both read back what the service answers into the same object.
class VoruzaStorageResource {
public:
    using OptString = std::optional<std::string>;

    VoruzaStorageResource() = default;
    virtual ~VoruzaStorageResource() = default;
    static std::shared_ptr<VoruzaStorageResource> create() { return std::make_shared<VoruzaStorageResource>(); }

    const OptString& internalID() const { return internalID_; }
    void setInternalID(OptString v) { internalID_ = std::move(v); }
    const OptString& href() const { return href_; }
    void setHref(OptString v) { href_ = std::move(v); }
    const OptString& name() const { return name_; }
    void setName(OptString v) { name_ = std::move(v); }
    const OptString& type() const { return type_; }
    void setType(OptString v) { type_ = std::move(v); }
    const OptString& etag() const { return etag_; }
    void setEtag(OptString v) { etag_ = std::move(v); }
    const OptString& created() const { return created_; }
    void setCreated(OptString v) { created_ = std::move(v); }
    const OptString& modified() const { return modified_; }
    void setModified(OptString v) { modified_ = std::move(v); }
    virtual bool isCollection() const { return isCollection_; }
    // 0 private, 1 shared by the user ("outgoing"), 2 shared with the user ("incoming").
    std::int64_t collaboration() const { return collaboration_; }
    void setCollaboration(std::int64_t v) { collaboration_ = v; }
    // Unset, it becomes the cloud manager's default cloud on first read and stays so.
    std::shared_ptr<VoruzaCloud> cloud();
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    // The cloud as set, without choosing the default one.
    const std::shared_ptr<VoruzaCloud>& cloudIfSet() const { return cloud_; }

    // The same object, or an object of this one's class (or a subclass) with an equal href. Resources
    // without href equal only themselves.
    bool isEqual(const VoruzaStorageResource& other) const;
    std::size_t hash() const;
    // A new object of the same class; the service's internal id is not carried over.
    virtual std::shared_ptr<VoruzaStorageResource> copy() const;
    std::string description() const;

protected:
    // Whether `other` is of this object's class or one derived from it.
    virtual bool isKindOfReceiverClass(const VoruzaStorageResource& other) const;
    void copyBaseInto(VoruzaStorageResource& target) const;

private:
    OptString internalID_, href_, name_, type_, etag_, created_, modified_;
    bool isCollection_ = false;
    std::int64_t collaboration_ = 0;
    std::shared_ptr<VoruzaCloud> cloud_;
};
using VoruzaStorageResourcePtr = std::shared_ptr<VoruzaStorageResource>;

// Which page of a directory a listing fetches.
enum VoruzaStoragePagingMode : std::int64_t {
    VoruzaStoragePagingModeFirstPage = 0,
    VoruzaStoragePagingModeNextPageAppend = 1,
    VoruzaStoragePagingModeNextPageReplace = 2,
};

inline constexpr const char VoruzaStorageDirectoryContentType[] = "application/vnd.voruza.directory+json";
// The storage answer that describes a video.
inline constexpr const char kVoruzaMimeTypeVideoMetadata[] = "application/vnd.voruza.qjv.videometadata";
