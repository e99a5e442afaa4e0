#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/urls/URL.h"

#include <memory>
#include <optional>
#include <string>

// The kinds of derived image the photo service keeps for a revision. The value is what records and archives
// store; a value outside the table is kept as it is and described as "unknown".
enum class VoruzaPhotoAssetRenditionType : long {
    ImageFullSize = 0,
    ImageFavorite = 1,
    ImagePreview = 2,
    Image2048 = 3,
    Image1024 = 4,
    ImageThumbnail2x = 5,
    ImageThumbnail = 6,
};

// The type strings: the keys of a photo's rendition table and the values of "X-Rendition-Type".
inline constexpr const char VoruzaPhotoAssetRenditionImageFullSize[] = "fullsize";
inline constexpr const char VoruzaPhotoAssetRenditionImageFavorite[] = "favorite";
inline constexpr const char VoruzaPhotoAssetRenditionImagePreview[] = "preview";
inline constexpr const char VoruzaPhotoAssetRenditionImage2048[] = "2048";
inline constexpr const char VoruzaPhotoAssetRenditionImage1024[] = "1024";
inline constexpr const char VoruzaPhotoAssetRenditionImageThumbnail2x[] = "thumbnail2x";
// The plain thumbnail is "144h", not "thumbnail".
inline constexpr const char VoruzaPhotoAssetRenditionImageThumbnail[] = "144h";

// The type string of a type, its description name and the link relation the service lists it under; none for
// a value outside the table.
std::optional<std::string> VoruzaPhotoAssetRenditionTypeString(VoruzaPhotoAssetRenditionType type);
std::optional<std::string> VoruzaPhotoAssetRenditionTypeName(VoruzaPhotoAssetRenditionType type);
std::optional<std::string> VoruzaPhotoAssetRenditionLinkRelation(VoruzaPhotoAssetRenditionType type);

// One revision of a photo, named by its GUID.
class VoruzaPhotoAssetRevision : public ns::Coding {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoAssetRevision>;
    using OptString = std::optional<std::string>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoAssetRevision";

    // A new GUID of 32 lower-case hexadecimal digits.
    static Ptr create();
    static Ptr initWithGUID(OptString GUID);
    // The GUID after the first "/revisions/" of the href, in any letter case: one character, then word
    // characters up to the first that is none. No GUID without one.
    static Ptr initWithHref(const OptString& href);

    const OptString& GUID() const { return GUID_; }
    void setGUID(OptString v) { GUID_ = std::move(v); }

    // Equal GUIDs; never equal without one.
    bool isEqualToRevision(const VoruzaPhotoAssetRevision& other) const { return GUID_ && GUID_ == other.GUID_; }
    // The same GUID: copying makes no new one.
    Ptr copy() const;
    ns::CodingPtr copyObject() const override { return copy(); }
    std::string description() const;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

private:
    OptString GUID_;
};

// One rendition of a photo: its type, its GUID and where its data is (the service's link, or a local file to
// upload).
class VoruzaPhotoAssetRendition : public ns::Coding {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoAssetRendition>;
    using OptString = std::optional<std::string>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoAssetRendition";

    VoruzaPhotoAssetRendition() = default;
    ~VoruzaPhotoAssetRendition() override = default;

    // A local file to upload, under a new GUID (the upload's last path segment).
    static Ptr initWithPath(const ns::URL& path, VoruzaPhotoAssetRenditionType type);
    // By GUID, without data; the revision is not kept.
    static Ptr initWithGUID(OptString GUID, const std::shared_ptr<VoruzaPhotoAssetRevision>& revision,
                            VoruzaPhotoAssetRenditionType type);
    // A link of the service: the data is at the href, and the GUID is the rendition id when the href ends at
    // ".../revisions/<id>/renditions/<id>"; otherwise no GUID.
    static Ptr initWithHref(const std::string& href, VoruzaPhotoAssetRenditionType type);

    const std::optional<ns::URL>& dataPath() const { return dataPath_; }
    void setDataPath(std::optional<ns::URL> v) { dataPath_ = std::move(v); }
    const OptString& GUID() const { return GUID_; }
    void setGUID(OptString v) { GUID_ = std::move(v); }
    VoruzaPhotoAssetRenditionType type() const { return type_; }
    void setType(VoruzaPhotoAssetRenditionType v) { type_ = v; }

    Ptr copy() const;
    ns::CodingPtr copyObject() const override { return copy(); }
    std::string description() const;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();

protected:
    virtual Ptr newRecord() const { return std::make_shared<VoruzaPhotoAssetRendition>(); }

private:
    std::optional<ns::URL> dataPath_;
    OptString GUID_;
    VoruzaPhotoAssetRenditionType type_ = VoruzaPhotoAssetRenditionType::ImageFullSize;
};
