#pragma once

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// With the platform's values.
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// One picture of the photo library (ALAsset) with its default representation: its URL, its file name and
// its full-screen image. Images may be made when first asked for.
class PhotoAsset {
public:
    using Loader = std::function<cg::Image()>;
    PhotoAsset(cg::Image thumbnail, cg::Image fullScreen);
    PhotoAsset(std::string url, std::string fileName, Loader thumbnail, Loader fullScreen);

    const std::string& url() const { return url_; }
    const std::string& fileName() const { return fileName_; }
    cg::Image aspectRatioThumbnail() const;
    // Of its default representation.
    cg::Image fullScreenImage() const;

private:
    std::string url_;
    std::string fileName_;
    Loader thumbnail_;
    Loader fullScreen_;
};

using PhotoAssetPtr = std::shared_ptr<PhotoAsset>;

// An album of assets (ALAssetsGroup).
class AssetsGroup {
public:
    explicit AssetsGroup(std::vector<PhotoAssetPtr> assets) : assets_(std::move(assets)) {}
    const std::vector<PhotoAssetPtr>& assets() const { return assets_; }
    // Last asset first, until the block sets stop.
    void enumerateAssetsInReverse(
        const std::function<void(const PhotoAssetPtr&, std::size_t index, bool& stop)>& block) const;

private:
    std::vector<PhotoAssetPtr> assets_;
};

using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

// What answers for the photo library. Main thread.
class AssetsLibrarySource {
public:
    using ResultBlock = std::function<void(PhotoAssetPtr)>;
    using FailureBlock = std::function<void(const ns::ErrorPtr&)>;

    virtual ~AssetsLibrarySource() = default;
    virtual AuthorizationStatus authorizationStatus() = 0;
    // Whether the device offers a saved-photos album.
    virtual bool hasSavedPhotosAlbum() = 0;
    // Answers later on the main queue: the asset, null when there is none, or a failure.
    virtual void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) = 0;
    virtual std::vector<AssetsGroupPtr> photoStreamGroups() = 0;
    // The saved-photos album's pictures in name order, for the picker.
    virtual std::vector<PhotoAssetPtr> savedPhotos() = 0;
};

// The photo library (ALAssetsLibrary): on the desktop the user's pictures folder
// (ns::FileManager::picturesDirectory), whose pictures are named by their path relative to it. Names that
// leave the folder (absolute, "..", links out of it) find nothing. A source may be installed in its place.
class AssetsLibrary {
public:
    using ResultBlock = AssetsLibrarySource::ResultBlock;
    using FailureBlock = AssetsLibrarySource::FailureBlock;

    static AuthorizationStatus authorizationStatus();
    static bool hasSavedPhotosAlbum();
    static void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure);
    // Each photo-stream group, then null once all have been given, on the main queue; setting stop ends the walk.
    static void enumeratePhotoStreamGroups(std::function<void(const AssetsGroupPtr&, bool& stop)> block,
                                           FailureBlock failure);
    static std::vector<PhotoAssetPtr> savedPhotos();

    // Null restores the pictures folder.
    static void setSource(std::shared_ptr<AssetsLibrarySource> source);
    static std::shared_ptr<AssetsLibrarySource> source();
};

// The pictures folder as a photo library. Files (PNG, JPEG, TIFF, GIF) are decoded through the image codecs'
// ceilings; the full-screen image is the picture scaled down, never up, to fit the main screen's pixels.
class PicturesFolderLibrary : public AssetsLibrarySource {
public:
    AuthorizationStatus authorizationStatus() override;
    bool hasSavedPhotosAlbum() override;
    void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) override;
    std::vector<AssetsGroupPtr> photoStreamGroups() override { return {}; }
    std::vector<PhotoAssetPtr> savedPhotos() override;

    // The asset of a name relative to the folder; null when it leaves the folder or is no picture file.
    static PhotoAssetPtr assetNamed(const std::string& folder, const std::string& name);
    static cg::Image fitToScreen(const cg::Image& image);
};

} // namespace ui
