#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class VoruzaAssetFile;
class VoruzaPhotoAsset;

// What the asset browser hands back for each thing the user chose; each kind says what its selected item is.
class VoruzaSelection {
public:
    virtual ~VoruzaSelection() = default;
};

// A file of the user's cloud storage.
class VoruzaSelectionAssetFile : public VoruzaSelection {
public:
    explicit VoruzaSelectionAssetFile(std::shared_ptr<VoruzaAssetFile> file) : selectedItem_(std::move(file)) {}
    const std::shared_ptr<VoruzaAssetFile>& selectedItem() const { return selectedItem_; }

private:
    std::shared_ptr<VoruzaAssetFile> selectedItem_;
};

// An image element of a design library: its rendition when it has one, and its image file.
class VoruzaAssetLibraryItemImage {
public:
    VoruzaAssetLibraryItemImage(std::shared_ptr<VoruzaAssetFile> rendition, std::shared_ptr<VoruzaAssetFile> image)
        : rendition_(std::move(rendition)), image_(std::move(image))
    {
    }
    const std::shared_ptr<VoruzaAssetFile>& rendition() const { return rendition_; }
    const std::shared_ptr<VoruzaAssetFile>& image() const { return image_; }

private:
    std::shared_ptr<VoruzaAssetFile> rendition_;
    std::shared_ptr<VoruzaAssetFile> image_;
};

// A design library as the browser shows it: its image elements by id.
class VoruzaAssetLibrary {
public:
    using Images = std::map<std::string, std::shared_ptr<VoruzaAssetLibraryItemImage>>;
    explicit VoruzaAssetLibrary(Images images) : images_(std::move(images)) {}
    const Images& images() const { return images_; }

private:
    Images images_;
};

// Elements chosen in one design library.
class VoruzaSelectionLibraryAsset : public VoruzaSelection {
public:
    VoruzaSelectionLibraryAsset(std::shared_ptr<VoruzaAssetLibrary> library, std::vector<std::string> imageIDs)
        : selectedItem_(std::move(library)), selectedImageIDs_(std::move(imageIDs))
    {
    }
    const std::shared_ptr<VoruzaAssetLibrary>& selectedItem() const { return selectedItem_; }
    const std::vector<std::string>& selectedImageIDs() const { return selectedImageIDs_; }

private:
    std::shared_ptr<VoruzaAssetLibrary> selectedItem_;
    std::vector<std::string> selectedImageIDs_;
};

// A photo of the photo service.
class VoruzaSelectionPhotoAsset : public VoruzaSelection {
public:
    explicit VoruzaSelectionPhotoAsset(std::shared_ptr<VoruzaPhotoAsset> photo) : selectedItem_(std::move(photo)) {}
    const std::shared_ptr<VoruzaPhotoAsset>& selectedItem() const { return selectedItem_; }

private:
    std::shared_ptr<VoruzaPhotoAsset> selectedItem_;
};

// A drawing package: its pages as files.
class VoruzaAssetPackage {
public:
    using Pages = std::vector<std::shared_ptr<VoruzaAssetFile>>;
    explicit VoruzaAssetPackage(Pages pages) : pages_(std::move(pages)) {}
    const Pages& pages() const { return pages_; }

private:
    Pages pages_;
};

// One page of a drawing package; the three package kinds differ only in their application.
class VoruzaSelectionPackageAsset : public VoruzaSelection {
public:
    VoruzaSelectionPackageAsset(std::shared_ptr<VoruzaAssetPackage> package, long pageIndex)
        : selectedItem_(std::move(package)), selectedPageIndex_(pageIndex)
    {
    }
    const std::shared_ptr<VoruzaAssetPackage>& selectedItem() const { return selectedItem_; }
    long selectedPageIndex() const { return selectedPageIndex_; }

private:
    std::shared_ptr<VoruzaAssetPackage> selectedItem_;
    long selectedPageIndex_;
};

class VoruzaSelectionVexelAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};
class VoruzaSelectionStreloAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};
class VoruzaSelectionPellocAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};

// Which kinds of design-library element the browser offers; filter type 1 keeps only the kinds named.
class VoruzaAssetDesignLibraryItemFilter {
public:
    VoruzaAssetDesignLibraryItemFilter(std::vector<std::string> items, int filterType)
        : items_(std::move(items)), filterType_(filterType)
    {
    }
    const std::vector<std::string>& designLibraryItems() const { return items_; }
    int filterType() const { return filterType_; }

private:
    std::vector<std::string> items_;
    int filterType_;
};
