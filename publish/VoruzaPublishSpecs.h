#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/system/Accounts.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXMutableMetadata;
class VoruzaPublishProjectTableItem;
class VoruzaPublishUser;

// Sources the module list offers (bits of resourceOptions).
enum VoruzaPublishResourceOption : std::int64_t {
    VoruzaPublishResourceOptionCloudFiles = 1,
    VoruzaPublishResourceOptionCamera = 2,
    VoruzaPublishResourceOptionPhotoAlbum = 4,
    VoruzaPublishResourceOptionEmbed = 8,
};

// Steps of the project editor (bits of the project's editingOptions).
enum VoruzaPublishProjectEditingOption : std::int64_t {
    VoruzaPublishProjectEditingOptionModules = 2,
    VoruzaPublishProjectEditingOptionCover = 4,
    VoruzaPublishProjectEditingOptionInfo = 8,
};

// Steps of the work-in-progress editor (bits of its editingOptions).
enum VoruzaPublishWIPEditingOption : std::int64_t {
    VoruzaPublishWIPEditingOptionPreview = 2,
    VoruzaPublishWIPEditingOptionDetails = 4,
};

// A recorded cover offset equal to this (both coordinates) is unset.
inline constexpr ui::Point kVoruzaPublishProjectCoverInvalidOffsetPoint{std::numeric_limits<double>::max(),
                                                                        std::numeric_limits<double>::max()};
inline constexpr std::uint64_t kVoruzaPublishProjectCoverNoChosenIndex = std::numeric_limits<std::uint64_t>::max();

// The social posts a publish makes at its end: whether to post to each network, and the account to post with.
class VoruzaPublishSharingSpecs {
public:
    bool isSharingOnTwitter() const { return sharingOnTwitter_; }
    void setSharingOnTwitter(bool v) { sharingOnTwitter_ = v; }
    bool isSharingOnFacebook() const { return sharingOnFacebook_; }
    void setSharingOnFacebook(bool v) { sharingOnFacebook_ = v; }
    const ui::AccountPtr& twitterAccount() const { return twitterAccount_; }
    void setTwitterAccount(ui::AccountPtr v) { twitterAccount_ = std::move(v); }
    const ui::AccountPtr& facebookAccount() const { return facebookAccount_; }
    void setFacebookAccount(ui::AccountPtr v) { facebookAccount_ = std::move(v); }

protected:
    VoruzaPublishSharingSpecs() = default;
    ~VoruzaPublishSharingSpecs() = default;
    // Each switch starts on only when it was on at the last publish of the kind (these two defaults) and its
    // account is still the preferred one.
    void resetSharing(const char* facebookDefault, const char* twitterDefault);

private:
    bool sharingOnTwitter_ = false, sharingOnFacebook_ = false;
    ui::AccountPtr twitterAccount_, facebookAccount_;
};

// A project to publish or edit. The host makes and fills its own record; the flows copy it into the shared one,
// which outlives the editor's screens so the last editor can be reopened. Main thread; never copied.
class VoruzaPublishProjectSpecs : public VoruzaPublishSharingSpecs {
public:
    using Images = std::vector<cg::Image>;
    using Strings = std::vector<std::string>;
    using Modules = std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>>;

    static std::shared_ptr<VoruzaPublishProjectSpecs> create();
    static std::shared_ptr<VoruzaPublishProjectSpecs> sharedSpecs();
    VoruzaPublishProjectSpecs(const VoruzaPublishProjectSpecs&) = delete;
    VoruzaPublishProjectSpecs& operator=(const VoruzaPublishProjectSpecs&) = delete;

    // Back to the defaults; removes the editor's temporary folder from the disk.
    void resetSpecs();

    const std::optional<Images>& images() const { return images_; }
    void setImages(std::optional<Images> v) { images_ = std::move(v); }
    const std::optional<cg::Image>& coverImage() const { return coverImage_; }
    void setCoverImage(std::optional<cg::Image> v) { coverImage_ = std::move(v); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> v) { title_ = std::move(v); }
    const std::optional<std::string>& projectDescription() const { return projectDescription_; }
    void setProjectDescription(std::optional<std::string> v) { projectDescription_ = std::move(v); }
    const std::optional<Strings>& creativeFields() const { return creativeFields_; }
    void setCreativeFields(std::optional<Strings> v) { creativeFields_ = std::move(v); }
    const std::optional<Strings>& tags() const { return tags_; }
    void setTags(std::optional<Strings> v) { tags_ = std::move(v); }
    const std::optional<std::string>& license() const { return license_; }
    void setLicense(std::optional<std::string> v) { license_ = std::move(v); }
    // A boolean number; null when the host leaves it to the network.
    const ns::Value& matureContent() const { return matureContent_; }
    void setMatureContent(ns::Value v) { matureContent_ = std::move(v); }
    std::int64_t resourceOptions() const { return resourceOptions_; }
    void setResourceOptions(std::int64_t v) { resourceOptions_ = v; }
    std::int64_t editingOptions() const { return editingOptions_; }
    void setEditingOptions(std::int64_t v) { editingOptions_ = v; }
    const std::shared_ptr<VoruzaDCXMutableMetadata>& metadata() const { return metadata_; }
    void setMetadata(std::shared_ptr<VoruzaDCXMutableMetadata> v) { metadata_ = std::move(v); }
    const ns::Value& projectId() const { return projectId_; }
    void setProjectId(ns::Value v) { projectId_ = std::move(v); }
    const std::optional<cg::Image>& coverImageCropped() const { return coverImageCropped_; }
    void setCoverImageCropped(std::optional<cg::Image> v) { coverImageCropped_ = std::move(v); }
    const std::optional<std::string>& visibility() const { return visibility_; }
    void setVisibility(std::optional<std::string> v) { visibility_ = std::move(v); }
    const std::optional<std::string>& tempDirectory() const { return tempDirectory_; }
    void setTempDirectory(std::optional<std::string> v) { tempDirectory_ = std::move(v); }
    const std::optional<Strings>& projectImagePaths() const { return projectImagePaths_; }
    void setProjectImagePaths(std::optional<Strings> v) { projectImagePaths_ = std::move(v); }
    const std::optional<Modules>& projectModules() const { return projectModules_; }
    void setProjectModules(std::optional<Modules> v) { projectModules_ = std::move(v); }
    bool coverImageSpecsExist() const { return coverImageSpecsExist_; }
    void setCoverImageSpecsExist(bool v) { coverImageSpecsExist_ = v; }
    // Shared and mutable, as the cover screen appends to it; a reset makes a new empty one.
    const ns::ArrayPtr& coverImagePaths() const { return coverImagePaths_; }
    void setCoverImagePaths(ns::ArrayPtr v) { coverImagePaths_ = std::move(v); }
    std::uint64_t coverImageChosenIndex() const { return coverImageChosenIndex_; }
    void setCoverImageChosenIndex(std::uint64_t v) { coverImageChosenIndex_ = v; }
    double coverImageZoomScale() const { return coverImageZoomScale_; }
    void setCoverImageZoomScale(double v) { coverImageZoomScale_ = v; }
    ui::Point coverImageContentOffset() const { return coverImageContentOffset_; }
    void setCoverImageContentOffset(ui::Point v) { coverImageContentOffset_ = v; }
    const std::optional<std::string>& startingCoverImagePath() const { return startingCoverImagePath_; }
    void setStartingCoverImagePath(std::optional<std::string> v) { startingCoverImagePath_ = std::move(v); }

protected:
    VoruzaPublishProjectSpecs();

private:
    std::optional<Images> images_;
    std::optional<cg::Image> coverImage_;
    std::optional<std::string> title_, projectDescription_;
    std::optional<Strings> creativeFields_, tags_;
    std::optional<std::string> license_;
    ns::Value matureContent_;
    std::int64_t resourceOptions_ = 0, editingOptions_ = 0;
    std::shared_ptr<VoruzaDCXMutableMetadata> metadata_;
    ns::Value projectId_;
    std::optional<cg::Image> coverImageCropped_;
    std::optional<std::string> visibility_, tempDirectory_;
    std::optional<Strings> projectImagePaths_;
    std::optional<Modules> projectModules_;
    bool coverImageSpecsExist_ = false;
    ns::ArrayPtr coverImagePaths_;
    std::uint64_t coverImageChosenIndex_ = 0;
    double coverImageZoomScale_ = 0;
    ui::Point coverImageContentOffset_{};
    std::optional<std::string> startingCoverImagePath_;
};

// A work in progress or a revision to publish, or a revision to edit. As the project record.
class VoruzaPublishWIPSpecs : public VoruzaPublishSharingSpecs {
public:
    using Strings = std::vector<std::string>;

    static std::shared_ptr<VoruzaPublishWIPSpecs> create();
    static std::shared_ptr<VoruzaPublishWIPSpecs> sharedSpecs();
    VoruzaPublishWIPSpecs(const VoruzaPublishWIPSpecs&) = delete;
    VoruzaPublishWIPSpecs& operator=(const VoruzaPublishWIPSpecs&) = delete;

    void resetSpecs();

    const std::optional<cg::Image>& image() const { return image_; }
    void setImage(std::optional<cg::Image> v) { image_ = std::move(v); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> v) { title_ = std::move(v); }
    const std::optional<std::string>& wipDescription() const { return wipDescription_; }
    void setWipDescription(std::optional<std::string> v) { wipDescription_ = std::move(v); }
    const std::optional<Strings>& tags() const { return tags_; }
    void setTags(std::optional<Strings> v) { tags_ = std::move(v); }
    const ns::Value& matureContent() const { return matureContent_; }
    void setMatureContent(ns::Value v) { matureContent_ = std::move(v); }
    std::int64_t editingOptions() const { return editingOptions_; }
    void setEditingOptions(std::int64_t v) { editingOptions_ = v; }
    const ns::Value& originalWIPId() const { return originalWIPId_; }
    void setOriginalWIPId(ns::Value v) { originalWIPId_ = std::move(v); }
    const std::shared_ptr<VoruzaDCXMutableMetadata>& metadata() const { return metadata_; }
    void setMetadata(std::shared_ptr<VoruzaDCXMutableMetadata> v) { metadata_ = std::move(v); }
    const ns::Value& workInProgressId() const { return workInProgressId_; }
    void setWorkInProgressId(ns::Value v) { workInProgressId_ = std::move(v); }
    const ns::Value& revisionId() const { return revisionId_; }
    void setRevisionId(ns::Value v) { revisionId_ = std::move(v); }
    const std::optional<cg::Image>& wipImage() const { return wipImage_; }
    void setWipImage(std::optional<cg::Image> v) { wipImage_ = std::move(v); }

protected:
    VoruzaPublishWIPSpecs();

private:
    std::optional<cg::Image> image_;
    std::optional<std::string> title_, wipDescription_;
    std::optional<Strings> tags_;
    ns::Value matureContent_;
    std::int64_t editingOptions_ = 0;
    ns::Value originalWIPId_;
    std::shared_ptr<VoruzaDCXMutableMetadata> metadata_;
    ns::Value workInProgressId_, revisionId_;
    std::optional<cg::Image> wipImage_;
};

// The capture preset the avatar camera starts with.
inline constexpr const char kVoruzaPublishCaptureSessionPresetMedium[] = "AVCaptureSessionPresetMedium";

// The network profile to edit.
class VoruzaPublishProfileSpecs {
public:
    static std::shared_ptr<VoruzaPublishProfileSpecs> create();
    static std::shared_ptr<VoruzaPublishProfileSpecs> sharedSpecs();
    VoruzaPublishProfileSpecs(const VoruzaPublishProfileSpecs&) = delete;
    VoruzaPublishProfileSpecs& operator=(const VoruzaPublishProfileSpecs&) = delete;

    void resetSpecs();
    // Compares the shared record's eight text fields with the user's; a field unset in the shared record never
    // counts as equal.
    [[nodiscard]] bool isProfileEqualToProfileOfUser(const VoruzaPublishUser& user) const;

    // Set only: the editor stores it for the save.
    void setUniqueID(ns::Value v) { uniqueID_ = std::move(v); }
    const std::optional<cg::Image>& avatar() const { return avatar_; }
    void setAvatar(std::optional<cg::Image> v) { avatar_ = std::move(v); }
    const std::optional<ns::URL>& avatarURL() const { return avatarURL_; }
    void setAvatarURL(std::optional<ns::URL> v) { avatarURL_ = std::move(v); }
    const std::optional<std::string>& firstName() const { return firstName_; }
    void setFirstName(std::optional<std::string> v) { firstName_ = std::move(v); }
    const std::optional<std::string>& lastName() const { return lastName_; }
    void setLastName(std::optional<std::string> v) { lastName_ = std::move(v); }
    const std::optional<std::string>& occupation() const { return occupation_; }
    void setOccupation(std::optional<std::string> v) { occupation_ = std::move(v); }
    const std::optional<std::string>& company() const { return company_; }
    void setCompany(std::optional<std::string> v) { company_ = std::move(v); }
    const std::optional<std::string>& country() const { return country_; }
    void setCountry(std::optional<std::string> v) { country_ = std::move(v); }
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> v) { state_ = std::move(v); }
    const std::optional<std::string>& city() const { return city_; }
    void setCity(std::optional<std::string> v) { city_ = std::move(v); }
    const std::optional<std::string>& website() const { return website_; }
    // A bare address gets "http://" in front; an empty one, or one that starts with a scheme or "www.", is kept.
    void setWebsite(std::optional<std::string> v);
    const std::string& cameraCaptureSessionPreset() const { return cameraCaptureSessionPreset_; }
    void setCameraCaptureSessionPreset(std::string v) { cameraCaptureSessionPreset_ = std::move(v); }

protected:
    VoruzaPublishProfileSpecs();

private:
    ns::Value uniqueID_;
    std::optional<cg::Image> avatar_;
    std::optional<ns::URL> avatarURL_;
    std::optional<std::string> firstName_, lastName_, occupation_, company_, country_, state_, city_, website_;
    std::string cameraCaptureSessionPreset_;
};
