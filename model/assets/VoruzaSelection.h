#pragma once

#include "model/assets/VoruzaAssetFilters.h"
#include "model/assets/VoruzaAssetMimeTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAsset;
class VoruzaAssetFile;
class VoruzaAssetLibrary;
class VoruzaAssetPackagePages;
class VoruzaAssetPellocbook;
class VoruzaAssetStreloFile;
class VoruzaAssetVexelFile;
class VoruzaPhotoAsset;

// The keys under which the package page view hands back the chosen page's index.
inline constexpr const char VoruzaSelectionVexelAssetPageIndexKey[] = "kVoruzaSelectionVexelAssetPageIndexKey";
inline constexpr const char VoruzaSelectionStreloAssetPageIndexKey[] = "kVoruzaSelectionStreloAssetPageIndexKey";
inline constexpr const char VoruzaSelectionPellocAssetPageIndexKey[] = "kVoruzaSelectionPellocAssetPageIndexKey";

// What the asset browser hands back for each thing the user chose; each kind says what its selected item is.
class VoruzaSelection {
public:
    explicit VoruzaSelection(std::shared_ptr<void> item = nullptr) : item_(std::move(item)) {}
    virtual ~VoruzaSelection() = default;
    const std::shared_ptr<void>& selectedItem() const { return item_; }

private:
    std::shared_ptr<void> item_;
};

// A cloud asset.
class VoruzaSelectionAsset : public VoruzaSelection {
public:
    explicit VoruzaSelectionAsset(std::shared_ptr<VoruzaAsset> asset) : asset_(std::move(asset)) {}
    const std::shared_ptr<VoruzaAsset>& selectedItem() const { return asset_; }
    void setSelectedItem(std::shared_ptr<VoruzaAsset> asset) { asset_ = std::move(asset); }

private:
    std::shared_ptr<VoruzaAsset> asset_;
};

// A file of the user's cloud storage.
class VoruzaSelectionAssetFile : public VoruzaSelectionAsset {
public:
    explicit VoruzaSelectionAssetFile(std::shared_ptr<VoruzaAssetFile> file);
    std::shared_ptr<VoruzaAssetFile> selectedItem() const;
    void setSelectedItem(std::shared_ptr<VoruzaAssetFile> file);
};

// One page of a multi-page package, by its position (from 0) in the package's pages.
class VoruzaSelectionPackageAsset : public VoruzaSelection {
public:
    VoruzaSelectionPackageAsset(std::shared_ptr<VoruzaAssetPackagePages> package, std::int64_t pageIndex)
        : package_(std::move(package)), selectedPageIndex_(pageIndex)
    {
    }
    const std::shared_ptr<VoruzaAssetPackagePages>& selectedItem() const { return package_; }
    std::int64_t selectedPageIndex() const { return selectedPageIndex_; }
    void setSelectedPageIndex(std::int64_t index) { selectedPageIndex_ = index; }

protected:
    void setPackage(std::shared_ptr<VoruzaAssetPackagePages> package) { package_ = std::move(package); }

private:
    std::shared_ptr<VoruzaAssetPackagePages> package_;
    std::int64_t selectedPageIndex_;
};

class VoruzaSelectionVexelAsset : public VoruzaSelectionPackageAsset {
public:
    VoruzaSelectionVexelAsset(std::shared_ptr<VoruzaAssetVexelFile> vexelFile, std::int64_t pageIndex);
    std::shared_ptr<VoruzaAssetVexelFile> selectedItem() const;
    void setSelectedItem(std::shared_ptr<VoruzaAssetVexelFile> vexelFile);
};

class VoruzaSelectionStreloAsset : public VoruzaSelectionPackageAsset {
public:
    VoruzaSelectionStreloAsset(std::shared_ptr<VoruzaAssetStreloFile> streloFile, std::int64_t pageIndex);
    std::shared_ptr<VoruzaAssetStreloFile> selectedItem() const;
    void setSelectedItem(std::shared_ptr<VoruzaAssetStreloFile> streloFile);
};

// A page of this application's own project package.
class VoruzaSelectionPellocAsset : public VoruzaSelectionPackageAsset {
public:
    VoruzaSelectionPellocAsset(std::shared_ptr<VoruzaAssetPellocbook> pellocbook, std::int64_t pageIndex);
    std::shared_ptr<VoruzaAssetPellocbook> selectedItem() const;
    void setSelectedItem(std::shared_ptr<VoruzaAssetPellocbook> pellocbook);
};

// Elements chosen in one design library, by kind; a kind nothing was chosen of has no list.
class VoruzaSelectionLibraryAsset : public VoruzaSelection {
public:
    using IDs = std::optional<std::vector<std::string>>;
    VoruzaSelectionLibraryAsset(std::shared_ptr<VoruzaAssetLibrary> library, IDs withSelectedBrushIDs,
                                IDs withSelectedCharacterStyleIDs, IDs withSelectedColorIDs,
                                IDs withSelectedColorThemeIDs, IDs withSelectedLayoutStyleIDs, IDs withSelectedImageIDs)
        : library_(std::move(library)), selectedColorIDs_(std::move(withSelectedColorIDs)),
          selectedColorThemeIDs_(std::move(withSelectedColorThemeIDs)),
          selectedImageIDs_(std::move(withSelectedImageIDs)), selectedBrushIDs_(std::move(withSelectedBrushIDs)),
          selectedCharacterStyleIDs_(std::move(withSelectedCharacterStyleIDs)),
          selectedLayoutStyleIDs_(std::move(withSelectedLayoutStyleIDs))
    {
    }
    const std::shared_ptr<VoruzaAssetLibrary>& selectedItem() const { return library_; }
    void setSelectedItem(std::shared_ptr<VoruzaAssetLibrary> library) { library_ = std::move(library); }
    const IDs& selectedColorIDs() const { return selectedColorIDs_; }
    const IDs& selectedColorThemeIDs() const { return selectedColorThemeIDs_; }
    const IDs& selectedImageIDs() const { return selectedImageIDs_; }
    const IDs& selectedBrushIDs() const { return selectedBrushIDs_; }
    const IDs& selectedCharacterStyleIDs() const { return selectedCharacterStyleIDs_; }
    const IDs& selectedLayoutStyleIDs() const { return selectedLayoutStyleIDs_; }

private:
    std::shared_ptr<VoruzaAssetLibrary> library_;
    IDs selectedColorIDs_, selectedColorThemeIDs_, selectedImageIDs_, selectedBrushIDs_, selectedCharacterStyleIDs_,
        selectedLayoutStyleIDs_;
};

// A photo of the photo service.
class VoruzaSelectionPhotoAsset : public VoruzaSelection {
public:
    explicit VoruzaSelectionPhotoAsset(std::shared_ptr<VoruzaPhotoAsset> photo) : selectedItem_(std::move(photo)) {}
    const std::shared_ptr<VoruzaPhotoAsset>& selectedItem() const { return selectedItem_; }
    void setSelectedItem(std::shared_ptr<VoruzaPhotoAsset> photo) { selectedItem_ = std::move(photo); }

private:
    std::shared_ptr<VoruzaPhotoAsset> selectedItem_;
};
