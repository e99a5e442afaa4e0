#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// With the platform's values.
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

enum class AssetType { Photo, Video };

// Group types with the platform's bits (ALAssetsGroupType); a walk asks for any combination.
enum AssetsGroupType : unsigned long {
    AssetsGroupLibrary = 1 << 0,
    AssetsGroupAlbum = 1 << 1,
    AssetsGroupEvent = 1 << 2,
    AssetsGroupFaces = 1 << 3,
    AssetsGroupSavedPhotos = 1 << 4,
    AssetsGroupPhotoStream = 1 << 5,
    AssetsGroupAll = 0xFFFFFFFFul,
};

// Which assets of an album count (ALAssetsFilter).
enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

// The full picture of an asset's default representation, with the scale and orientation to show it at.
struct AssetRepresentation {
    cg::Image fullResolutionImage;
    double scale = 1;
    cg::ImageOrientation orientation = cg::ImageOrientation::Up;
};

// One picture of the photo library (ALAsset) with its default representation: its URL, its file name and
// its full-screen image. Images may be made when first asked for.
class PhotoAsset {
public:
    using Loader = std::function<cg::Image()>;
    PhotoAsset(cg::Image thumbnail, cg::Image fullScreen);
    PhotoAsset(std::string url, std::string fileName, Loader thumbnail, Loader fullScreen);

    const std::string& url() const { return url_; }
    const std::string& fileName() const { return fileName_; }
    AssetType type() const { return type_; }
    void setType(AssetType type) { type_ = type; }
    cg::Image aspectRatioThumbnail() const;
    // Of its default representation.
    cg::Image fullScreenImage() const;
    // The whole picture, unscaled; the full-screen image when no loader of its own is given.
    AssetRepresentation defaultRepresentation() const;
    void setFullResolutionLoader(Loader loader) { fullResolution_ = std::move(loader); }

private:
    std::string url_;
    std::string fileName_;
    Loader thumbnail_;
    Loader fullScreen_;
    Loader fullResolution_;
    AssetType type_ = AssetType::Photo;
};

using PhotoAssetPtr = std::shared_ptr<PhotoAsset>;

// An album of assets (ALAssetsGroup): its name, type and assets, counted and shown under its filter (all
// assets until one is set). Main thread.
class AssetsGroup {
public:
    explicit AssetsGroup(std::vector<PhotoAssetPtr> assets) : assets_(std::move(assets)) {}
    AssetsGroup(std::string name, AssetsGroupType type, std::vector<PhotoAssetPtr> assets)
        : assets_(std::move(assets)), name_(std::move(name)), type_(type)
    {
    }
    // Every asset, whatever the filter.
    const std::vector<PhotoAssetPtr>& assets() const { return assets_; }
    const std::string& name() const { return name_; }
    AssetsGroupType type() const { return type_; }
    AssetsFilter filter() const { return filter_; }
    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    // Under the filter.
    std::vector<PhotoAssetPtr> filteredAssets() const;
    long numberOfAssets() const;
    // The thumbnail of the newest asset under the filter; none for an empty album.
    cg::Image posterImage() const;
    // Last asset under the filter first, until the block sets stop.
    void enumerateAssetsInReverse(
        const std::function<void(const PhotoAssetPtr&, std::size_t index, bool& stop)>& block) const;

private:
    bool passes(const PhotoAsset& asset) const;

    std::vector<PhotoAssetPtr> assets_;
    std::string name_;
    AssetsGroupType type_ = AssetsGroupAlbum;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
};

using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

// What answers for the photo library. Main thread.
class AssetsLibrarySource {
public:
    using ResultBlock = std::function<void(PhotoAssetPtr)>;
    using FailureBlock = std::function<void(const ns::ErrorPtr&)>;
    // The new asset's URL, or none and the error.
    using WriteBlock = std::function<void(std::optional<std::string> assetURL, const ns::ErrorPtr&)>;

    virtual ~AssetsLibrarySource() = default;
    virtual AuthorizationStatus authorizationStatus() = 0;
    // Whether the device offers a saved-photos album.
    virtual bool hasSavedPhotosAlbum() = 0;
    // Answers later on the main queue: the asset, null when there is none, or a failure.
    virtual void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) = 0;
    virtual std::vector<AssetsGroupPtr> photoStreamGroups() = 0;
    // The saved-photos album's pictures in name order, for the picker.
    virtual std::vector<PhotoAssetPtr> savedPhotos() = 0;
    // The albums of the given types in walking order; none and `error` when the library cannot be read.
    virtual std::optional<std::vector<AssetsGroupPtr>> groupsWithTypes(unsigned long types, ns::ErrorPtr* error) = 0;
    // Writes JPEG data as a new picture of the saved photos, tagged with the metadata's "Orientation"; the
    // completion runs later on the main queue.
    virtual void writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                                  WriteBlock completion) = 0;
};

// The photo library (ALAssetsLibrary): on the desktop the user's pictures folder
// (ns::FileManager::picturesDirectory), whose pictures are named by their path relative to it. Names that
// leave the folder (absolute, "..", links out of it) find nothing. A source may be installed in its place.
class AssetsLibrary {
public:
    using ResultBlock = AssetsLibrarySource::ResultBlock;
    using FailureBlock = AssetsLibrarySource::FailureBlock;
    using WriteBlock = AssetsLibrarySource::WriteBlock;
    using GroupBlock = std::function<void(const AssetsGroupPtr&, bool& stop)>;

    static AuthorizationStatus authorizationStatus();
    static bool hasSavedPhotosAlbum();
    static void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure);
    // Each photo-stream group, then null once all have been given, on the main queue; setting stop ends the walk.
    static void enumeratePhotoStreamGroups(std::function<void(const AssetsGroupPtr&, bool& stop)> block,
                                           FailureBlock failure);
    static std::vector<PhotoAssetPtr> savedPhotos();
    // Each album of the types, then null once all have been given, on the main queue; setting stop ends the
    // walk. A library that cannot be read calls the failure instead, also on the main queue.
    static void enumerateGroupsWithTypes(unsigned long types, GroupBlock block, FailureBlock failure);
    // The same walk over a library a caller keeps, whatever source is installed meanwhile.
    static void enumerateGroupsWithTypes(const std::shared_ptr<AssetsLibrarySource>& library, unsigned long types,
                                         GroupBlock block, FailureBlock failure);
    static void writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                                 WriteBlock completion);

    // Null restores the pictures folder.
    static void setSource(std::shared_ptr<AssetsLibrarySource> source);
    static std::shared_ptr<AssetsLibrarySource> source();
};

// The pictures folder as a photo library. Files (PNG, JPEG, TIFF, GIF) are decoded through the image codecs'
// ceilings; the full-screen image is the picture scaled down, never up, to fit the main screen's pixels. The
// folder itself is the saved photos, each folder in it an album; videos (by extension) are assets without
// pictures. A write names its file itself and never replaces one.
class PicturesFolderLibrary : public AssetsLibrarySource {
public:
    AuthorizationStatus authorizationStatus() override;
    bool hasSavedPhotosAlbum() override;
    void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) override;
    std::vector<AssetsGroupPtr> photoStreamGroups() override { return {}; }
    std::vector<PhotoAssetPtr> savedPhotos() override;
    // The albums in name order, then the saved photos.
    std::optional<std::vector<AssetsGroupPtr>> groupsWithTypes(unsigned long types, ns::ErrorPtr* error) override;
    void writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                          WriteBlock completion) override;

    // The asset of a name relative to the folder; null when it leaves the folder or is no picture file.
    static PhotoAssetPtr assetNamed(const std::string& folder, const std::string& name);
    static cg::Image fitToScreen(const cg::Image& image);
};

} // namespace ui
