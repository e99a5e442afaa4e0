#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What an entry of the clipboard browser's list is, with the numbering the browser keeps.
enum class ClipboardItemContentType : std::int64_t {
    Clipping = 0,
    Favorite = 1,
    SampleFavorite = 2,
    LinkPenCard = 3,
    CopyWithPenCard = 4,
    SaveAsFavoriteCard = 5,
    NoFavoritesCard = 6,
    Blank = 7,
};

// One entry of the browser's list. Items have no equality of their own: only the same object is equal. The
// thumbnail is held weakly, so the item never keeps it alive: the cells and the cache decide.
class VoruzaDeviceClipboardCollectionViewItem {
public:
    // A blank filler.
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem> init();
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem> initWithDeviceLink(std::string deviceLink);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem> initWithName(std::string name);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem> initSampleWithName(std::string name);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem> initWithContentType(ClipboardItemContentType type);

    ClipboardItemContentType contentType() const { return contentType_; }
    void setContentType(ClipboardItemContentType type) { contentType_ = type; }
    ui::Size imageSize() const { return imageSize_; }
    void setImageSize(ui::Size size) { imageSize_ = size; }
    const std::optional<std::string>& deviceLink() const { return deviceLink_; }
    void setDeviceLink(std::optional<std::string> link) { deviceLink_ = std::move(link); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    bool errorLoadingImage() const { return errorLoadingImage_; }
    void setErrorLoadingImage(bool failed) { errorLoadingImage_ = failed; }

    // Type blank, no image, no error.
    void initializeItem();
    // Holds the image weakly; the size is the image's while it is there, else zero.
    void updateImage(const std::shared_ptr<const cg::Image>& image);
    std::shared_ptr<const cg::Image> getImage() const { return image_.lock(); }
    bool imageIsLoaded() const { return !image_.expired(); }
    bool hasName() const { return name_ && !name_->empty(); }
    bool hasDeviceLink() const { return deviceLink_ && !deviceLink_->empty(); }
    // The instruction cards.
    bool isMessageType() const;

private:
    ClipboardItemContentType contentType_ = ClipboardItemContentType::Clipping;
    ui::Size imageSize_;
    std::optional<std::string> deviceLink_;
    std::optional<std::string> name_;
    bool errorLoadingImage_ = false;
    std::weak_ptr<const cg::Image> image_;
};
